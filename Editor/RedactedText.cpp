#include "Editor/RedactedText.h"

#include "OCR/Graphemes.h"
#include "OCR/OCRComposer.h"
#include "OCR/TextFragment.h"
#include "OCR/TextLayout.h"

#include <QStringList>

#include <algorithm>
#include <vector>

using OCR::OCRLine;
using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace RedactedText {

namespace {

// Points sampled across a box: a word is hidden when more than half of them are.
constexpr int kAlong = 5;
constexpr int kAcross = 3;

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

// A box in annotation space: `origin` plus fractions of `along` (the text's direction) and
// `across`.
struct Frame {
    Point origin;
    Point along;
    Point across;

    Point at(double u, double v) const
    {
        return {origin.x + along.x * u + across.x * v, origin.y + along.y * u + across.y * v};
    }
    // The part from fraction u0 to u1 along.
    Frame slice(double u0, double u1) const
    {
        return {at(u0, 0), {along.x * (u1 - u0), along.y * (u1 - u0)}, across};
    }
};

Point scaledPoint(Point p, Size s) { return {p.x * s.width, p.y * s.height}; }

Frame frameOf(const OCRLine& line, Size container)
{
    if (line.quad) {
        const Point o = scaledPoint(line.quad->origin, container);
        const Point x = scaledPoint(line.quad->xEnd, container);
        const Point y = scaledPoint(line.quad->yEnd, container);
        return {o, {x.x - o.x, x.y - o.y}, {y.x - o.x, y.y - o.y}};
    }
    const Rect& b = line.boundingBox;
    return {{b.minX() * container.width, b.minY() * container.height}, {b.width() * container.width, 0},
            {0, b.height() * container.height}};
}

bool hidden(const Frame& box, const std::vector<const Annotation*>& redactions)
{
    int covered = 0;
    for (int i = 0; i < kAlong; ++i) {
        for (int j = 0; j < kAcross; ++j) {
            const Point p = box.at((i + 0.5) / kAlong, (j + 0.5) / kAcross);
            covered += std::any_of(redactions.begin(), redactions.end(), [p](const Annotation* a) { return hides(*a, p); });
        }
    }
    return 2 * covered > kAlong * kAcross;
}

bool isBlank(const QString& text, const std::pair<qsizetype, qsizetype>& range)
{
    return text.mid(range.first, range.second).trimmed().isEmpty();
}

// Where each character starts along the line, as fractions, with 1 at the end: from the
// recognised centres where there are, else evenly.
std::vector<double> boundaries(const OCRLine& line, std::size_t n)
{
    std::vector<double> b(n + 1);
    const bool centred = line.characterCenters.size() == n && !line.quad && line.boundingBox.width() > 0;
    for (std::size_t i = 0; i <= n; ++i) {
        if (!centred || i == 0 || i == n) {
            b[i] = double(i) / double(std::max<std::size_t>(n, 1));
            continue;
        }
        const double middle = (line.characterCenters[i - 1] + line.characterCenters[i]) / 2;
        b[i] = std::clamp((middle - line.boundingBox.minX()) / line.boundingBox.width(), b[i - 1], 1.0);
    }
    return b;
}

// Characters [from, to) of a line as a line of their own.
OCRLine piece(const OCRLine& line, const QString& text, const Ranges& ranges, const std::vector<double>& b,
              std::size_t from, std::size_t to)
{
    OCRLine out;
    const qsizetype start = ranges[from].first;
    out.text = text.mid(start, ranges[to - 1].first + ranges[to - 1].second - start);
    out.confidence = line.confidence;
    const double u0 = b[from];
    const double u1 = b[to];
    if (line.quad) {
        const Point o = line.quad->origin;
        const Point x{line.quad->xEnd.x - o.x, line.quad->xEnd.y - o.y};
        const Point y{line.quad->yEnd.x - o.x, line.quad->yEnd.y - o.y};
        const Point start{o.x + x.x * u0, o.y + x.y * u0};
        const Point end{o.x + x.x * u1, o.y + x.y * u1};
        out.quad = OCR::OCRQuad{start, end, {start.x + y.x, start.y + y.y}};
        Rect bounds = Rect::null();
        for (const Point& p : {start, end, Point{start.x + y.x, start.y + y.y}, Point{end.x + y.x, end.y + y.y}})
            bounds = bounds.united(Rect(p, Size{}));
        out.boundingBox = bounds;
    } else {
        const Rect& box = line.boundingBox;
        out.boundingBox = Rect(box.minX() + box.width() * u0, box.minY(), box.width() * (u1 - u0), box.height());
    }
    if (line.characterCenters.size() == ranges.size())
        out.characterCenters.assign(line.characterCenters.begin() + std::ptrdiff_t(from), line.characterCenters.begin() + std::ptrdiff_t(to));
    return out;
}

// The parts of a text line that stay; the line itself alone when nothing of it is hidden.
std::vector<OCRLine> keptParts(const OCRLine& line, Size container, const std::vector<const Annotation*>& redactions)
{
    const Ranges ranges = OCR::graphemeRanges(line.text);
    const std::size_t n = ranges.size();
    if (n == 0)
        return {line};
    const std::vector<double> b = boundaries(line, n);
    const Frame frame = frameOf(line, container);
    // Words: runs of characters that are not blank.
    std::vector<bool> gone(n, false);
    bool any = false;
    for (std::size_t i = 0; i < n;) {
        if (isBlank(line.text, ranges[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !isBlank(line.text, ranges[j]))
            ++j;
        if (hidden(frame.slice(b[i], b[j]), redactions)) {
            std::fill(gone.begin() + std::ptrdiff_t(i), gone.begin() + std::ptrdiff_t(j), true);
            any = true;
        }
        i = j;
    }
    if (!any)
        return {line};
    std::vector<OCRLine> parts;
    for (std::size_t i = 0; i < n;) {
        if (gone[i] || isBlank(line.text, ranges[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !gone[j])
            ++j;
        std::size_t end = j;
        while (end > i && isBlank(line.text, ranges[end - 1]))
            --end;
        parts.push_back(piece(line, line.text, ranges, b, i, end));
        i = j;
    }
    return parts;
}

// Reading order and text of the lines left, as recognition composes them.
OCR::OCRResult composed(std::vector<OCRLine> text, const std::vector<OCRLine>& codes, bool oriented, QSize pixels)
{
    const double w = std::max(1, pixels.width());
    const double h = std::max(1, pixels.height());
    std::vector<OCR::TextFragment> fragments;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Rect& b = text[i].boundingBox;
        OCR::TextFragment f;
        f.text = text[i].text;
        f.box = Rect(b.minX() * w, b.minY() * h, b.width() * w, b.height() * h);
        f.row = oriented ? std::int64_t(i) : 0;
        f.sourceIndex = std::int64_t(i);
        fragments.push_back(std::move(f));
    }
    std::vector<OCR::TextFragment> ordered;
    if (oriented || fragments.empty()) {
        ordered = std::move(fragments);
    } else {
        std::int64_t rows = 0;
        std::int64_t columns = 0;
        OCR::TextLayout::emitFragments(fragments, 0, 0, ordered, rows, columns);
    }
    OCR::OCRResult result;
    result.isOriented = oriented;
    QStringList payloads;
    for (const OCR::TextFragment& f : ordered)
        result.lines.push_back(std::move(text[std::size_t(f.sourceIndex)]));
    for (const OCRLine& code : codes) {
        payloads << code.text;
        result.lines.push_back(code);
    }
    result.fullText = OCR::OCRComposer::clipboardText(OCR::TextLayout::plainText(ordered), payloads);
    return result;
}

} // namespace

bool isRedaction(const Annotation& a)
{
    using Kind = Annotation::Kind;
    return a.kind == Kind::blur || a.kind == Kind::pixelate
        || ((a.kind == Kind::rectangle || a.kind == Kind::ellipse) && a.fillStyle == Annotation::FillStyle::filled);
}

bool hides(const Annotation& a, Point p)
{
    if (!isRedaction(a))
        return false;
    const Point q = a.unrotated(p);
    const Rect box = a.boundingRect();
    if (box.isEmpty())
        return false;
    if (a.kind == Annotation::Kind::ellipse) {
        const double dx = (q.x - box.midX()) / (box.width() / 2);
        const double dy = (q.y - box.midY()) / (box.height() / 2);
        return dx * dx + dy * dy <= 1;
    }
    return q.x >= box.minX() && q.x <= box.maxX() && q.y >= box.minY() && q.y <= box.maxY();
}

OCR::OCRResult visible(const OCR::OCRResult& result, const QList<Annotation>& annotations, Size displaySize, QSize imagePixels)
{
    std::vector<const Annotation*> redactions;
    for (const Annotation& a : annotations) {
        if (isRedaction(a))
            redactions.push_back(&a);
    }
    if (redactions.empty())
        return result;
    bool changed = false;
    std::vector<OCRLine> text;
    std::vector<OCRLine> codes;
    for (const OCRLine& line : result.lines) {
        if (line.isQRCode) {
            if (hidden(frameOf(line, displaySize), redactions))
                changed = true;
            else
                codes.push_back(line);
            continue;
        }
        std::vector<OCRLine> parts = keptParts(line, displaySize, redactions);
        changed = changed || parts.size() != 1 || parts.front().text != line.text;
        for (OCRLine& part : parts)
            text.push_back(std::move(part));
    }
    if (!changed)
        return result;
    return composed(std::move(text), codes, result.isOriented, imagePixels);
}

} // namespace RedactedText
