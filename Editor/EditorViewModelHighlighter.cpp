// The smart highlighter: snapping strokes to recognised text lines, merging touching highlights
// of one colour, re-snapping once text is known, and the eraser.

#include "Editor/EditorViewModel.h"

#include <algorithm>

using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

// Below this average luminance (0 to 255) the image under a highlight counts as dark.
constexpr int kDarkLuminance = 110;

// Both cross terms must be exactly zero, so a line tilted even slightly is not upright and
// snappedHighlightRects leaves it out.
bool isUpright(const QTransform& t) { return t.m12() == 0 && t.m21() == 0; }

} // namespace

// Builds the line geometry once and reuses it while the text, the line count and the display size
// stay the same. The pointer refers to the cached member, so it must not be kept across a later
// call that may rebuild it. It is null without a geometry service.
const EditorViewModel::HighlightGeometry* EditorViewModel::highlightTextGeometry(const OCR::OCRResult& result)
{
    if (!m_services.geometry)
        return nullptr;
    const qsizetype lineCount = qsizetype(result.lines.size());
    if (m_highlightGeometry && m_highlightGeometry->fullText == result.fullText && m_highlightGeometry->lineCount == lineCount
        && m_highlightGeometry->size == m_displaySize)
        return &*m_highlightGeometry;
    HighlightGeometry geometry{result.fullText, lineCount, m_displaySize, m_services.geometry->makeLines(result, m_displaySize), {}};
    geometry.blocks = m_services.geometry->textBlocks(geometry.lines);
    m_highlightGeometry = std::move(geometry);
    return &*m_highlightGeometry;
}

// Returns an empty list as soon as one stage fails: no visible text, too few points on text, or an
// end without a text position. resnapFreehandHighlights then leaves the stroke freehand, and the
// eraser cuts nothing.
QList<Rect> EditorViewModel::snappedHighlightRects(const QList<Point>& points)
{
    const auto& text = visibleText();
    if (!text || points.isEmpty())
        return {};
    const HighlightGeometry* geometry = highlightTextGeometry(*text);
    if (!geometry || geometry->lines.empty() || !isStrokeOverText(points, geometry->lines))
        return {};
    const LiveTextGeometryInterface& layout = *m_services.geometry;
    const auto start = layout.position(points.first(), geometry->lines, geometry->blocks, std::nullopt);
    if (!start)
        return {};
    // The start position goes into this lookup, so the two ends cannot be resolved in the other
    // order.
    const auto end = layout.position(points.last(), geometry->lines, geometry->blocks, start);
    if (!end)
        return {};
    const auto [from, to] = layout.dragSelection(*start, *end, geometry->lines);
    std::vector<std::int64_t> covered;
    for (std::int64_t line = from.line; line <= to.line; ++line) {
        if (line < 0 || line >= std::int64_t(geometry->lines.size()))
            continue;
        const OCR::TextFragment& f = geometry->lines[std::size_t(line)];
        if (!f.isQRCode && isUpright(f.transform))
            covered.push_back(line);
    }
    return layout.highlightRects(covered, from, to, geometry->lines);
}

bool EditorViewModel::isDarkBackground(const QList<Rect>& rects) const
{
    if (rects.isEmpty())
        return false;
    Rect u = Rect::null();
    for (const Rect& r : rects)
        u = u.united(r);
    const double s = m_exportScale;
    const double imageWidth = m_baseImage.width();
    const double imageHeight = m_baseImage.height();
    // Display y runs upwards and image rows run downwards, so the top row comes from maxY. At
    // scale 2, in an image 200 high, a box from y 10 to 30 starts at row 200 - 60 = 140 and is 40
    // high.
    const Rect pixels = Rect(u.minX() * s, imageHeight - u.maxY() * s, u.width() * s, u.height() * s)
                            .integral()
                            .intersected({0, 0, imageWidth, imageHeight});
    if (pixels.isNull() || pixels.width() < 1 || pixels.height() < 1)
        return false;
    const QImage crop = m_baseImage.copy(pixels.toQRectF().toRect());
    if (crop.isNull())
        return false;
    // One smooth reduction to a single pixel averages the region.
    const QImage average =
        crop.convertToFormat(QImage::Format_RGBA8888_Premultiplied).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (average.isNull())
        return false;
    // The RGBA8888 format stores its bytes as red, green, blue, alpha on any platform, so the
    // indices below do not depend on byte order.
    const uchar* p = average.constBits();
    // 0.299, 0.587 and 0.114 in thousandths, so a grey of exactly 110 is not dark.
    return 299 * p[0] + 587 * p[1] + 114 * p[2] < kDarkLuminance * 1000;
}

// Joins a snapped stroke to the highlights of its colour that it overlaps. The first of them in
// the list absorbs the rest and keeps its id and its place in the drawing order; the stroke itself
// goes away.
void EditorViewModel::finalizeHighlighter(const QUuid& id)
{
    const auto index = indexOf(id);
    if (!index)
        return;
    const Annotation stroke = m_annotations[*index];
    if (stroke.kind != Kind::highlighter || stroke.snappedRects.isEmpty())
        return;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < m_annotations.size(); ++i) {
        const Annotation& a = m_annotations[i];
        if (i != *index && a.kind == Kind::highlighter && a.colorHex.compare(stroke.colorHex, Qt::CaseInsensitive) == 0
            && highlightsOverlap(a.snappedRects, stroke.snappedRects))
            candidates.append(i);
    }
    if (candidates.isEmpty())
        return;

    QList<Annotation> list = m_annotations;
    Annotation& keeper = list[candidates.first()];
    QList<Rect> rects;
    QList<Point> points;
    bool onDark = stroke.highlightOnDark;
    for (qsizetype i : candidates) {
        rects += m_annotations[i].snappedRects;
        points += m_annotations[i].points;
        onDark = onDark || m_annotations[i].highlightOnDark;
    }
    keeper.snappedRects = dedupedRects(rects + stroke.snappedRects);
    keeper.points = points + stroke.points;
    keeper.highlightOnDark = onDark;

    QList<qsizetype> removed = candidates.mid(1);
    removed.append(*index);
    // Removing from the highest index down keeps the remaining indices valid: of 1 and 4, 4 must
    // go first, or it would have moved to 3.
    std::sort(removed.begin(), removed.end(), std::greater<>());
    for (qsizetype i : removed)
        list.removeAt(i);
    setAnnotations(list);
    // The selection and the last committed id may name an annotation that has just been merged
    // away, so both are cleared.
    setSelectedID(std::nullopt);
    lastCommittedID.reset();
}

void EditorViewModel::resnapFreehandHighlights()
{
    const qsizetype count = m_annotations.size();
    // replaceAnnotation emits a signal, so the size is read again on each pass in case the list
    // has shrunk meanwhile.
    for (qsizetype i = 0; i < count && i < m_annotations.size(); ++i) {
        if (m_annotations[i].kind != Kind::highlighter || !m_annotations[i].snappedRects.isEmpty())
            continue;
        const QList<Rect> rects = snappedHighlightRects(m_annotations[i].points);
        if (rects.isEmpty())
            continue;
        Annotation a = m_annotations[i];
        a.snappedRects = rects;
        a.highlightOnDark = isDarkBackground(rects);
        replaceAnnotation(i, a);
    }
}

// Records one undo step for the whole gesture and keeps the list as it stood. It must run before
// updateHighlightErase, which does nothing without a baseline.
void EditorViewModel::beginHighlightErase()
{
    pushUndo();
    setSelectedID(std::nullopt);
    lastCommittedID.reset();
    eraseBaseline = m_annotations;
}

// Starts from the baseline on each call, not from the last result, so eraserPoints must hold the
// whole gesture so far. A cut that the path no longer covers comes back.
void EditorViewModel::updateHighlightErase(const QList<Point>& eraserPoints)
{
    if (!eraseBaseline)
        return;
    const QList<Rect> erase = snappedHighlightRects(eraserPoints);
    QList<Annotation> list;
    for (const Annotation& a : *eraseBaseline) {
        if (a.kind != Kind::highlighter || a.snappedRects.isEmpty()) {
            list.append(a);
            continue;
        }
        Annotation cut = a;
        cut.snappedRects = subtractingErase(erase, a.snappedRects);
        // A highlight with nothing left must be dropped: kept with no rectangles, it would count
        // as a freehand stroke and be drawn and hit by its points.
        if (!cut.snappedRects.isEmpty())
            list.append(cut);
    }
    setAnnotations(list);
}
