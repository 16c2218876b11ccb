#include "OCR/Corrections/SlashStrokes.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <optional>

namespace OCR {

namespace {

// In fractions of the em, unless said otherwise.
// A faint stroke holds together only at the lower level, one that touches its neighbours stands
// apart only at a higher one.
constexpr double kStrokeInk[] = {0.5, 0.6, 0.7};
constexpr double kTallest = 0.8;    // of the letters' ascent: a slash is at least this tall
constexpr double kWidestRun = 0.3;  // a row of the stroke is one run no wider than this
constexpr double kCrooked = 0.05;   // its rows' centres stray no further from one straight line
constexpr double kLeastLean = 0.2;  // sideways per unit of height, past the text's own slant
constexpr double kMostLean = 1.0;
constexpr double kTouching = 0.18;  // gap to a neighbour below which a slash joins it
constexpr double kLetterWidth = 1.0;  // no letter's box is wider
constexpr double kOwnInk = 0.25;      // of a stroke's ink: the most a symbol read as it holds of its own
constexpr double kPieceInk = 0.5;     // where a letter stands apart from a stroke beside it

// Letters of one stroke the recogniser reads a slash as.
constexpr QStringView kOneStroke = u"iIl1|!jJ()[]/\\";

QString strokeText(bool forward)
{
    return forward ? QStringLiteral("/") : QStringLiteral("\\");
}

// The stroke a piece of ink makes, if it is a slash's: as tall as the letters' ascent, one thin
// run per row, the runs on one straight line that leans past the text's own slant.
std::optional<SlashStrokes::Stroke> strokeOf(const std::vector<QPoint>& piece, double em, int ascent, double slant)
{
    const QRect box = LineInk::bounds(piece);
    if (box.height() < kTallest * ascent)
        return std::nullopt;
    // Row by row: one run, its centre on a straight line.
    std::vector<int> lefts(std::size_t(box.height()), box.right() + 1);
    std::vector<int> rights(std::size_t(box.height()), box.left() - 1);
    std::vector<int> counts(std::size_t(box.height()), 0);
    for (QPoint p : piece) {
        const std::size_t r = std::size_t(p.y() - box.top());
        lefts[r] = std::min(lefts[r], p.x());
        rights[r] = std::max(rights[r], p.x());
        ++counts[r];
    }
    bool oneRun = true;
    double sy = 0, sx = 0, syy = 0, sxy = 0;
    const double n = box.height();
    for (std::size_t r = 0; r < lefts.size() && oneRun; ++r) {
        const int width = rights[r] - lefts[r] + 1;
        oneRun = counts[r] == width && width <= kWidestRun * em;
        const double y = double(r), x = (lefts[r] + rights[r]) / 2.0;
        sy += y;
        sx += x;
        syy += y * y;
        sxy += x * y;
    }
    if (!oneRun)
        return std::nullopt;
    const double slope = (n * sxy - sx * sy) / (n * syy - sy * sy);  // x per row, y down
    const double offset = (sx - slope * sy) / n;
    double stray = 0;
    for (std::size_t r = 0; r < lefts.size(); ++r)
        stray = std::max(stray, std::abs((lefts[r] + rights[r]) / 2.0 - (offset + slope * double(r))));
    const double lean = -slope - slant;  // forward: the top lies right
    if (stray > kCrooked * em + 0.5 || std::abs(lean) < kLeastLean || std::abs(lean) > kMostLean)
        return std::nullopt;
    return SlashStrokes::Stroke{box, lean > 0};
}

double inkIn(const LineInk& ink, const QRect& box)
{
    double mass = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            mass += ink.isInk(x, y) ? ink.weight(x, y) : 0;
    }
    return mass;
}

// Whether `symbol` holds little ink besides its strokes. The recogniser's box for a slash can
// reach over the letter beside it; a letter standing beside the stroke is a piece of ink of its
// own inside the box, about as much ink as a stroke, while the pieces of a neighbour lie mostly
// outside it or inside the neighbour's own box.
bool holdsLittleElse(const ReadLine& line, const LineInk& ink, const ReadLine::Symbol& symbol,
                     const std::vector<const SlashStrokes::Stroke*>& strokes)
{
    const double em = line.em();
    const auto inStroke = [&](const QRect& box) {
        return std::any_of(strokes.begin(), strokes.end(),
                           [&](const SlashStrokes::Stroke* s) { return LineInk::mostlyWithin(box, s->box); });
    };
    const auto inNeighbour = [&](const QRect& box) {
        return std::any_of(line.words.begin(), line.words.end(), [&](const ReadLine::Word& w) {
            return std::any_of(w.symbols.begin(), w.symbols.end(), [&](const ReadLine::Symbol& s) {
                return &s != &symbol && !s.box.isEmpty() && s.box.width() <= kLetterWidth * em &&
                       LineInk::mostlyWithin(box, s.box) &&
                       std::none_of(strokes.begin(), strokes.end(),
                                    [&](const SlashStrokes::Stroke* t) { return LineInk::columnOverlap(s.box, t->box) > 0; });
            });
        });
    };
    const QRect window(QPoint(symbol.box.left() - int(em), line.box.top()), QPoint(symbol.box.right() + int(em), line.box.bottom()));
    double own = 0;
    for (const std::vector<QPoint>& piece : ink.pieces(window, kPieceInk)) {
        const QRect box = LineInk::bounds(piece);
        double mass = 0;
        for (QPoint p : piece)
            mass += ink.weight(p.x(), p.y());
        if (LineInk::mostlyWithin(box, symbol.box) && !inStroke(box) && !inNeighbour(box))
            own += mass;
    }
    double least = -1;
    for (const SlashStrokes::Stroke* s : strokes)
        least = least < 0 ? inkIn(ink, s->box) : std::min(least, inkIn(ink, s->box));
    return own <= kOwnInk * least;
}

} // namespace

std::vector<SlashStrokes::Stroke> SlashStrokes::strokes(const ReadLine& line, const LineInk& ink)
{
    std::vector<Stroke> found;
    const int ascent = line.baseline - line.box.top() + 1;
    if (ascent < 6)
        return found;
    const double em = line.em();
    const double slant = ink.slant(line.box, line.baseline);
    const QRect window = line.box.adjusted(-int(em), -int(em / 4), int(em), int(em / 2));
    for (const double level : kStrokeInk) {
        for (const std::vector<QPoint>& piece : ink.pieces(window, level)) {
            const std::optional<Stroke> stroke = strokeOf(piece, em, ascent, slant);
            if (stroke && std::none_of(found.begin(), found.end(), [&](const Stroke& f) { return f.box.intersects(stroke->box); }))
                found.push_back(*stroke);
        }
    }
    std::sort(found.begin(), found.end(), [](const Stroke& a, const Stroke& b) { return a.box.left() < b.box.left(); });
    return found;
}

void SlashStrokes::apply(ReadLine& line, const LineInk& ink)
{
    const std::vector<Stroke> found = strokes(line, ink);
    if (found.empty())
        return;
    // The strokes under each symbol: most of a stroke's width inside the symbol's box.
    const auto under = [&](const ReadLine::Symbol& s) {
        std::vector<const Stroke*> list;
        for (const Stroke& stroke : found) {
            if (!s.box.isEmpty() && LineInk::mostlyWithin(stroke.box, s.box))
                list.push_back(&stroke);
        }
        return list;
    };

    std::vector<const Stroke*> read;
    for (ReadLine::Word& word : line.words) {
        for (ReadLine::Symbol& s : word.symbols) {
            const std::vector<const Stroke*> strokes = under(s);
            read.insert(read.end(), strokes.begin(), strokes.end());
            if (strokes.empty() || s.text.isEmpty() || !std::all_of(s.text.begin(), s.text.end(), [](QChar c) {
                    return kOneStroke.contains(c);
                }))
                continue;
            // The symbol holds its strokes and little else: read as what they are.
            QString text;
            for (const Stroke* stroke : strokes)
                text += strokeText(stroke->forward);
            if (holdsLittleElse(line, ink, s, strokes))
                s.text = text;
        }
    }
    // Strokes nothing was read for; not where a symbol's place is unknown, which may be one.
    const bool placed = line.placed();
    for (const Stroke& stroke : found) {
        if (placed && std::find(read.begin(), read.end(), &stroke) == read.end())
            line.insert({{strokeText(stroke.forward), stroke.box}}, stroke.box, kTouching * line.em());
    }
}

} // namespace OCR
