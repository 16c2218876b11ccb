/*
 * Turns a region of a grey image into ink weights once, in the constructor, and answers questions
 * about strokes, pieces, baseline and slant from them. Most queries go through weight() or
 * isInk(), which give no ink outside the region, so callers may ask beyond its edges; slant()
 * reads the weights directly and clips its box first. An image of another format, an empty region
 * or one with too little contrast leaves the weights unfilled, and the queries then find no ink.
 */
#include "OCR/Corrections/LineInk.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OCR {

namespace {

// In grey levels between background and text; a flatter region counts as holding no ink.
constexpr int kMinContrast = 48;
constexpr double kLeastSlant = -0.15;  // shears tried for the text's own slant
constexpr double kMostSlant = 0.45;
constexpr double kSlantStep = 0.025;

} // namespace

LineInk::LineInk(const QImage& grey, const QRect& region)
    : m_region(region.intersected(grey.rect()))
{
    if (m_region.isEmpty() || grey.format() != QImage::Format_Grayscale8)
        return;

    // Background: the commonest level; text: the darkest percent of the pixels.
    std::array<int, 256> histogram{};
    for (int y = m_region.top(); y <= m_region.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = m_region.left(); x <= m_region.right(); ++x)
            ++histogram[row[x]];
    }
    const int background = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    const long total = long(m_region.width()) * m_region.height();
    long seen = 0;
    int dark = 0;
    // Walks up from black until a hundredth of the pixels is passed: of 2000 pixels, the level
    // where the count reaches 20. The floor of 1 matters under 100 pixels, where total / 100 is 0
    // and the walk would stop at level 0 whatever the image holds.
    while (dark < 255 && (seen += histogram[std::size_t(dark)]) < std::max(1L, total / 100))
        ++dark;
    m_hasContrast = background - dark >= kMinContrast;
    if (!m_hasContrast)
        return;

    const float range = float(background - dark);
    m_weights.resize(std::size_t(total));
    std::size_t i = 0;
    for (int y = m_region.top(); y <= m_region.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        // With background 240 and dark 40, a pixel of 140 weighs 0.5. The clamp takes pixels
        // lighter than the background to 0 and those darker than the text level to 1.
        for (int x = m_region.left(); x <= m_region.right(); ++x)
            m_weights[i++] = std::clamp(float(background - row[x]) / range, 0.0f, 1.0f);
    }
}

int LineInk::inkColumns(int left, int right, int top, int bottom) const
{
    int columns = 0;
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (isInk(x, y)) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

std::vector<QRect> LineInk::runs(int left, int right, int y) const
{
    std::vector<QRect> found;
    for (int x = left; x <= right; ++x) {
        if (!isInk(x, y))
            continue;
        int end = x;
        while (end + 1 <= right && isInk(end + 1, y))
            ++end;
        found.push_back(QRect(QPoint(x, y), QPoint(end, y)));
        // The loop's own step then skips the pixel after the run, already known to be blank or
        // past `right`.
        x = end;
    }
    return found;
}

QRect LineInk::bounds(const std::vector<QPoint>& piece)
{
    QRect box;
    for (QPoint p : piece)
        box = box.united(QRect(p, QSize(1, 1)));
    return box;
}

int LineInk::columnOverlap(const QRect& a, const QRect& b)
{
    // Both edges are inclusive, hence the 1: columns 2 to 5 and 4 to 9 share 5 - 4 + 1 = 2.
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
}

bool LineInk::mostlyWithin(const QRect& piece, const QRect& box)
{
    return 2 * columnOverlap(piece, box) > piece.width();
}

std::vector<std::vector<QPoint>> LineInk::pieces(const QRect& window, double threshold) const
{
    const QRect area = window.intersected(m_region);
    std::vector<std::vector<QPoint>> found;
    if (area.isEmpty())
        return found;
    std::vector<bool> seen(std::size_t(area.width()) * std::size_t(area.height()), false);
    const auto index = [&](int x, int y) {
        return std::size_t(y - area.top()) * std::size_t(area.width()) + std::size_t(x - area.left());
    };
    for (int y0 = area.top(); y0 <= area.bottom(); ++y0) {
        for (int x0 = area.left(); x0 <= area.right(); ++x0) {
            if (seen[index(x0, y0)] || weight(x0, y0) < threshold)
                continue;
            std::vector<QPoint> piece{QPoint(x0, y0)};
            seen[index(x0, y0)] = true;
            // The piece is its own queue: neighbours are appended while it is walked. Index and
            // copied point stay good when the vector reallocates, and marking pixels as seen on
            // appending keeps each from entering twice. Parts joined only outside the window come
            // out as separate pieces.
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const QPoint p = piece[i];
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (area.contains(x, y) && !seen[index(x, y)] && weight(x, y) >= threshold) {
                            seen[index(x, y)] = true;
                            piece.emplace_back(x, y);
                        }
                    }
                }
            }
            found.push_back(std::move(piece));
        }
    }
    return found;
}

int LineInk::baselineRow(const QRect& box) const
{
    const QRect area = box.intersected(m_region);
    if (area.isEmpty())
        return box.bottom();
    // Strokes per row: letters end at the baseline in many strokes, while an underscore below it
    // is one long run however much ink it holds.
    std::vector<int> strokes(std::size_t(area.height()) + 1, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inStroke = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool ink = isInk(x, y);
            strokes[std::size_t(y - area.top())] += ink && !inStroke ? 1 : 0;
            inStroke = ink;
        }
    }
    // The sharpest fall from one row to the next, in the lower half of the box.
    int best = area.bottom();
    int bestFall = 0;
    for (int y = area.top() + area.height() / 2; y <= area.bottom(); ++y) {
        // The spare zero entry at the end lets the bottom row fall too. Nine strokes above a row
        // of two fall by 7, an underscore's end by only 1; on a tie the upper row stays.
        const int fall = strokes[std::size_t(y - area.top())] - strokes[std::size_t(y - area.top() + 1)];
        if (fall > bestFall) {
            bestFall = fall;
            best = y;
        }
    }
    return best;
}

double LineInk::slant(const QRect& box, int baseline) const
{
    // Only the pixels inside the region hold ink; the others add nothing to any column.
    const QRect area = m_hasContrast ? box.intersected(m_region) : QRect();
    double best = 0;
    double bestScore = -1;
    for (double shear = kLeastSlant; shear <= kMostSlant + 1e-9; shear += kSlantStep) {
        std::vector<double> columns(std::size_t(box.width() + 2 * box.height() + 2), 0.0);
        const int last = int(columns.size()) - 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // Rows above the baseline move left by the shear, and the box height added on either
            // side leaves room for it. At shear 0.25 and height 20, a pixel 10 columns in and 8
            // rows up lands in column 28, as does one 8 columns in on the baseline.
            const int shift = int(std::lround(shear * (baseline - y))) + box.height();
            const float* row = m_weights.data() + std::size_t(y - m_region.top()) * std::size_t(m_region.width()) +
                               std::size_t(area.left() - m_region.left());
            const int offset = -box.left() - shift + box.height() * 2;
            for (int x = area.left(); x <= area.right(); ++x)
                columns[std::size_t(std::clamp(x + offset, 0, last))] += row[x - area.left()];
        }
        double score = 0;
        // Squares reward bunching: two full pixels in one column score 4, in two columns 2.
        for (double c : columns)
            score += c * c;
        if (score > bestScore + 1e-9) {
            bestScore = score;
            best = shear;
        }
    }
    return best;
}

} // namespace OCR
