#pragma once

#include <QColor>

// A colour that follows the appearance: resolved each time it is drawn, so a view painting
// with current() follows a change of appearance on its next repaint.
class DynamicColor {
public:
    DynamicColor(const QColor& light, const QColor& dark) : m_light(light), m_dark(dark) {}

    // The same colour in both appearances; implicit so a plain colour serves where one is asked.
    DynamicColor(const QColor& color) : DynamicColor(color, color) {}

    QColor resolved(bool dark) const { return dark ? m_dark : m_light; }

    // Resolved against the application's current appearance.
    QColor current() const;

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }

private:
    QColor m_light;
    QColor m_dark;
};
