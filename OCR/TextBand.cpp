#include "OCR/TextBand.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace OCR {

std::vector<TextBand> TextBand::cut(const ScreenTextImage& prepared, int most, int fewestInkRows)
{
    const QImage& grey = prepared.grey;
    const int pad = prepared.padding;
    if (most < 2 || grey.isNull() || grey.height() <= 2 * pad)
        return {{prepared, 0}};

    // The frame is background through and through.
    const int background = grey.constScanLine(0)[0];
    const auto isInk = [background](uchar level) { return std::abs(int(level) - background) > ScreenTextImage::kInkContrast; };
    // The runs of rows with ink, and how far across each reaches.
    struct Run {
        int top = 0;
        int bottom = 0;  // one past the last row
        int left = 0;
        int right = 0;  // one past the last column
    };
    std::vector<Run> runs;
    int inkRows = 0;
    for (int y = pad; y < grey.height() - pad; ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* first = std::find_if(row, row + grey.width(), isInk);
        if (first == row + grey.width())
            continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + grey.width()), std::make_reverse_iterator(first), isInk);
        const int left = int(first - row);
        const int right = int(last.base() - row);
        ++inkRows;
        if (!runs.empty() && runs.back().bottom == y) {
            Run& run = runs.back();
            run.bottom = y + 1;
            run.left = std::min(run.left, left);
            run.right = std::max(run.right, right);
        } else {
            runs.push_back({y, y + 1, left, right});
        }
    }
    const int count = std::min(std::clamp(inkRows / std::max(1, fewestInkRows), 1, most), int(runs.size()));
    if (count < 2)
        return {{prepared, 0}};

    // A line costs its reader the steps along it at its own height: its width over its height,
    // a run lower than most counted at their height (a row of accents is no line of its own).
    std::vector<int> heights;
    for (const Run& run : runs)
        heights.push_back(run.bottom - run.top);
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    const int usualHeight = heights[heights.size() / 2];
    std::vector<double> upTo{0};  // the cost of the runs before each
    for (const Run& run : runs)
        upTo.push_back(upTo.back() + double(run.right - run.left) / std::max(run.bottom - run.top, usualHeight));

    // The bands take the runs in order so that the costliest band costs the least: worst[k][i]
    // is that cost for the first i runs in k bands, start[k][i] the first run of the last band.
    // More runs before the last band cost those bands more and the last band less, so the best
    // start is where the two cross.
    const std::size_t n = runs.size();
    const std::size_t parts = std::size_t(count);
    std::vector<std::vector<double>> worst(parts + 1, std::vector<double>(n + 1, 0));
    std::vector<std::vector<std::size_t>> start(parts + 1, std::vector<std::size_t>(n + 1, 0));
    for (std::size_t i = 0; i <= n; ++i)
        worst[1][i] = upTo[i];
    for (std::size_t k = 2; k <= parts; ++k) {
        for (std::size_t i = k; i <= n; ++i) {
            const auto costWith = [&](std::size_t j) { return std::max(worst[k - 1][j], upTo[i] - upTo[j]); };
            std::size_t low = k - 1, high = i - 1;  // the first j whose bands before cost at least its last
            while (low < high) {
                const std::size_t mid = (low + high) / 2;
                if (worst[k - 1][mid] >= upTo[i] - upTo[mid])
                    high = mid;
                else
                    low = mid + 1;
            }
            std::size_t j = low;
            if (j > k - 1 && costWith(j - 1) <= costWith(j))
                --j;
            worst[k][i] = costWith(j);
            start[k][i] = j;
        }
    }
    // Cuts in the middle of the blank rows between the bands.
    std::vector<int> cuts;
    for (std::size_t k = parts, i = n; k > 1; --k) {
        i = start[k][i];
        cuts.insert(cuts.begin(), (runs[i - 1].bottom + runs[i].top) / 2);
    }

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
