#include "OCR/QuoteShapes.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace OCR {

namespace {

constexpr double kUpright = 0.08;  // leans less than this: straight
constexpr double kLeaning = 0.1;  // leans more than this: typographic
constexpr double kMarkInk = 0.5;        // firmer than ink elsewhere, so a mark stays apart from its neighbours
constexpr double kMarkClearance = 0.3;  // of the em: quotes end this far above the baseline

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

} // namespace

std::vector<std::vector<QPoint>> QuoteShapes::markPieces(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    // The marks themselves: the ink near the box that stays clear of the lower part of the line,
    // where the letters beside a quote stand.
    std::vector<std::vector<QPoint>> marks;
    if (box.isEmpty())
        return marks;
    const double em = line.em();
    const int reach = int(std::ceil(em / 4));
    const QRect window(QPoint(box.left() - reach, std::min(box.top(), line.box.top()) - reach),
                       QPoint(box.right() + reach, line.baseline));
    const int lowest = line.baseline - int(std::ceil(kMarkClearance * em));
    for (std::vector<QPoint>& piece : ink.pieces(window, kMarkInk)) {
        const bool high = std::all_of(piece.begin(), piece.end(), [&](QPoint p) { return p.y() <= lowest; });
        const bool near = std::any_of(piece.begin(), piece.end(), [&](QPoint p) { return box.contains(p); });
        if (high && near)
            marks.push_back(std::move(piece));
    }
    return marks;
}

std::optional<double> QuoteShapes::lean(const LineInk& ink, const QRect& box, const ReadLine& line)
{
    // With the faint rim around the firm ink, where much of a small mark's shape is.
    std::vector<QPoint> rim;
    for (const std::vector<QPoint>& piece : markPieces(ink, box, line)) {
        for (QPoint p : piece) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    rim.emplace_back(p.x() + dx, p.y() + dy);
            }
        }
    }
    const auto byRow = [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); };
    std::sort(rim.begin(), rim.end(), byRow);
    rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
    return leanOf(ink, rim);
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
    };
    dropDoubledMarks(line, ink);
    std::vector<Mark> marks;
    for (ReadLine::Word& word : line.words) {
        for (std::size_t i = 0; i < word.symbols.size(); ++i) {
            ReadLine::Symbol& s = word.symbols[i];
            if (s.text.size() != 1 || s.box.isEmpty())
                continue;
            const bool single = kSingles.contains(s.text[0]);
            if (!single && !kDoubles.contains(s.text[0]))
                continue;
            if (const std::optional<double> leaning = lean(ink, s.box, line))
                marks.push_back({&s, single, i == 0 && word.symbols.size() > 1, *leaning});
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
        if (std::abs(lean) < kUpright && leansApart) {
            m.symbol->text = m.single ? QStringLiteral("'") : QStringLiteral("\"");
        } else if (lean > kLeaning && !typographic) {
            m.symbol->text = QString(m.single ? (m.opening ? QChar(0x2018) : QChar(0x2019))
                                              : (m.opening ? QChar(0x201C) : QChar(0x201D)));
        }
    }
}

} // namespace OCR
