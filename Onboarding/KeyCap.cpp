/*
 * Draws a chord's text centred on a rounded cap whose size is fixed at construction from that
 * text. Whether a label was given picks both the fill and the text colour; the text and that flag
 * are set once in the constructor.
 */
#include "Onboarding/KeyCap.h"

#include "Onboarding/OnboardingChordTexts.h"
#include "Onboarding/OnboardingText.h"
#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont capFont()
{
    QFont font = OnboardingText::titleFont(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

KeyCap::KeyCap(const std::optional<QString>& label, QWidget* parent)
    : QWidget(parent), m_text(label.value_or(OnboardingChordTexts::none)), m_set(label.has_value())
{
    // Set before the size is taken, because sizeHint() measures with the widget's current font.
    setFont(capFont());
    setAccessibleName(m_text);
    setFixedSize(sizeHint());
}

QSize KeyCap::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 10 on either side of the text and 5 above and below.
    return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 10};
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_set ? Theme::Colors::accent().dark() : Theme::Colors::separator().dark());
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(m_set ? QColor(Qt::white) : OnboardingText::secondary());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
