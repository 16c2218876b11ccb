#include "OCR/TextPart.h"

#include "OCR/ScreenTextImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace OCR {

namespace {

// A row or a column of a part: whether its levels stay within the ink contrast of each other,
// and the level they keep to.
struct Run {
    bool uniform = false;
    int level = 0;
};

Run rowOf(const QImage& grey, int y, int left, int right)
{
    const uchar* row = grey.constScanLine(y);
    const auto [low, high] = std::minmax_element(row + left, row + right + 1);
    return {*high - *low <= ScreenTextImage::kInkContrast, (*high + *low) / 2};
}

Run columnOf(const QImage& grey, int x, int top, int bottom)
{
    int low = 255, high = 0;
    for (int y = top; y <= bottom; ++y) {
        const int level = grey.constScanLine(y)[x];
        low = std::min(low, level);
        high = std::max(high, level);
    }
    return {high - low <= ScreenTextImage::kInkContrast, (high + low) / 2};
}

// The commonest level of the part, from every fourth pixel of every fourth row.
int dominantLevel(const QImage& grey, const QRect& part)
{
    std::array<int, 256> histogram{};
    for (int y = part.top(); y <= part.bottom(); y += 4) {
        const uchar* row = grey.constScanLine(y);
        for (int x = part.left(); x <= part.right(); x += 4)
            ++histogram[row[x]];
    }
    return int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
}

// The widest run of uniform entries strictly inside [0, size): its first and end index.
std::pair<int, int> widestInside(const std::vector<Run>& runs)
{
    std::pair<int, int> widest{0, 0};
    for (int i = 1; i + 1 < int(runs.size());) {
        if (!runs[std::size_t(i)].uniform) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < int(runs.size()) && runs[std::size_t(end)].uniform)
            ++end;
        if (end - i > widest.second - widest.first)
            widest = {i, end};
        i = end;
    }
    return widest;
}

// Room kept around the text of a part cut out of a larger one.
constexpr int kMargin = 16;

// `split`: the part is one side of a cut, and keeps only its text and a margin around it.
void cut(const QImage& grey, QRect part, qint64 mostPixels, std::vector<QRect>& parts, bool split)
{
    // A frame of another level than the part's own background is no part of its text.
    for (bool trimmed = true; trimmed && !part.isEmpty();) {
        trimmed = false;
        const int background = dominantLevel(grey, part);
        const auto foreign = [background](const Run& run) {
            return run.uniform && std::abs(run.level - background) > ScreenTextImage::kInkContrast;
        };
        while (part.height() > 0 && foreign(rowOf(grey, part.top(), part.left(), part.right()))) {
            part.setTop(part.top() + 1);
            trimmed = true;
        }
        while (part.height() > 0 && foreign(rowOf(grey, part.bottom(), part.left(), part.right()))) {
            part.setBottom(part.bottom() - 1);
            trimmed = true;
        }
        while (part.height() > 0 && part.width() > 0 && foreign(columnOf(grey, part.left(), part.top(), part.bottom()))) {
            part.setLeft(part.left() + 1);
            trimmed = true;
        }
        while (part.height() > 0 && part.width() > 0 && foreign(columnOf(grey, part.right(), part.top(), part.bottom()))) {
            part.setRight(part.right() - 1);
            trimmed = true;
        }
    }
    if (part.isEmpty())
        return;
    std::vector<Run> rows, columns;
    for (int y = part.top(); y <= part.bottom(); ++y)
        rows.push_back(rowOf(grey, y, part.left(), part.right()));
    const auto uniform = [](const Run& run) { return run.uniform; };
    if (std::all_of(rows.begin(), rows.end(), uniform))
        return;  // one level in every row, and no part of the frame: nothing written there
    // Row by row, the way the image lies in memory.
    std::vector<uchar> low(std::size_t(part.width()), 255), high(std::size_t(part.width()), 0);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y) + part.left();
        for (std::size_t x = 0; x < low.size(); ++x) {
            low[x] = std::min(low[x], row[x]);
            high[x] = std::max(high[x], row[x]);
        }
    }
    for (std::size_t x = 0; x < low.size(); ++x)
        columns.push_back({high[x] - low[x] <= ScreenTextImage::kInkContrast, (high[x] + low[x]) / 2});
    if (split) {
        const auto firstText = [&](const std::vector<Run>& runs) { return int(std::find_if_not(runs.begin(), runs.end(), uniform) - runs.begin()); };
        const auto lastText = [&](const std::vector<Run>& runs) {
            return int(runs.rend() - std::find_if_not(runs.rbegin(), runs.rend(), uniform)) - 1;
        };
        const QRect text(QPoint(part.left() + firstText(columns), part.top() + firstText(rows)),
                         QPoint(part.left() + lastText(columns), part.top() + lastText(rows)));
        const QRect kept = text.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(part);
        rows.erase(rows.begin() + (kept.bottom() - part.top() + 1), rows.end());
        rows.erase(rows.begin(), rows.begin() + (kept.top() - part.top()));
        columns.erase(columns.begin() + (kept.right() - part.left() + 1), columns.end());
        columns.erase(columns.begin(), columns.begin() + (kept.left() - part.left()));
        part = kept;
    }
    if (qint64(part.width()) * part.height() <= mostPixels) {
        parts.push_back(part);
        return;
    }
    const std::pair<int, int> acrossRows = widestInside(rows);
    const std::pair<int, int> acrossColumns = widestInside(columns);
    const int rowGap = acrossRows.second - acrossRows.first;
    const int columnGap = acrossColumns.second - acrossColumns.first;
    if (rowGap == 0 && columnGap == 0) {
        parts.push_back(part);  // no run to cut at: read whole
        return;
    }
    if (rowGap >= columnGap) {
        const int middle = part.top() + (acrossRows.first + acrossRows.second) / 2;
        cut(grey, QRect(QPoint(part.left(), part.top()), QPoint(part.right(), middle - 1)), mostPixels, parts, true);
        cut(grey, QRect(QPoint(part.left(), middle), part.bottomRight()), mostPixels, parts, true);
    } else {
        const int middle = part.left() + (acrossColumns.first + acrossColumns.second) / 2;
        cut(grey, QRect(part.topLeft(), QPoint(middle - 1, part.bottom())), mostPixels, parts, true);
        cut(grey, QRect(QPoint(middle, part.top()), part.bottomRight()), mostPixels, parts, true);
    }
}

} // namespace

std::vector<QRect> TextPart::find(const QImage& grey, qint64 mostPixels)
{
    std::vector<QRect> parts;
    if (!grey.isNull())
        cut(grey, grey.rect(), mostPixels, parts, false);
    return parts;
}

} // namespace OCR
