#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace OCR {

// The ink of one region of a prepared image (grey, dark text on a light background): how much
// each pixel is ink, from 0 (the region's background) to 1 (its darkest text).
class LineInk {
public:
    LineInk(const QImage& grey, const QRect& region);

    const QRect& region() const { return m_region; }
    bool hasContrast() const { return m_hasContrast; }

    // 0 outside the region. Inline: the checks ask it for every pixel of a line, many times.
    double weight(int x, int y) const
    {
        if (!m_hasContrast || !m_region.contains(x, y))
            return 0;
        return m_weights[std::size_t(y - m_region.top()) * std::size_t(m_region.width()) + std::size_t(x - m_region.left())];
    }
    // A third of the way to the text's darkest: thin strokes (an underscore, a hairline) come out
    // that faint once smoothed.
    bool isInk(int x, int y) const { return weight(x, y) >= 0.3; }

    // Columns of [left, right] holding ink anywhere in the rows [top, bottom].
    int inkColumns(int left, int right, int top, int bottom) const;

    // The runs of ink along row `y` of [left, right], left to right, each one row tall.
    std::vector<QRect> runs(int left, int right, int y) const;

    // The pixels of each 8-connected piece of ink inside `window`, ink being pixels of at least
    // `threshold` weight.
    std::vector<std::vector<QPoint>> pieces(const QRect& window, double threshold) const;

    // The smallest rectangle holding every pixel of `piece`.
    static QRect bounds(const std::vector<QPoint>& piece);
    // How many columns `a` and `b` share (zero or less when they stand apart).
    static int columnOverlap(const QRect& a, const QRect& b);
    // Whether more than half of `piece`'s columns lie within `box`'s.
    static bool mostlyWithin(const QRect& piece, const QRect& box);

    // The slant of the text in `box` standing on `baseline`: the shear (sideways per row up)
    // under which its strokes stand most upright, so that its columns of ink are most sharply
    // bunched. About 0 for upright type, the angle of italics otherwise.
    double slant(const QRect& box, int baseline) const;

    // The last row of the letters of a line box: where the ink of most of them stops.
    int baselineRow(const QRect& box) const;

private:
    QRect m_region;
    std::vector<float> m_weights;  // row by row over the region
    bool m_hasContrast = false;
};

} // namespace OCR
