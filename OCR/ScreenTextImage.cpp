/*
 * Turns a screenshot into the grey image the recogniser reads and maps boxes between two such
 * images. prepare finds the background level, inverts a dark image, measures its text, enlarges it
 * and adds the margin. The order matters: text is measured against the background as inverted, and
 * the margin comes last so that it is not scaled. mapTo relies on the scale and padding recorded
 * on the way.
 */
#include "OCR/ScreenTextImage.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace OCR {

namespace {

// The bounds on enlarging.
constexpr double kMaxScale = 4;
// Applies before the margin is added. A source already above it gives a scale below 1, which
// prepare ignores, so nothing is shrunk.
constexpr double kMaxPixels = 40e6;
constexpr int kStripWidth = 96;
constexpr int kPadding = 24;

QImage toGrey(const QImage& source)
{
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_Grayscale8);
    // Transparent parts read as the white they are usually shown on.
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

int dominantLevel(const QImage& grey)
{
    std::array<int, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    // On a tie the first, darker level wins.
    return int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

} // namespace

double ScreenTextImage::estimatedLineHeight(const QImage& grey, int background)
{
    // Per vertical strip, runs of rows holding ink are text lines; their median height is a
    // good measure of the text size, even across columns.
    std::vector<int> heights;
    for (int x0 = 0; x0 < grey.width(); x0 += kStripWidth) {
        const int x1 = std::min(grey.width(), x0 + kStripWidth);
        int run = 0;
        // One row past the bottom counts as empty, to close a run that touches the edge.
        for (int y = 0; y <= grey.height(); ++y) {
            bool ink = false;
            if (y < grey.height()) {
                const uchar* row = grey.constScanLine(y);
                for (int x = x0; x < x1 && !ink; ++x)
                    ink = std::abs(int(row[x]) - background) > kInkContrast;
            }
            if (ink) {
                ++run;
            } else {
                // Runs of one or two rows, such as thin rules, are not taken for text.
                if (run >= 3)
                    heights.push_back(run);
                run = 0;
            }
        }
    }
    if (heights.empty())
        return 0;
    // For an even count this is the upper of the two middle heights: 14 for 10, 12, 14, 20.
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

QRect ScreenTextImage::mapTo(const QRect& box, const ScreenTextImage& other) const
{
    if (box.isEmpty())
        return {};
    const auto map = [&](double v) { return (v - padding) / scale * other.scale + other.padding; };
    const QPoint topLeft(int(std::floor(map(box.left()))), int(std::floor(map(box.top()))));
    // QRect's right and bottom are inclusive, hence the + 1 here and the - 1 below. Rounding
    // outwards keeps the whole box: from scale 2 to 1 with padding 24, columns 30 to 34 map to 27
    // up to 29.5, giving 27 to 29.
    const QPoint end(int(std::ceil(map(box.right() + 1))), int(std::ceil(map(box.bottom() + 1))));
    return QRect(topLeft, end - QPoint(1, 1));
}

ScreenTextImage ScreenTextImage::prepare(const QImage& source, double targetLineHeight)
{
    ScreenTextImage prepared;
    prepared.grey = toGrey(source);
    // Leaves the defaults for a null source, and keeps the pixel count below from being 0.
    if (prepared.grey.isNull())
        return prepared;

    int background = dominantLevel(prepared.grey);
    // The level is flipped with the pixels, so 30 becomes 225 and still describes the image.
    if (background < 128) {
        prepared.grey.invertPixels();
        prepared.inverted = true;
        background = 255 - background;
    }

    const double lineHeight = estimatedLineHeight(prepared.grey, background);
    const double pixels = double(prepared.grey.width()) * prepared.grey.height();
    // Text 12 high aimed at 24 gives 2; text 5 high would give 4.8 and is held to 4. Without ink
    // the size stays.
    const double scale =
        lineHeight > 0 ? std::min({targetLineHeight / lineHeight, kMaxScale, std::sqrt(kMaxPixels / pixels)}) : 1;
    if (scale > 1.15) {
        const QSize size(int(std::lround(prepared.grey.width() * scale)),
                         int(std::lround(prepared.grey.height() * scale)));
        prepared.grey = prepared.grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
        // Taken from the rounded width, not the scale asked for, so that mapTo matches the real
        // pixels.
        prepared.scale = double(size.width()) / source.width();
    }

    QImage framed(prepared.grey.width() + 2 * kPadding, prepared.grey.height() + 2 * kPadding,
                  QImage::Format_Grayscale8);
    // At the background's level the margin adds no ink, and readBands takes the frame's first
    // pixel as the background.
    framed.fill(QColor(background, background, background));
    QPainter painter(&framed);
    painter.drawImage(kPadding, kPadding, prepared.grey);
    painter.end();
    prepared.grey = framed;
    prepared.padding = kPadding;
    return prepared;
}

} // namespace OCR
