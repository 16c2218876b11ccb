/*
 * Styles a line edit with a style sheet whose colours are written in as fixed text, so the sheet
 * has to be rebuilt when the application palette changes.
 */
#include "DesignSystem/FormTextField.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QEvent>

FormTextField::FormTextField(QWidget* parent) : QLineEdit(parent)
{
    setFixedHeight(24);
    restyle();
}

void FormTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Setting a style sheet raises change events of its own, so restyling on every event would
    // recurse.
    if (event->type() == QEvent::ApplicationPaletteChange)
        restyle();
}

void FormTextField::restyle()
{
    const bool dark = Appearance::isDark();
    // %4, the accent, serves both the selection and the focused border.
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 0 6px; background: %2; color: %3;"
                                 " selection-background-color: %4; selection-color: white; }"
                                 "QLineEdit:focus { border: 1px solid %4; }")
                      .arg(Theme::Colors::separator().resolved(dark).name(), (dark ? QColor(0x26, 0x26, 0x2B) : QColor(Qt::white)).name(),
                           Theme::Colors::textPrimary().resolved(dark).name(), Theme::Colors::accent().resolved(dark).name()));
}
