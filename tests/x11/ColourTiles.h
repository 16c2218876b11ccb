#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>

// Four windows of one colour each, 80 × 60 apiece, tiled from root (200, 150): a shot of any
// area across them tells every pixel's place.
namespace ColourTiles {

inline const QRect kBounds(200, 150, 160, 120);
inline const QRgb kColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

inline QRect tile(int i)
{
    return QRect(kBounds.x() + (i % 2) * 80, kBounds.y() + (i / 2) * 60, 80, 60);
}

inline QRgb colourAt(QPoint root)
{
    const int column = root.x() < kBounds.x() + 80 ? 0 : 1;
    const int row = root.y() < kBounds.y() + 60 ? 0 : 1;
    return kColours[row * 2 + column];
}

} // namespace ColourTiles
