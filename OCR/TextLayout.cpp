/*
 * Puts text fragments into reading order by cutting the page recursively, at vertical gutters
 * first and at horizontal gaps where no gutter divides it. emitFragments drives the recursion; a
 * group that can't or needn't be cut further goes to appendRows, which groups it into rows and
 * appends them to the output. The row and column counters are passed by reference through the
 * whole recursion, so numbers stay distinct between groups. plainText then turns those numbers
 * into separators, so it needs the fragments in the order they were emitted.
 */
#include "OCR/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OCR::TextLayout {

namespace {

// Column cuts and band cuts both use up a level: depths 0 to 7 may still cut, and depth 8 goes
// straight to rows.
constexpr int kMaxDepth = 7;
constexpr std::size_t kMinFragmentsToSplit = 6;

// An edge of a box on one axis: +1 where it begins, -1 where it ends, so the running sum is the
// number of boxes covering that point.
struct Event {
    double at = 0;
    int delta = 0;
};

// Ends before starts at one coordinate, so boxes that only touch do not overlap.
void sortEvents(std::vector<Event>& events)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.at != b.at)
            return a.at < b.at;
        return a.delta < b.delta;
    });
}

// Takes the upper middle value for an even count: heights 10, 12, 14, 20 give 14. The list must
// not be empty, which both callers check first.
double medianHeight(const std::vector<TextFragment>& fragments)
{
    std::vector<double> heights;
    heights.reserve(fragments.size());
    for (const TextFragment& f : fragments)
        heights.push_back(f.box.height());
    std::sort(heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

} // namespace

// Columns are tried before bands, so that side-by-side text isn't read across. Each bucket takes a
// new column number, while bands keep the one they were given, so a later band can return to a
// lower column number than the fragments just emitted.
void emitFragments(const std::vector<TextFragment>& fragments, int depth, std::int64_t column,
          std::vector<TextFragment>& out, std::int64_t& rowCounter, std::int64_t& columnCounter)
{
    // The whole page is tried however few fragments it has; the minimum applies only to the
    // pieces.
    if (depth > kMaxDepth || (depth != 0 && fragments.size() < kMinFragmentsToSplit)) {
        appendRows(fragments, column, out, rowCounter);
        return;
    }

    const std::vector<ColumnSpan> spans = columnSpans(fragments);
    if (spans.size() >= 2) {
        std::vector<std::vector<TextFragment>> buckets(spans.size());
        for (const TextFragment& f : fragments) {
            const double mid = f.box.midX();
            // A fragment belongs to the span holding its centre, so one that crosses a gutter
            // still lands in a single column; a centre exactly on a gutter goes left.
            auto span = std::find_if(spans.begin(), spans.end(), [mid](const ColumnSpan& s) { return s.hi >= mid; });
            const std::size_t index = span == spans.end() ? spans.size() - 1 : std::size_t(span - spans.begin());
            buckets[index].push_back(f);
        }
        // A span may hold no centres. With fewer than two buckets left nothing was divided, and
        // the row bands are tried instead.
        std::erase_if(buckets, [](const std::vector<TextFragment>& b) { return b.empty(); });
        if (buckets.size() >= 2) {
            for (const std::vector<TextFragment>& bucket : buckets) {
                ++columnCounter;
                emitFragments(bucket, depth + 1, columnCounter, out, rowCounter, columnCounter);
            }
            return;
        }
    }

    const std::vector<std::vector<TextFragment>> bands = rowBands(fragments);
    if (bands.size() >= 2) {
        for (const std::vector<TextFragment>& band : bands)
            emitFragments(band, depth + 1, column, out, rowCounter, columnCounter);
        return;
    }

    appendRows(fragments, column, out, rowCounter);
}

QString plainText(const std::vector<TextFragment>& ordered)
{
    if (ordered.empty())
        return {};
    QString text = ordered.front().text;
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        const TextFragment& before = ordered[i - 1];
        const TextFragment& f = ordered[i];
        // Column is compared first, since a change of column also changes the row and would
        // otherwise give only a single line break.
        if (f.column != before.column)
            text += QStringLiteral("\n\n");
        else if (f.row == before.row)
            text += QLatin1Char(' ');
        else
            text += QLatin1Char('\n');
        text += f.text;
    }
    return text;
}

// Sweeps from left to right for stretches that few boxes cover and cuts in the middle of each.
// Non-empty input gives at least one span, from the leftmost to the rightmost edge.
std::vector<ColumnSpan> columnSpans(const std::vector<TextFragment>& fragments)
{
    if (fragments.empty())
        return {};
    const double minGutter = 0.6 * medianHeight(fragments);

    std::vector<Event> events;
    events.reserve(fragments.size() * 2);
    for (const TextFragment& f : fragments) {
        events.push_back({f.box.minX(), +1});
        events.push_back({f.box.maxX(), -1});
    }
    sortEvents(events);

    // How many boxes may lie across a gutter: 1 for up to 39 fragments, 2 from 40, 5 for 100. A
    // column must therefore be more than that many boxes deep to bound a gutter.
    const int tolerance = fragments.size() < 20 ? 1 : int(fragments.size() / 20);
    std::vector<double> gutters;
    int depth = 0;
    bool gapOpen = false;
    double gapLo = 0;
    for (const Event& e : events) {
        const int before = depth;
        depth += e.delta;
        if (before > tolerance && depth <= tolerance) {
            gapOpen = true;
            // A gap opens only after the depth has been above the tolerance and counts only once
            // it rises above it again, so the outer margins are never gutters.
            gapLo = e.at;
        } else if (before <= tolerance && depth > tolerance && gapOpen) {
            const double gapHi = e.at;
            if (gapHi - gapLo >= minGutter && !isSpannedByTextFlow(fragments, gapLo, gapHi, minGutter))
                gutters.push_back((gapLo + gapHi) / 2);
            gapOpen = false;
        }
    }

    double left = fragments.front().box.minX();
    double right = fragments.front().box.maxX();
    for (const TextFragment& f : fragments) {
        left = std::min(left, f.box.minX());
        right = std::max(right, f.box.maxX());
    }
    std::vector<double> edges;
    edges.push_back(left);
    edges.insert(edges.end(), gutters.begin(), gutters.end());
    edges.push_back(right);

    std::vector<ColumnSpan> spans;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        spans.push_back({edges[i], edges[i + 1]});
    return spans;
}

// Tells a real gutter from a chance gap inside running text, by the fragments reaching well past
// it on both sides.
bool isSpannedByTextFlow(const std::vector<TextFragment>& fragments, double gutterLo, double gutterHi,
                         double minGutterWidth)
{
    const double reach = 3 * minGutterWidth;
    std::vector<const TextFragment*> wide;
    for (const TextFragment& f : fragments) {
        if (f.box.minX() <= gutterLo - reach && f.box.maxX() >= gutterHi + reach)
            wide.push_back(&f);
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        for (std::size_t j = i + 1; j < wide.size(); ++j) {
            const Platform::Rect& a = wide[i]->box;
            const Platform::Rect& b = wide[j]->box;
            // Two such fragments with nearly the same left edge, close above one another, look
            // like lines of one paragraph.
            if (std::abs(a.minX() - b.minX()) <= 2 * minGutterWidth
                && std::abs(a.midY() - b.midY()) <= 3 * std::max(a.height(), b.height()))
                return true;
        }
    }
    // The division is whole: below 16 fragments one wide fragment rejects the gutter, at 32 it
    // takes three. A heading rejected this way may still be split off by rowBands, and the columns
    // below it found one level deeper.
    return wide.size() > fragments.size() / 16;
}

// Cuts at the widest gap only, giving at most two bands; further gaps are left to the recursion.
// Unlike a gutter, the gap must be crossed by no box at all. With a median height of 10 it must be
// at least 13.
std::vector<std::vector<TextFragment>> rowBands(const std::vector<TextFragment>& fragments)
{
    if (fragments.empty())
        return {};
    const double minGap = 1.3 * medianHeight(fragments);

    std::vector<Event> events;
    events.reserve(fragments.size() * 2);
    for (const TextFragment& f : fragments) {
        events.push_back({f.box.minY(), +1});
        events.push_back({f.box.maxY(), -1});
    }
    sortEvents(events);

    int depth = 0;
    bool gapOpen = false;
    double gapLo = 0;
    bool found = false;
    double bestWidth = 0;
    double split = 0;
    for (const Event& e : events) {
        const int before = depth;
        depth += e.delta;
        if (before > 0 && depth == 0) {
            gapOpen = true;
            gapLo = e.at;
        } else if (before == 0 && depth > 0 && gapOpen) {
            const double width = e.at - gapLo;
            if (width >= minGap && width > bestWidth) {
                found = true;
                bestWidth = width;
                split = gapLo + width / 2;
            }
            gapOpen = false;
        }
    }
    if (!found)
        return {fragments};

    std::vector<TextFragment> upper;
    std::vector<TextFragment> lower;
    // No box crosses the split, so the centre alone decides the side. With y up, the upper band is
    // read first.
    for (const TextFragment& f : fragments)
        (f.box.midY() > split ? upper : lower).push_back(f);
    std::vector<std::vector<TextFragment>> bands;
    if (!upper.empty())
        bands.push_back(std::move(upper));
    if (!lower.empty())
        bands.push_back(std::move(lower));
    return bands;
}

// Works from the top down, adding a fragment to the current row if at least 0.45 of its height
// lies within the row's band.
void appendRows(const std::vector<TextFragment>& fragments, std::int64_t column,
                std::vector<TextFragment>& out, std::int64_t& rowCounter)
{
    std::vector<TextFragment> sorted = fragments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TextFragment& a, const TextFragment& b) {
        if (a.box.midY() != b.box.midY())
            return a.box.midY() > b.box.midY();
        return a.box.minX() < b.box.minX();
    });

    std::vector<std::vector<TextFragment>> rows;
    double bandLo = 0;
    double bandHi = 0;
    for (TextFragment& f : sorted) {
        const double overlap = std::min(f.box.maxY(), bandHi) - std::max(f.box.minY(), bandLo);
        if (!rows.empty() && overlap >= 0.45 * f.box.height()) {
            // The band shrinks to what all boxes of the row share, so slightly sloping lines can't
            // chain together. After 104–114 and 100–110 it is 104–110; a box at 97–107 overlaps it
            // by 3, less than 4.5, and starts a new row despite overlapping the second box by 7.
            bandLo = std::max(bandLo, f.box.minY());
            bandHi = std::min(bandHi, f.box.maxY());
            rows.back().push_back(std::move(f));
        } else {
            bandLo = f.box.minY();
            bandHi = f.box.maxY();
            rows.push_back({std::move(f)});
        }
    }

    for (std::vector<TextFragment>& row : rows) {
        // The first sort went by height on the page, so fragments of one row may still be out of
        // order from left to right.
        std::stable_sort(row.begin(), row.end(),
                         [](const TextFragment& a, const TextFragment& b) { return a.box.minX() < b.box.minX(); });
        for (TextFragment& f : row) {
            f.row = rowCounter;
            f.column = column;
            out.push_back(std::move(f));
        }
        ++rowCounter;
    }
}

} // namespace OCR::TextLayout
