/*
 * Replaces the look and the left-button handling of a standard slider, while the base class keeps
 * the value and its signals. knobCentre() turns the value into a position and valueAt() does the
 * reverse; both leave half a knob free at each end, so they must change together.
 */
#include "DesignSystem/ThemeSlider.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ThemeSlider::ThemeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(knobSize + 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QPointF ThemeSlider::knobCentre() const
{
    const double span = width() - knobSize;
    // At least 1, so an empty range puts the knob at the left instead of dividing by zero. With
    // width 118 and a range of 0 to 100, value 25 gives 9 + 100 * 25 / 100 = 34.
    const double range = std::max(1, maximum() - minimum());
    return {knobSize / 2.0 + span * (value() - minimum()) / range, height() / 2.0};
}

int ThemeSlider::valueAt(double x) const
{
    const double span = std::max(1, width() - knobSize);
    // Positions beyond the track are clamped, so a drag past either end holds the minimum or
    // maximum.
    const double t = std::clamp((x - knobSize / 2.0) / span, 0.0, 1.0);
    return minimum() + int(std::lround(t * (maximum() - minimum())));
}

void ThemeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // The knob goes where the press is, and follows the drag from there.
    setSliderDown(true);
    // Follows setSliderDown() because sliderMoved is emitted only while the slider is down.
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void ThemeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void ThemeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = Appearance::isDark();
    const QPointF knob = knobCentre();
    const QRectF track(knobSize / 2.0, height() / 2.0 - 2, width() - knobSize, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0x3A, 0x3A, 0x41) : QColor(0xDD, 0xDD, 0xE3));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(Theme::Colors::accent().resolved(dark));
    // The fill ends at the knob's centre, where the knob painted later hides its end.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), knob.x() - track.left(), track.height()), 2, 2);
    const QRectF knobRect(knob.x() - knobSize / 2.0 + 1, knob.y() - knobSize / 2.0 + 1, knobSize - 2, knobSize - 2);
    painter.setBrush(QColor(0, 0, 0, dark ? 80 : 40));
    painter.drawEllipse(knobRect.translated(0, 0.8).adjusted(-0.4, -0.4, 0.4, 0.4));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}
