/*
 * Takes redacted words and codes out of a recognition result and rebuilds its text. visible
 * collects the redacting annotations and tests each line's box against them in annotation space: a
 * code goes or stays whole, while keptParts marks a text line word by word and has piece cut out
 * the stretches that survive. The test itself, reaches, undoes the annotation's rotation and then
 * compares a parallelogram with an upright box or a circle. Only when something was removed does
 * composed put the remaining lines in order and join their text again.
 */
#include "Editor/RedactedText.h"

#include "Editor/EditorViewModel.h"
#include "OCR/Graphemes.h"
#include "OCR/OCRComposer.h"
#include "OCR/TextFragment.h"
#include "OCR/TextLayout.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using OCR::OCRLine;
using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace RedactedText {

namespace {

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
using Corners = std::array<Point, 4>; // in order around

// A box in annotation space: `origin` plus fractions of `along` (the text's direction) and
// `across`.
struct Frame {
    Point origin;
    // along and across are vectors from origin, not points, and need not be at right angles.
    Point along;
    Point across;

    Point at(double u, double v) const
    {
        return {origin.x + along.x * u + across.x * v, origin.y + along.y * u + across.y * v};
    }
    // The part from fraction u0 to u1 along.
    Frame slice(double u0, double u1) const
    {
        // across stays whole, so a slice keeps the line's full height. With origin (10, 0) and
        // along (200, 0), slice(0.25, 0.75) starts at (60, 0) and has along (100, 0).
        return {at(u0, 0), {along.x * (u1 - u0), along.y * (u1 - u0)}, across};
    }
    // The order matters: meetsBox takes corners 1 and 3 as the neighbours of corner 0, and
    // meetsUnitCircle walks the edges in turn.
    Corners corners() const { return {at(0, 0), at(1, 0), at(1, 1), at(0, 1)}; }
};

Point scaledPoint(Point p, Size s) { return {p.x * s.width, p.y * s.height}; }

// Scales the line's fractional coordinates to the container. A quad keeps its slant; without one
// the box is upright, so minX 0.1 and width 0.5 in a container 800 wide give origin x 80 and along
// (400, 0).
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

double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The span of the corners projected on `axis`.
std::pair<double, double> projected(const Corners& q, Point axis)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Point& p : q) {
        const double d = p.x * axis.x + p.y * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

// Both ends count, so a box that merely touches a redaction is treated as covered.
bool overlap(std::pair<double, double> a, std::pair<double, double> b) { return a.second >= b.first && a.first <= b.second; }

// A parallelogram (degenerate ones too) against an upright box, edges included: no axis of
// either separates them.
bool meetsBox(const Corners& q, const Rect& box)
{
    const Corners b{Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()}, Point{box.maxX(), box.maxY()},
                    Point{box.minX(), box.maxY()}};
    const Point e1 = minus(q[1], q[0]);
    const Point e2 = minus(q[3], q[0]);
    // Two convex shapes are apart exactly when some edge normal separates their projections; these
    // are the two normals of the box and the two of the parallelogram.
    for (const Point axis : {Point{1, 0}, Point{0, 1}, Point{-e1.y, e1.x}, Point{-e2.y, e2.x}}) {
        // A collapsed edge gives a zero axis, on which everything projects to 0, so it can tell
        // nothing and is skipped.
        if ((axis.x != 0 || axis.y != 0) && !overlap(projected(q, axis), projected(b, axis)))
            return false;
    }
    return true;
}

// A parallelogram against the unit circle, edges included.
bool meetsUnitCircle(const Corners& q)
{
    const Point origin{0, 0};
    double area = 0;
    bool left = true;
    bool right = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = q[i];
        const Point b = q[(i + 1) % 4];
        area += cross(a, b);
        // The sign tells on which side of this edge the circle's centre lies. The same side for
        // all four edges means the centre is inside, whichever way round the corners run.
        const double side = cross(minus(b, a), minus(origin, a));
        left = left && side >= 0;
        right = right && side <= 0;
        // Also catches a parallelogram wholly inside the circle, since its edges are then nearer
        // than 1 to the centre.
        if (EditorViewModel::distanceToSegment(origin, a, b) <= 1)
            return true;
    }
    // The area check is needed for collapsed boxes: a segment outside the circle but in line with
    // its centre gives 0 for every side and would pass both tests.
    return area != 0 && (left || right); // the circle wholly inside
}

// Whether any part of the parallelogram lies under the redaction.
bool reaches(const Annotation& a, const Corners& box)
{
    const Rect shape = a.boundingRect();
    // An empty shape covers nothing, and the ellipse case below divides by half its width and
    // height.
    if (shape.isEmpty())
        return false;
    // The box is turned back instead of the shape being turned, so the tests below can take the
    // shape as upright.
    Corners q = box;
    for (Point& p : q)
        p = a.unrotated(p); // a turn keeps it a parallelogram
    if (a.kind != Annotation::Kind::ellipse)
        return meetsBox(q, shape);
    // Moves the ellipse's centre to the origin and divides by its radii, which makes it the unit
    // circle and keeps the box a parallelogram. For an ellipse 80 wide and 40 high centred on
    // (100, 50), the point (140, 50) becomes (1, 0).
    for (Point& p : q)
        p = {(p.x - shape.midX()) / (shape.width() / 2), (p.y - shape.midY()) / (shape.height() / 2)};
    return meetsUnitCircle(q);
}

bool hidden(const Frame& box, const std::vector<const Annotation*>& redactions)
{
    const Corners corners = box.corners();
    return std::any_of(redactions.begin(), redactions.end(), [&corners](const Annotation* a) { return reaches(*a, corners); });
}

// The range is a start and a length, not a start and an end.
bool isBlank(const QString& text, const std::pair<qsizetype, qsizetype>& range)
{
    return text.mid(range.first, range.second).trimmed().isEmpty();
}

// Where each character starts along the line, as fractions, with 1 at the end: from the
// recognised centres where there are, else evenly.
std::vector<double> boundaries(const OCRLine& line, std::size_t n)
{
    // One entry more than there are characters, so character i spans b[i] to b[i + 1].
    std::vector<double> b(n + 1);
    // Centres are x positions in the same fractions as the bounding box, so they are used only for
    // an upright line of some width and with exactly one centre per character.
    const bool centred = line.characterCenters.size() == n && !line.quad && line.boundingBox.width() > 0;
    for (std::size_t i = 0; i <= n; ++i) {
        if (!centred || i == 0 || i == n) {
            b[i] = double(i) / double(std::max<std::size_t>(n, 1));
            continue;
        }
        // Neighbours meet halfway between their centres: in a box starting at 0.2 and 0.4 wide,
        // centres 0.3 and 0.4 meet at 0.35, which is 0.375 of the line.
        const double middle = (line.characterCenters[i - 1] + line.characterCenters[i]) / 2;
        // The previous boundary is the lower limit, so centres out of order cannot give a slice
        // negative width.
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
    // Runs from the start of the first character to the end of the last, so blanks between kept
    // words survive.
    out.text = text.mid(start, ranges[to - 1].first + ranges[to - 1].second - start);
    out.confidence = line.confidence;
    const double u0 = b[from];
    const double u1 = b[to];
    if (line.quad) {
        const Point o = line.quad->origin;
        const Point x{line.quad->xEnd.x - o.x, line.quad->xEnd.y - o.y};
        const Point y{line.quad->yEnd.x - o.x, line.quad->yEnd.y - o.y};
        // Both ends slide along the text direction while the vector y is reused, so the piece
        // keeps the line's slant and height.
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
    // Centres are positions in the image, not within the line, so they are copied without
    // rescaling; with a differing count they cannot be matched to characters and are left out.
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
        // A word is tested as one box from its first character to its last. In "ab cd" with even
        // spacing, "cd" covers fractions 0.6 to 1.
        if (hidden(frame.slice(b[i], b[j]), redactions)) {
            std::fill(gone.begin() + std::ptrdiff_t(i), gone.begin() + std::ptrdiff_t(j), true);
            any = true;
        }
        i = j;
    }
    // With nothing hidden the line is returned as it came, including blanks at its ends that the
    // cutting below would drop.
    if (!any)
        return {line};
    std::vector<OCRLine> parts;
    for (std::size_t i = 0; i < n;) {
        if (gone[i] || isBlank(line.text, ranges[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        // Blanks do not end a stretch, only hidden characters do, so neighbouring words that both
        // stay remain one piece.
        while (j < n && !gone[j])
            ++j;
        std::size_t end = j;
        // Drops the blanks left before a hidden word: "one two three" without "two" becomes "one"
        // and "three". If every word is hidden, the result is empty.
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
    // At least 1, so an empty size does not collapse all boxes to nothing.
    const double w = std::max(1, pixels.width());
    const double h = std::max(1, pixels.height());
    std::vector<OCR::TextFragment> fragments;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Rect& b = text[i].boundingBox;
        OCR::TextFragment f;
        f.text = text[i].text;
        f.box = Rect(b.minX() * w, b.minY() * h, b.width() * w, b.height() * h);
        // An oriented result keeps the order its lines came in and is not laid out again below.
        f.row = oriented ? std::int64_t(i) : 0;
        // Leads from a reordered fragment back to its line, which holds the quad, confidence and
        // centres the fragment lacks.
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
    // Lines are moved out of text, so an index may occur only once in ordered.
    for (const OCR::TextFragment& f : ordered)
        result.lines.push_back(std::move(text[std::size_t(f.sourceIndex)]));
    // Codes follow all text lines, and their payloads are handed over separately from the plain
    // text.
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

OCR::OCRResult visible(const OCR::OCRResult& result, const QList<Annotation>& annotations, Size displaySize, QSize imagePixels)
{
    // Points into the caller's list, which has to stay unchanged during the call.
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
        // The size is tested first, so front is never called on an empty list. A single part with
        // other text means a word was cut from one end of the line.
        changed = changed || parts.size() != 1 || parts.front().text != line.text;
        for (OCRLine& part : parts)
            text.push_back(std::move(part));
    }
    if (!changed)
        return result;
    return composed(std::move(text), codes, result.isOriented, imagePixels);
}

} // namespace RedactedText
