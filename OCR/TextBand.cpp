#include "OCR/TextBand.h"

#include <algorithm>
#include <cstdlib>

namespace OCR {

std::vector<TextBand> TextBand::cut(const ScreenTextImage& prepared, int most, int fewestInkRows)
{
    const QImage& grey = prepared.grey;
    const int pad = prepared.padding;
    if (most < 2 || grey.isNull() || grey.height() <= 2 * pad)
        return {{prepared, 0}};

    // The frame is background through and through.
    const int background = grey.constScanLine(0)[0];
    std::vector<bool> ink(std::size_t(grey.height()), false);
    int inkRows = 0;
    for (int y = pad; y < grey.height() - pad; ++y) {
        const uchar* row = grey.constScanLine(y);
        const bool any = std::any_of(row, row + grey.width(), [background](uchar level) {
            return std::abs(int(level) - background) > ScreenTextImage::kInkContrast;
        });
        ink[std::size_t(y)] = any;
        inkRows += any ? 1 : 0;
    }
    const int count = std::clamp(inkRows / std::max(1, fewestInkRows), 1, most);

    // Cuts in the middle of the blank runs between lines, each where the ink above it reaches
    // the next band's share.
    std::vector<int> cuts;
    int inkAbove = 0;
    for (int y = pad; y < grey.height() - pad && int(cuts.size()) + 1 < count;) {
        if (ink[std::size_t(y)]) {
            ++inkAbove;
            ++y;
            continue;
        }
        int end = y;
        while (end < grey.height() - pad && !ink[std::size_t(end)])
            ++end;
        if (inkAbove > 0 && end < grey.height() - pad && inkAbove * count >= inkRows * int(cuts.size() + 1))
            cuts.push_back((y + end) / 2);
        y = end;
    }
    if (cuts.empty())
        return {{prepared, 0}};

    cuts.insert(cuts.begin(), pad);
    cuts.push_back(grey.height() - pad);
    // Twice the frame's room above and below: a line close to an edge of its image reads worse.
    const int margin = 2 * pad;
    std::vector<TextBand> bands;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int top = cuts[i], bottom = cuts[i + 1];
        TextBand band{prepared, top - margin};
        band.image.grey = QImage(grey.width(), bottom - top + 2 * margin, QImage::Format_Grayscale8);
        band.image.grey.fill(QColor(background, background, background));
        for (int y = top; y < bottom; ++y)
            std::copy_n(grey.constScanLine(y), grey.width(), band.image.grey.scanLine(y - top + margin));
        bands.push_back(std::move(band));
    }
    return bands;
}

} // namespace OCR
