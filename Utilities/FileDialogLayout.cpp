#include "Utilities/FileDialogLayout.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace FileDialogLayout {

namespace {

QSize& remembered()
{
    static QSize size;
    return size;
}

// The columns a listing is read by: the name and the date modified.
constexpr int kFittedColumns[] = {0, 3};

void fitColumns(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    const QAbstractItemView& view = tree; // where the width a column's rows need is public
    for (const int column : kFittedColumns) {
        if (column < header->count() && !header->isSectionHidden(column))
            header->resizeSection(column, std::max(header->sectionSize(column), view.sizeHintForColumn(column)));
    }
}

} // namespace

void prepare(QFileDialog& dialog)
{
    QSize size = remembered().isValid() ? remembered() : minimumSize.expandedTo(dialog.sizeHint());
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    QObject::connect(&dialog, &QFileDialog::finished, &dialog, [&dialog] { remembered() = dialog.size(); });

    // A platform's own dialog has no listing of ours to fit.
    auto* model = dialog.findChild<QFileSystemModel*>();
    QPointer<QTreeView> tree = dialog.findChild<QTreeView*>();
    if (!model || !tree)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
        if (tree)
            fitColumns(*tree);
    });
}

} // namespace FileDialogLayout
