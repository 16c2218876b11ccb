/*
 * Lays out a badge at the left, centred vertically, with one line of text beside it. The text
 * width is worked out from the widget's size at each paint, so a new message or size needs no
 * stored layout.
 */
#include "QuickAccess/Toasts/ExtractingBody.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Toasts/ScanningBadge.h"
#include "QuickAccess/Toasts/ToastTextLines.h"

#include <QPainter>

namespace {

constexpr int padding = 16;
constexpr int spacing = 12;
constexpr int spacerMin = 8;

} // namespace

ExtractingBody::ExtractingBody(const QString& message, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_message(message), m_badge(new ScanningBadge(reduceMotion, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ExtractingBody::setMessage(const QString& message)
{
    m_message = message;
    update();
}

void ExtractingBody::resizeEvent(QResizeEvent*)
{
    m_badge->move(padding, (height() - ScanningBadge::side) / 2);
}

QRectF ExtractingBody::textRect() const
{
    const double left = padding + ScanningBadge::side + spacing;
    // Keeps 16 + 8 + 12 = 36 points free at the right.
    const double right = width() - padding - spacerMin - spacing;
    // A widget too narrow for any text gives a width of 0, not a negative one.
    return {left, 0, std::max(0.0, right - left), double(height())};
}

QString ExtractingBody::shownMessage() const
{
    // value(0) gives an empty string when no line comes back, where indexing would fail.
    return toastTextLines(m_message, Theme::Typography::headline(), textRect().width(), 1, Qt::ElideRight).value(0);
}

void ExtractingBody::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor text(Qt::white);
    text.setAlphaF(0.9f);
    painter.setPen(text);
    painter.setFont(Theme::Typography::headline());
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownMessage());
}
