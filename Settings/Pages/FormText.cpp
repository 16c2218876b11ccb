/*
 * Builds the page labels, mapping each tone to a palette role instead of a fixed colour. A caption
 * is a body label whose font is replaced afterwards.
 */
#include "Settings/Pages/FormText.h"

#include "DesignSystem/Theme.h"

namespace {

QPalette::ColorRole role(FormText::Tone tone)
{
    switch (tone) {
    case FormText::Tone::primary: return QPalette::WindowText;
    case FormText::Tone::secondary: return QPalette::PlaceholderText;
    case FormText::Tone::warning: return QPalette::BrightText;
    }
    return QPalette::WindowText;
}

} // namespace

QLabel* FormText::make(const QString& text, Tone tone, bool wrap, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Text that looks like markup, such as <b>, is shown literally; QLabel would otherwise detect
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::Typography::body());
    label->setForegroundRole(role(tone));
    label->setWordWrap(wrap);
    // The size hint becomes the least height, so a layout does not squeeze wrapped lines.
    if (wrap)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QLabel* FormText::caption(const QString& text, Tone tone, bool wrap, QWidget* parent)
{
    QLabel* label = make(text, tone, wrap, parent);
    label->setFont(Theme::Typography::caption());
    return label;
}
