#include "Utilities/FileDialogLayout.h"

#include <QEvent>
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

// The width a column needs for its title and every row it lists.
int neededWidth(const QTreeView& tree, int column)
{
    const QAbstractItemView& view = tree; // where the width a column's rows need is public
    return std::max(tree.header()->sectionSizeHint(column), view.sizeHintForColumn(column));
}

// The size, type and date columns as wide as their texts; the name column takes what they
// leave, at least what its names need while there is room.
void fitColumns(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    constexpr int nameColumn = 0;
    if (header->count() == 0 || header->isSectionHidden(nameColumn))
        return;
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = neededWidth(tree, column);
        header->resizeSection(column, width);
        others += width;
    }
    const int room = tree.viewport()->width() - others;
    const int name = neededWidth(tree, nameColumn);
    // Too narrow for all: the names give way first (the view elides them), down to a usable width.
    header->resizeSection(nameColumn, std::max({room, std::min(name, 160), header->minimumSectionSize()}));
}

// Fits the columns again whenever the list changes width.
class RefitOnResize : public QObject {
public:
    explicit RefitOnResize(QTreeView& tree) : QObject(&tree), m_tree(&tree) { tree.viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_tree->viewport())
            fitColumns(*m_tree);
        return false;
    }

private:
    QTreeView* m_tree;
};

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
    new RefitOnResize(*tree); // owned by the tree
}

} // namespace FileDialogLayout
