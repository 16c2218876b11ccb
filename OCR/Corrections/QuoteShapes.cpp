#include "OCR/Corrections/QuoteShapes.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace OCR {

namespace {

constexpr double kUpright = 0.08;  // leans less than this: straight
constexpr double kLeaning = 0.1;  // leans more than this: typographic
constexpr double kComma = 0.77;    // evenness below this: a comma's head over its tail
constexpr double kEven = 0.79;     // evenness above this: a straight quote's even stroke
constexpr double kHeadDepth = 0.1;  // of the em: how far below its top a mark's evenness is taken
constexpr double kNearDarkest = 0.9;
constexpr int kEdgeWidth = 2;  // pixels of faint edge around a mark's firm ink
constexpr double kStrokeWidth = 0.15;   // of the em: a quote's stroke is at most this wide
constexpr double kStrokeHeight = 0.15;  // and at least this tall
constexpr double kMarkInk = 0.5;        // firmer than ink elsewhere, so a mark stays apart from its neighbours
constexpr double kMarkClearance = 0.3;  // of the em: quotes end this far above the baseline
constexpr double kStemSample = 0.25;  // of the em above the baseline: where a stem's own width is taken
constexpr double kFootGrowth = 0.06;  // of the em: how much wider than its stem a foot is
constexpr double kFaintInk = 0.2;     // a serif's hairline foot is no firmer than this

constexpr QStringView kSingles = u"'\u2018\u2019\u201B\u2032\u00B4`";
constexpr QStringView kDoubles = u"\"\u201C\u201D\u201F\u2033";

struct Centroid {
    double x = 0;
    double y = 0;
    double mass = 0;

    void add(double px, double py, double w)
    {
        x += px * w;
        y += py * w;
        mass += w;
    }
};

// The lean of a set of pixels: how far the ink of their upper half lies right of their lower
// half's, per unit of height between the two.
std::optional<double> leanOf(const LineInk& ink, const std::vector<QPoint>& pixels)
{
    Centroid all;
    for (QPoint p : pixels)
        all.add(p.x(), p.y(), ink.weight(p.x(), p.y()));
    if (all.mass <= 0)
        return std::nullopt;
    const double middle = all.y / all.mass;
    Centroid upper, lower;
    for (QPoint p : pixels)
        (p.y() + 0.5 <= middle ? upper : lower).add(p.x(), p.y(), ink.weight(p.x(), p.y()));
    const double rise = upper.mass > 0 && lower.mass > 0 ? lower.y / lower.mass - upper.y / upper.mass : 0;
    if (rise <= 0)
        return std::nullopt;
    return (upper.x / upper.mass - lower.x / lower.mass) / rise;
}

bool byRow(QPoint a, QPoint b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

// Pieces of ink grown by `width` pixels every way, in row order.
std::vector<QPoint> withRim(const std::vector<std::vector<QPoint>>& pieces, int width = 1)
{
    std::vector<QPoint> rim;
    for (const std::vector<QPoint>& piece : pieces) {
        for (QPoint p : piece) {
            for (int dy = -width; dy <= width; ++dy) {
                for (int dx = -width; dx <= width; ++dx)
                    rim.emplace_back(p.x() + dx, p.y() + dy);
            }
        }
    }
    std::sort(rim.begin(), rim.end(), byRow);
    rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
    return rim;
}

struct Pieces {
    std::vector<std::vector<QPoint>> marks;
    std::vector<std::vector<QPoint>> others;  // the letters beside them
};

Pieces splitPieces(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    // The marks themselves: the ink near the box that stays clear of the lower part of the line,
    // where the letters beside a quote stand.
    Pieces pieces;
    if (box.isEmpty())
        return pieces;
    const double em = line.em();
    const int reach = int(std::ceil(em / 4));
    // An em further each way, so that a letter reaching over towards the mark (the bar of a T)
    // is seen whole, down to its stem, and not taken for a mark.
    const int whole = reach + int(std::ceil(em));
    const QRect window(QPoint(box.left() - whole, std::min(box.top(), line.box.top()) - reach),
                       QPoint(box.right() + whole, line.baseline));
    const int lowest = line.baseline - int(std::ceil(kMarkClearance * em));
    for (std::vector<QPoint>& piece : ink.pieces(window, kMarkInk)) {
        const bool high = std::all_of(piece.begin(), piece.end(), [&](QPoint p) { return p.y() <= lowest; });
        const bool near = std::any_of(piece.begin(), piece.end(), [&](QPoint p) { return box.contains(p); });
        (high && near ? pieces.marks : pieces.others).push_back(std::move(piece));
    }
    return pieces;
}

bool sharesInk(const std::vector<std::vector<QPoint>>& a, const std::vector<std::vector<QPoint>>& b)
{
    for (const std::vector<QPoint>& pa : a) {
        for (const std::vector<QPoint>& pb : b) {
            if (std::any_of(pa.begin(), pa.end(), [&](QPoint p) { return std::find(pb.begin(), pb.end(), p) != pb.end(); }))
                return true;
        }
    }
    return false;
}

// A quote's stroke: narrow, upright and well taller than wide, unlike an asterisk's star.
bool isStroke(const std::vector<QPoint>& piece, double em)
{
    const QRect bounds = LineInk::bounds(piece);
    return bounds.width() <= kStrokeWidth * em && bounds.height() >= kStrokeHeight * em
        && 2 * bounds.height() >= 3 * bounds.width();
}

// The mark's pixels with a rim of `width` around its firm ink, where much of a small mark's shape
// is, but not the rim of the letters beside it (the bar of a T would pass for the mark's lean).
std::vector<QPoint> markInk(const LineInk& ink, const QRect& box, const ReadLine& line, int width)
{
    const Pieces pieces = splitPieces(ink, box, line);
    std::vector<QPoint> pixels = withRim(pieces.marks, width);
    const std::vector<QPoint> others = withRim(pieces.others);
    pixels.erase(std::remove_if(pixels.begin(), pixels.end(),
                                [&](QPoint p) { return std::binary_search(others.begin(), others.end(), p, byRow); }),
                 pixels.end());
    return pixels;
}

// Whether the stems of the line's i, l and I stand on feet, as in serifed type: its straight
// quotes taper like wedges and come close to the commas of other faces, so there the shape of
// a mark tells nothing. None when the line has no such stem to tell by.
std::optional<bool> stemsStandOnFeet(const ReadLine& line, const LineInk& ink)
{
    const int mid = line.baseline - int(std::lround(kStemSample * line.em()));
    int footed = 0, plain = 0;
    for (const ReadLine::Word& word : line.words) {
        for (const ReadLine::Symbol& s : word.symbols) {
            if (s.box.isEmpty() || (s.text != u"i" && s.text != u"l" && s.text != u"I"))
                continue;
            const QRect window(QPoint(s.box.left() - 2, s.box.top() - 2), QPoint(s.box.right() + 2, line.baseline + 1));
            std::vector<QPoint> stem;
            for (std::vector<QPoint>& piece : ink.pieces(window, kFaintInk)) {
                const bool own = std::any_of(piece.begin(), piece.end(), [&](QPoint p) { return s.box.contains(p); });
                if (own && piece.size() > stem.size())
                    stem = std::move(piece);
            }
            const auto widthAt = [&](int row) {
                return int(std::count_if(stem.begin(), stem.end(), [&](QPoint p) { return p.y() == row; }));
            };
            const int middle = widthAt(mid);
            const int foot = std::max(widthAt(line.baseline), widthAt(line.baseline - 1));
            if (middle == 0 || foot == 0)
                continue;
            (foot - middle >= kFootGrowth * line.em() ? footed : plain) += 1;
        }
    }
    if (footed + plain == 0)
        return std::nullopt;
    return footed > plain;
}

} // namespace

std::vector<std::vector<QPoint>> QuoteShapes::markPieces(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    return splitPieces(ink, box, line).marks;
}

std::optional<double> QuoteShapes::lean(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    return leanOf(ink, markInk(ink, box, line, 1));
}

std::optional<double> QuoteShapes::evenness(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    // All of the mark's faint edge.
    const std::vector<QPoint> pixels = markInk(ink, box, line, kEdgeWidth);
    if (pixels.empty())
        return std::nullopt;
    // The ink per row: a sum along the row, so it does not change with where the mark falls
    // between two pixel columns, nor with the slant of italics.
    const int top = pixels.front().y();
    std::vector<double> rows(std::size_t(pixels.back().y() - top + 1), 0.0);
    for (QPoint p : pixels)
        rows[std::size_t(p.y() - top)] += ink.weight(p.x(), p.y());
    const double darkest = *std::max_element(rows.begin(), rows.end());
    if (darkest <= 0)
        return std::nullopt;
    // Rows are samples at their centres, the ink between them linear, none past the mark.
    const auto at = [&](double y) {
        if (y < 0 || y >= double(rows.size()))
            return 0.0;
        const std::size_t i = std::size_t(y);
        const double f = y - double(i);
        return rows[i] * (1 - f) + (i + 1 < rows.size() ? rows[i + 1] : 0.0) * f;
    };
    // From where the ink first comes near its darkest, the top of the stroke or of a comma's head.
    std::size_t first = 0;
    while (rows[first] < kNearDarkest * darkest)
        ++first;
    const double start = first == 0 ? 0.0
                                    : double(first) - (rows[first] - kNearDarkest * darkest) / (rows[first] - rows[first - 1]);
    return at(start + kHeadDepth * line.em()) / darkest;
}

void QuoteShapes::restoreMarks(ReadLine& line, const LineInk& ink)
{
    const double em = line.em();
    const auto touchedElsewhere = [&](const std::vector<QPoint>& piece, const ReadLine::Symbol* symbol) {
        for (const ReadLine::Word& word : line.words) {
            for (const ReadLine::Symbol& other : word.symbols) {
                if (&other != symbol && std::any_of(piece.begin(), piece.end(), [&](QPoint p) { return other.box.contains(p); }))
                    return true;
            }
        }
        return false;
    };
    for (ReadLine::Word& word : line.words) {
        for (std::size_t i = 0; i < word.symbols.size(); ++i) {
            ReadLine::Symbol& s = word.symbols[i];
            if (s.text != QStringLiteral("*") && s.text != QStringLiteral("\u2122"))
                continue;
            // Every piece of ink under the symbol, left to right; the first must be a quote's stroke.
            const Pieces pieces = splitPieces(ink, s.box, line);
            std::vector<std::vector<QPoint>> under = pieces.marks;
            for (const std::vector<QPoint>& piece : pieces.others) {
                if (std::any_of(piece.begin(), piece.end(), [&](QPoint p) { return s.box.contains(p); }))
                    under.push_back(piece);
            }
            std::sort(under.begin(), under.end(), [](const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
                return LineInk::bounds(a).left() < LineInk::bounds(b).left();
            });
            const auto markStroke = [&](const std::vector<QPoint>& piece) {
                return isStroke(piece, em) && std::find(pieces.marks.begin(), pieces.marks.end(), piece) != pieces.marks.end();
            };
            if (under.empty() || !markStroke(under.front()))
                continue;
            // Read for a quote alone: one stroke, or two side by side.
            if (under.size() == 1) {
                s.text = QStringLiteral("'");
                continue;
            }
            const bool trademark = s.text == QStringLiteral("\u2122");
            if (trademark && under.size() == 2 && markStroke(under[1]) && LineInk::bounds(under[0]).right() < LineInk::bounds(under[1]).left()) {
                s.text = QStringLiteral("\"");
                continue;
            }
            // Read for a quote and the asterisk after it: the quote's stroke, left of the rest, its own.
            const QRect stroke = LineInk::bounds(under.front());
            QRect rest;
            for (std::size_t k = 1; k < under.size(); ++k)
                rest = rest.united(LineInk::bounds(under[k]));
            if (trademark || stroke.right() >= rest.left() || touchedElsewhere(under.front(), &s))
                continue;
            const ReadLine::Symbol quote{QStringLiteral("'"), stroke};
            s.box.setLeft(rest.left());
            word.symbols.insert(word.symbols.begin() + std::ptrdiff_t(i), quote);
            ++i;
        }
    }
}

void QuoteShapes::placeMarks(ReadLine& line, const LineInk& ink)
{
    const double em = line.em();
    const auto isQuote = [](const ReadLine::Symbol& s) {
        return s.text.size() == 1 && (kSingles.contains(s.text[0]) || kDoubles.contains(s.text[0]));
    };
    for (ReadLine::Word& word : line.words) {
        for (std::size_t i = 0; i + 1 < word.symbols.size(); ++i) {
            ReadLine::Symbol& s = word.symbols[i];
            const ReadLine::Symbol& next = word.symbols[i + 1];
            if (s.text.size() != 1 || !kSingles.contains(s.text[0]) || s.box.isEmpty() || next.box.isEmpty() ||
                isQuote(next) || !markPieces(ink, s.box, line).empty())
                continue;
            const QRect reach(QPoint(s.box.left(), line.box.top()), QPoint(next.box.right(), line.baseline));
            // Small type draws a quote as a blob, but one taller than wide, unlike the dot of an i.
            std::vector<QRect> strokes;
            for (const std::vector<QPoint>& piece : markPieces(ink, reach, line)) {
                const QRect bounds = LineInk::bounds(piece);
                if (bounds.height() >= kStrokeHeight * em && bounds.height() > bounds.width())
                    strokes.push_back(bounds);
            }
            if (strokes.size() == 1)
                s.box = strokes.front();
        }
    }
}

void QuoteShapes::dropDoubledMarks(ReadLine& line, const LineInk& ink)
{
    const auto single = [](const ReadLine::Symbol& s) { return s.text.size() == 1 && kSingles.contains(s.text[0]); };
    for (ReadLine::Word& word : line.words) {
        for (std::size_t i = 0; i + 1 < word.symbols.size(); ++i) {
            ReadLine::Symbol& a = word.symbols[i];
            ReadLine::Symbol& b = word.symbols[i + 1];
            if (!single(a) || !single(b))
                continue;
            const std::vector<std::vector<QPoint>> markA = markPieces(ink, a.box, line);
            const std::vector<std::vector<QPoint>> markB = markPieces(ink, b.box, line);
            if (markA.empty() == markB.empty() && !sharesInk(markA, markB))
                continue;  // two marks of their own ('' is an empty string), or none to tell by
            // One mark read twice: the quote without a mark of its own goes, else the looser box.
            const auto area = [](const QRect& r) { return r.width() * r.height(); };
            const std::size_t gone = markA.empty() ? i : (markB.empty() ? i + 1 : (area(a.box) > area(b.box) ? i : i + 1));
            ReadLine::Symbol& kept = word.symbols[gone == i ? i + 1 : i];
            // Two ticks read as two singles are one double quote.
            if (markPieces(ink, kept.box, line).size() == 2)
                kept.text = kept.text == QStringLiteral("\u2018") ? QStringLiteral("\u201C")
                    : kept.text == QStringLiteral("\u2019")       ? QStringLiteral("\u201D")
                                                                   : QStringLiteral("\"");
            word.symbols.erase(word.symbols.begin() + std::ptrdiff_t(gone));
        }
    }
}

void QuoteShapes::apply(ReadLine& line, const LineInk& ink, bool monospaced)
{
    struct Mark {
        ReadLine::Symbol* symbol;
        bool single;
        bool opening;  // first of a word that goes on
        double lean;
        std::optional<double> evenness;  // on sans-serif proportional lines only
    };
    restoreMarks(line, ink);
    placeMarks(line, ink);
    dropDoubledMarks(line, ink);
    // A mark's shape is read in proportional type whose stems show it sans-serif; told at the
    // first mark, so a line without one is spared the look at its stems.
    std::optional<bool> byShape;
    std::vector<Mark> marks;
    for (ReadLine::Word& word : line.words) {
        for (std::size_t i = 0; i < word.symbols.size(); ++i) {
            ReadLine::Symbol& s = word.symbols[i];
            if (s.text.size() != 1 || s.box.isEmpty())
                continue;
            const bool single = kSingles.contains(s.text[0]);
            if (!single && !kDoubles.contains(s.text[0]))
                continue;
            const std::optional<double> leaning = lean(ink, s.box, line);
            if (!leaning)
                continue;
            if (!byShape)
                byShape = !monospaced && stemsStandOnFeet(line, ink) == false;
            marks.push_back({&s, single, i == 0 && word.symbols.size() > 1, *leaning,
                             *byShape ? evenness(ink, s.box, line) : std::nullopt});
        }
    }
    if (marks.empty())
        return;

    // Against the text's own slant, so that italics do not pass for typographic quotes.
    const double slant = ink.slant(line.box, line.baseline);
    // An upright mark is told from a typographic one only where those lean: in monospaced type,
    // or on a line where one does. Some typefaces draw both kinds alike.
    bool leansApart = monospaced;
    for (const Mark& m : marks)
        leansApart = leansApart || m.lean - slant > kLeaning;

    for (const Mark& m : marks) {
        const double lean = m.lean - slant;
        const QChar read = m.symbol->text[0];
        const bool typographic = QStringView(u"\u2018\u2019\u201C\u201D").contains(read);
        // Where typographic quotes stand upright they are drawn as commas: a round head over a
        // thin tail, while a straight quote is one even stroke.
        const bool upright = std::abs(lean) < kUpright;
        const bool comma = m.evenness && *m.evenness < kComma;
        const bool even = m.evenness && *m.evenness > kEven;
        if (upright && !comma && (leansApart || even)) {
            m.symbol->text = m.single ? QStringLiteral("'") : QStringLiteral("\"");
        } else if ((lean > kLeaning || comma) && !typographic) {
            m.symbol->text = QString(m.single ? (m.opening ? QChar(0x2018) : QChar(0x2019))
                                              : (m.opening ? QChar(0x201C) : QChar(0x201D)));
        }
    }
}

} // namespace OCR
