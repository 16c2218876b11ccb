#include "OCR/Corrections/UnderscoreMarks.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace OCR {

namespace {

// In fractions of the em.
constexpr double kDeepest = 0.34;       // bars start no lower than this below the baseline
constexpr double kThickest = 0.16;
constexpr double kShortest = 0.4;       // an underscore is half an em wide or more
constexpr double kClearAbove = 0.45;    // and has nothing above it this high
constexpr double kMiddle = 0.2;         // of the bar left out at both ends for that check
constexpr double kSolid = 0.8;          // of the middle inked, for a row to be more of the bar
constexpr double kCoreInk = 0.5;        // of its darkest row's peak: what counts as the bar's length
constexpr double kStrayInk = 0.1;       // of the middle that may hold ink above all the same
constexpr double kProportionalWidth = 0.53;
constexpr double kTouching = 0.18;      // gap to a neighbour below which the bar joins it (a blank is 0.28 or more)
constexpr double kTouchingCell = 0.5;   // the same in cells of monospaced text

bool isDashLike(const QString& text)
{
    return text.size() == 1 && QStringView(u"-\u2010\u2011\u2012\u2013\u2014\u2015\u2017\u00AF").contains(text[0]);
}

} // namespace

std::vector<UnderscoreMarks::Bar> UnderscoreMarks::bars(const ReadLine& line, const LineInk& ink,
                                                        std::optional<double> pitch)
{
    const QRect box = line.box;
    const int baseline = line.baseline;
    if (baseline - box.top() < 4)
        return {};
    const double em = line.em();
    const int shortest = int(std::ceil(kShortest * em));
    const int thickest = int(std::ceil(kThickest * em)) + 1;
    const int left = box.left() - int(em);
    const int right = box.right() + int(em);

    // Runs of ink along each row of the band under the baseline, joined across rows into bars.
    std::vector<QRect> runs;
    std::vector<QRect> open;
    const int lastRow = baseline + int(std::ceil(kDeepest * em));
    for (int y = baseline + 1; y <= lastRow + thickest; ++y) {
        std::vector<QRect> next;
        for (QRect run : ink.runs(left, right, y)) {
            if (run.width() < shortest)
                continue;
            const auto above = std::find_if(open.begin(), open.end(), [&](const QRect& r) {
                return r.left() <= run.right() && run.left() <= r.right();
            });
            if (above != open.end()) {
                run = run.united(*above);
                open.erase(above);
            }
            if (run.top() <= lastRow)
                next.push_back(run);
        }
        runs.insert(runs.end(), open.begin(), open.end());
        open = std::move(next);
    }
    // Bars still open at the last row are thicker than any underscore: left out. A row can part
    // in two where the bar's faint edge dips, so bars that meet are one.
    std::sort(runs.begin(), runs.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    std::vector<QRect> merged;
    for (const QRect& run : runs) {
        if (!merged.empty() && merged.back().adjusted(-1, -1, 1, 1).intersects(run))
            merged.back() = merged.back().united(run);
        else
            merged.push_back(run);
    }
    runs = std::move(merged);

    std::vector<Bar> found;
    for (QRect bar : runs) {
        const int width = bar.width();
        const int middleLeft = bar.left() + int(kMiddle * width);
        const int middleRight = bar.right() - int(kMiddle * width);
        const int middle = middleRight - middleLeft + 1;
        // The bar's own upper edge may reach the baseline's row; it takes that in.
        while (bar.height() < thickest &&
               ink.inkColumns(middleLeft, middleRight, bar.top() - 1, bar.top() - 1) >= kSolid * middle)
            bar.setTop(bar.top() - 1);
        if (bar.height() > thickest)
            continue;
        // Its ink lies below the baseline, where a flat foot's (L, Z, 2) does not.
        double mass = 0, rows = 0;
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            for (int x = middleLeft; x <= middleRight; ++x) {
                mass += ink.weight(x, y);
                rows += ink.weight(x, y) * y;
            }
        }
        if (mass <= 0 || rows / mass <= baseline + 0.5)
            continue;
        // And nothing stands on it.
        const int above = ink.inkColumns(middleLeft, middleRight, bar.top() - int(std::ceil(kClearAbove * em)), bar.top() - 1);
        if (above > kStrayInk * middle)
            continue;
        // Counted along its darkest row: the rows at its edges run on into the letters beside it.
        int core = bar.top();
        double coreMass = -1;
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            double rowMass = 0;
            for (int x = middleLeft; x <= middleRight; ++x)
                rowMass += ink.weight(x, y);
            if (rowMass > coreMass) {
                coreMass = rowMass;
                core = y;
            }
        }
        double peak = 0;
        for (int x = middleLeft; x <= middleRight; ++x)
            peak = std::max(peak, ink.weight(x, core));
        int coreLeft = middleLeft, coreRight = middleRight;
        while (coreLeft > bar.left() && ink.weight(coreLeft - 1, core) >= kCoreInk * peak)
            --coreLeft;
        while (coreRight < bar.right() && ink.weight(coreRight + 1, core) >= kCoreInk * peak)
            ++coreRight;
        const double unit = pitch ? *pitch : kProportionalWidth * em;
        found.push_back({bar, std::max(1, int(std::lround((coreRight - coreLeft + 1) / unit)))});
    }
    std::sort(found.begin(), found.end(), [](const Bar& a, const Bar& b) { return a.box.left() < b.box.left(); });
    return found;
}

void UnderscoreMarks::apply(ReadLine& line, const LineInk& ink, std::optional<double> pitch)
{
    const std::vector<Bar> found = bars(line, ink, pitch);
    if (found.empty())
        return;
    const double em = line.em();
    // In monospace a blank is a whole empty cell, however narrow the glyph beside it.
    const double touching = pitch ? kTouchingCell * *pitch : kTouching * em;

    for (const Bar& bar : found) {
        // A dash read for it reaches down into it; a real one stands at the middle of the letters.
        const auto onBar = [&](const ReadLine::Symbol& s) {
            if (s.box.isEmpty())
                return false;
            // The reading places its underscores only roughly: one that reaches into the bar is
            // one of the bar's.
            if (s.text == QLatin1String("_"))
                return s.box.left() <= bar.box.right() && bar.box.left() <= s.box.right();
            const int centre = s.box.left() + s.box.width() / 2;
            if (centre < bar.box.left() || centre > bar.box.right())
                return false;
            return isDashLike(s.text) && s.box.bottom() >= bar.box.top();
        };
        // What was read for the bar goes; the bar's own underscores take its place.
        for (ReadLine::Word& word : line.words)
            word.symbols.erase(std::remove_if(word.symbols.begin(), word.symbols.end(), onBar), word.symbols.end());
        line.words.erase(std::remove_if(line.words.begin(), line.words.end(),
                                        [](const ReadLine::Word& w) { return w.symbols.empty(); }),
                         line.words.end());

        std::vector<ReadLine::Symbol> marks;
        for (int i = 0; i < bar.count; ++i) {
            const int l = bar.box.left() + bar.box.width() * i / bar.count;
            const int r = bar.box.left() + bar.box.width() * (i + 1) / bar.count - 1;
            marks.push_back({QStringLiteral("_"), QRect(QPoint(l, bar.box.top()), QPoint(r, bar.box.bottom()))});
        }

        line.insert(marks, bar.box, touching);
    }
}

} // namespace OCR
