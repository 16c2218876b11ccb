#include "OCR/Corrections/ColonMarks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OCR {

namespace {

// In fractions of the em.
// Faint dots hold their shape at the lower level, dots that touch a neighbour stand apart only
// at a higher one.
constexpr double kDotInk[] = {0.3, 0.5};
constexpr double kLargestDot = 0.25;     // a dot is no wider or taller than this
constexpr double kUpperLowest = 0.22;    // the upper dot's centre stands this far above the baseline
constexpr double kUpperHighest = 0.6;    // and no further: higher marks are quotes and accents
constexpr double kOnBaseline = 0.08;     // the lower dot's foot lies this close to the baseline
constexpr double kLeastGap = 0.12;       // clear rows between the two dots
constexpr double kTail = 0.06;           // a semicolon's comma is this much taller than its dot
constexpr double kDescent = 0.3;         // how far below the baseline the column is kept clear
constexpr double kReadNear = 0.3;        // a colon read this close to the dots is theirs
constexpr double kTouching = 0.18;       // gap to a neighbour below which the colon joins it
constexpr double kTouchingCell = 0.8;    // the same in cells of monospaced text, where a colon sits mid-cell

bool readAsColon(const QString& text)
{
    return text.contains(QLatin1Char(':')) || text.contains(QLatin1Char(';'));
}

} // namespace

std::vector<ColonMarks::Colon> ColonMarks::colons(const ReadLine& line, const LineInk& ink)
{
    std::vector<Colon> found;
    const int baseline = line.baseline;
    if (baseline - line.box.top() < 6)
        return found;
    const double em = line.em();
    const int largest = int(std::ceil(kLargestDot * em));
    const int clearTop = line.box.top() - 1;
    const int clearBottom = baseline + int(std::ceil(kDescent * em));
    const QRect window(QPoint(line.box.left() - int(em / 2), clearTop), QPoint(line.box.right() + int(em / 2), clearBottom));

    for (const double level : kDotInk) {
        std::vector<QRect> uppers, lowers;
        for (const std::vector<QPoint>& piece : ink.pieces(window, level)) {
            const QRect box = LineInk::bounds(piece);
            if (box.width() > largest || box.height() > largest)
                continue;
            const double centre = baseline - (box.top() + box.bottom()) / 2.0;
            if (std::abs(box.bottom() - baseline) <= kOnBaseline * em + 1)
                lowers.push_back(box);
            else if (centre >= kUpperLowest * em && centre <= kUpperHighest * em)
                uppers.push_back(box);
        }
        for (const QRect& upper : uppers) {
            for (const QRect& lower : lowers) {
                // Stacked: most of the narrower one's width under the other.
                if (2 * LineInk::columnOverlap(upper, lower) < std::min(upper.width(), lower.width()))
                    continue;
                // Nothing else in their columns, from the capitals' top to below the descenders: the
                // rows holding ink there make two runs, each no taller than a dot, apart.
                const int left = std::max(upper.left(), lower.left());
                const int right = std::min(upper.right(), lower.right());
                std::vector<QRect> runs;
                for (int y = clearTop; y <= clearBottom; ++y) {
                    if (ink.inkColumns(left, right, y, y) == 0)
                        continue;
                    if (!runs.empty() && runs.back().bottom() == y - 1)
                        runs.back().setBottom(y);
                    else
                        runs.push_back(QRect(left, y, right - left + 1, 1));
                }
                const bool clear = runs.size() == 2 && runs[0].height() <= largest && runs[1].height() <= largest &&
                                   runs[0].intersects(upper) && runs[1].intersects(lower) &&
                                   runs[1].top() - runs[0].bottom() - 1 >= kLeastGap * em;
                if (!clear)
                    continue;
                const Colon colon{upper, lower, lower.height() - upper.height() >= kTail * em};
                if (std::none_of(found.begin(), found.end(), [&](const Colon& f) { return f.box().intersects(colon.box()); }))
                    found.push_back(colon);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Colon& a, const Colon& b) { return a.box().left() < b.box().left(); });
    return found;
}

void ColonMarks::apply(ReadLine& line, const LineInk& ink, std::optional<double> pitch)
{
    // A colon read where its place is unknown may be any of them.
    for (const ReadLine::Word& word : line.words) {
        if (std::any_of(word.symbols.begin(), word.symbols.end(),
                        [](const ReadLine::Symbol& s) { return s.box.isEmpty() && readAsColon(s.text); }))
            return;
    }
    const std::vector<Colon> found = colons(line, ink);
    if (found.empty())
        return;
    const double em = line.em();
    // Each colon read stands for one pair of dots near it, the nearest first, and takes their
    // box: the recogniser's can hold its neighbours too.
    std::vector<ReadLine::Symbol*> used;
    std::vector<Colon> missing;
    for (const Colon& colon : found) {
        const QRect box = colon.box();
        const int centre = box.left() + box.width() / 2;
        ReadLine::Symbol* nearest = nullptr;
        int nearestDistance = 0;
        for (ReadLine::Word& word : line.words) {
            for (ReadLine::Symbol& s : word.symbols) {
                if (!readAsColon(s.text) || std::find(used.begin(), used.end(), &s) != used.end())
                    continue;
                const int reach = int(kReadNear * em);
                if (LineInk::columnOverlap(s.box.adjusted(-reach, 0, reach, 0), box) <= 0)
                    continue;
                const int distance = std::abs(s.box.left() + s.box.width() / 2 - centre);
                if (!nearest || distance < nearestDistance) {
                    nearest = &s;
                    nearestDistance = distance;
                }
            }
        }
        if (nearest) {
            used.push_back(nearest);
            if (nearest->text.size() == 1)
                nearest->box = box;
        } else
            missing.push_back(colon);
    }
    const double touching = pitch ? kTouchingCell * *pitch : kTouching * em;
    for (const Colon& colon : missing)
        line.insert({{colon.semicolon ? QStringLiteral(";") : QStringLiteral(":"), colon.box()}}, colon.box(), touching);
}

} // namespace OCR
