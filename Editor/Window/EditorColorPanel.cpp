/*
 * Shows at most one colour dialog and applies each colour change to the model at once. A shared
 * guarded pointer tracks the dialog and turns null when it is deleted.
 */
#include "Editor/Window/EditorColorPanel.h"

#include "DesignSystem/ColorHex.h"
#include "Editor/EditorViewModel.h"

#include <QColorDialog>
#include <QPointer>

namespace EditorColorPanel {

namespace {

QPointer<QColorDialog>& panel()
{
    static QPointer<QColorDialog> dialog;
    return dialog;
}

} // namespace

void open(EditorViewModel& vm, QWidget* owner)
{
    close();
    auto* dialog = new QColorDialog(ColorHex::color(vm.displayColorHex()), owner); // deletes itself on close
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setOption(QColorDialog::NoButtons);
    QPointer<EditorViewModel> model(&vm);
    // Using the model as context ends the connection when the model is destroyed.
    QObject::connect(dialog, &QColorDialog::currentColorChanged, &vm, [model](const QColor& c) {
        if (model)
            model->applyColor(ColorHex::toHex(c));
    });
    panel() = dialog;
    dialog->show();
}

void close()
{
    if (QColorDialog* dialog = panel()) {
        // Cleared first, so shown() and owner() report nothing from here on, even if deletion
        // comes later.
        panel() = nullptr;
        dialog->close();
    }
}

QColorDialog* shown() { return panel(); }

QWidget* owner() { return panel() ? panel()->parentWidget() : nullptr; }

} // namespace EditorColorPanel
