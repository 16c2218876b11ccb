/*
 * Turns a recognition result into selectable lines laid over the image, and holds the selection
 * made on them. apply() takes new inputs and calls build() only when the text, its places or the
 * sizes changed; build() derives the lines and then all that depends on them. Selections and
 * blocks refer to lines by index, so they are valid only for the current list. Selecting,
 * highlighting and copying all work from that list and the one stored selection. Lines use
 * container coordinates with y pointing up, converted at the edge to the widget's y pointing down.
 */
#include "OCR/LiveText/LiveTextOverlayView.h"

#include "Editor/ImageProcessor.h"
#include "OCR/TextLayout.h"
#include "Platform/FutureWatch.h"
#include "Utilities/ClipboardService.h"

#include <QAction>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

using OCR::TextFragment;
using Platform::Point;
using Platform::Rect;
using Platform::Size;
using TextSelection::Position;
using TextSelection::Selection;

namespace {

constexpr int kLuminanceDimension = 512;
constexpr int kBackdropDimension = 1400;
constexpr double kBackdropBlurRadius = 12;

// The comparison with zero is exact, so a line with even a slight tilt counts as not upright.
bool isUpright(const QTransform& t) { return t.m12() == 0 && t.m21() == 0; }

// The same lines in the same places: a redaction can take a word out without changing the
// composed text's length or the number of lines.
bool sameLines(const std::vector<OCR::OCRLine>& a, const std::vector<OCR::OCRLine>& b)
{
    // With both end iterators given, lists of different lengths compare as unequal instead of
    // being read past the end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OCR::OCRLine& x, const OCR::OCRLine& y) {
        return x.text == y.text && x.boundingBox == y.boundingBox && x.isQRCode == y.isQRCode && x.quad == y.quad
            && x.characterCenters == y.characterCenters;
    });
}

// Letters, marks and numbers of every script, and the underscore.
bool isWordCharacter(const QString& character)
{
    if (character.isEmpty())
        return false;
    // Works on whole code points, so letters outside the basic plane are not split into
    // surrogates. Each code point has to qualify: a letter followed by a combining accent passes,
    // a letter followed by a symbol does not.
    for (const char32_t scalar : character.toUcs4()) {
        if (scalar == U'_')
            continue;
        // The range tests below rely on QChar::Category listing the kinds of marks, numbers and
        // letters as contiguous groups.
        const QChar::Category c = QChar::category(scalar);
        const bool letter = c >= QChar::Letter_Uppercase && c <= QChar::Letter_Other;
        const bool mark = c >= QChar::Mark_NonSpacing && c <= QChar::Mark_Enclosing;
        const bool number = c >= QChar::Number_DecimalDigit && c <= QChar::Number_Other;
        if (!letter && !mark && !number)
            return false;
    }
    return true;
}

} // namespace

LiveTextOverlayView::LiveTextOverlayView(const QImage& image, QWidget* parent)
    : QWidget(parent),
      m_image(image),
      m_copiedReset(new QTimer(this)),
      m_selectAllAction(new QAction(this)),
      m_copyAction(new QAction(this)),
      m_clicks(ClickCounter::desktop())
{
    setObjectName(QStringLiteral("liveTextOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_copiedReset->setSingleShot(true);
    m_copiedReset->setInterval(copiedFeedbackMs);
    connect(m_copiedReset, &QTimer::timeout, this, [this] {
        m_copiedQRLine.reset();
        update();
    });
    m_selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    for (QAction* action : {m_selectAllAction, m_copyAction}) {
        // The chords work wherever the focus is in the window. Both actions start disabled, so
        // they claim no key until build() finds lines or a selection is made.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        addAction(action);
    }
    connect(m_selectAllAction, &QAction::triggered, this, &LiveTextOverlayView::selectAll);
    connect(m_copyAction, &QAction::triggered, this, &LiveTextOverlayView::copySelection);
}

// Keeps the copy action and the repaint in step with the selection, so changes should go through
// here and not straight to the member. A settled selection with text also becomes the primary
// selection; an empty one leaves the earlier content there.
void LiveTextOverlayView::setSelection(const std::optional<Selection>& selection, bool settled)
{
    m_selection = selection;
    m_copyAction->setEnabled(m_selection.has_value());
    if (settled) {
        if (const QString text = selectedText(); !text.isEmpty())
            ClipboardService::setPrimarySelection(text);
    }
    update();
}

LiveTextOverlayView::~LiveTextOverlayView() = default;

void LiveTextOverlayView::apply(const Inputs& inputs)
{
    m_hintVisible = inputs.hintVisible;
    m_panTarget = inputs.panTarget;
    if (inputs.interactiveRect != m_interactiveRect) {
        m_interactiveRect = inputs.interactiveRect;
        if (m_interactiveRect)
            setMask(QRegion(*m_interactiveRect));
        else
            clearMask();
    }
    m_image = inputs.image;
    // Leaving early keeps the user's selection and drag anchor, which build() would clear, when
    // only the position, mask or hint state changed.
    if (inputs.result.fullText == m_builtFullText && m_builtLines && sameLines(inputs.result.lines, *m_builtLines)
        && inputs.imagePixelSize == m_builtImagePixelSize && inputs.containerSize == m_builtContainerSize)
        return;
    // The small tolerance absorbs rounding noise: 600.0000001 becomes 600, while 600.4 still
    // becomes 601.
    resize(int(std::ceil(inputs.containerSize.width - 1e-6)), int(std::ceil(inputs.containerSize.height - 1e-6)));
    build(inputs.result, inputs.imagePixelSize, inputs.containerSize);
}

void LiveTextOverlayView::build(const OCR::OCRResult& result, QSize imagePixelSize, Size containerSize)
{
    m_builtFullText = result.fullText;
    m_builtLines = result.lines;
    m_builtImagePixelSize = imagePixelSize;
    m_builtContainerSize = containerSize;
    // The lines come first, since luminances, blocks and chips are all computed from them.
    m_lines = makeLines(result, containerSize);
    m_lineLuminance = backgroundLuminances(m_lines, containerSize);
    m_blocks = textBlocks(m_lines);
    // The old selection and anchor hold indices into the previous list, so neither may outlive it.
    setSelection(std::nullopt);
    m_dragAnchor.reset();
    m_selectAllAction->setEnabled(!m_lines.empty());
    m_qrChips = layoutQRChips(m_lines);
    // The blur is needed only behind QR chips, and is not started again for an image whose blur
    // was already requested.
    if (!m_qrChips.empty() && m_blurredSource != m_image.cacheKey())
        makeBackdrop();
    update();
}

std::vector<TextFragment> LiveTextOverlayView::makeLines(const OCR::OCRResult& result, Size size)
{
    const double w = size.width;
    const double h = size.height;
    const auto toContainer = [w, h](Point p) { return QPointF(p.x * w, p.y * h); };
    std::vector<TextFragment> fragments;
    for (const OCR::OCRLine& line : result.lines) {
        const Rect& b = line.boundingBox;
        // Recognised boxes are fractions of the image: 0.1, 0.2 with a size of 0.5 by 0.05 in a
        // container of 800 by 600 becomes 80, 120 with a size of 400 by 30.
        const Rect rect(b.minX() * w, b.minY() * h, b.width() * w, b.height() * h);
        if (rect.width() <= 1 || rect.height() <= 1 || line.text.isEmpty())
            continue;
        TextFragment f;
        f.text = line.text;
        f.box = rect;
        f.isQRCode = line.isQRCode;
        // The default for a line without a usable quad: local coordinates start at the box's
        // minimum corner and are not turned.
        f.transform = QTransform::fromTranslate(rect.minX(), rect.minY());
        f.localSize = rect.size;
        if (line.quad) {
            const QPointF o = toContainer(line.quad->origin);
            const QPointF u = toContainer(line.quad->xEnd) - o;
            const QPointF v = toContainer(line.quad->yEnd) - o;
            const double lu = std::hypot(u.x(), u.y());
            const double lv = std::hypot(v.x(), v.y());
            // Sides this short give no dependable direction, and a zero length would divide by
            // zero, so the box placement set above stays.
            if (lu > 0.5 && lv > 0.5) {
                // The axes have unit length, so local distances remain container units. A baseline
                // of 30, 40 has length 50 and axis 0.6, 0.8, which takes local x = 50 back to its
                // far end.
                f.transform = QTransform(u.x() / lu, u.y() / lu, v.x() / lv, v.y() / lv, o.x(), o.y());
                f.localSize = Size(lu, lv);
            }
        }
        const std::int64_t n = TextSelection::characterCount(line.text);
        // Centres are used only when there is exactly one per character; otherwise the list stays
        // empty, because offsets could not be matched to it.
        if (n > 0 && std::int64_t(line.characterCenters.size()) == n) {
            f.characterCenters.reserve(std::size_t(n));
            for (const double c : line.characterCenters)
                f.characterCenters.push_back(c * w - rect.minX());
        }
        fragments.push_back(std::move(f));
    }
    if (result.isOriented) {
        // Oriented results keep their given order, one row per line. The shared column 0 makes
        // textBlocks() join them into a single block.
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            fragments[i].row = std::int64_t(i);
            fragments[i].column = 0;
        }
        return fragments;
    }
    if (fragments.empty())
        return {};
    std::vector<TextFragment> ordered;
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    OCR::TextLayout::emitFragments(fragments, 0, 0, ordered, rows, columns);
    return ordered;
}

std::vector<TextSelection::Block> LiveTextOverlayView::textBlocks(const std::vector<TextFragment>& lines)
{
    std::vector<TextSelection::Block> blocks;
    std::size_t i = 0;
    while (i < lines.size()) {
        TextSelection::Block block{std::int64_t(i), std::int64_t(i), lines[i].box};
        std::size_t j = i + 1;
        // Only neighbours in the list are joined: columns 0, 0, 1, 1, 0 give the blocks 0 to 1, 2
        // to 3 and 4 to 4, not one block per column number.
        while (j < lines.size() && lines[j].column == lines[i].column) {
            block.rect = block.rect.united(lines[j].box);
            block.last = std::int64_t(j);
            ++j;
        }
        blocks.push_back(block);
        i = j;
    }
    return blocks;
}

QImage LiveTextOverlayView::downscaled(const QImage& image, int maxDimension)
{
    const int larger = std::max(image.width(), image.height());
    if (image.isNull() || larger <= maxDimension)
        return image;
    const double s = double(maxDimension) / larger;
    // At least one pixel is kept, so a very thin image does not vanish. An image of 4000 by 1000
    // limited to 512 becomes 512 by 128.
    const int w = std::max(1, int(std::lround(image.width() * s)));
    const int h = std::max(1, int(std::lround(image.height() * s)));
    const QImage reduced = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                               .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reduced.isNull() ? image : reduced;
}

double LiveTextOverlayView::averageLuminance(const Rect& viewRect, Size container, const QImage& in)
{
    if (container.width <= 0 || container.height <= 0 || in.isNull())
        return 0;
    const double iw = in.width();
    const double ih = in.height();
    // The rectangle has y pointing up and the image has it pointing down, hence the flip. In a
    // container 200 high, a rectangle from 150 to 190 falls on rows 5 to 25 of an image 100 high.
    // Parts outside the image are cut off.
    const Rect pixels = Rect(viewRect.minX() / container.width * iw, (1 - viewRect.maxY() / container.height) * ih,
                             viewRect.width() / container.width * iw, viewRect.height() / container.height * ih)
                            .intersected(Rect(0, 0, iw, ih));
    if (pixels.isNull())
        return 0;
    const Rect whole = pixels.integral();
    if (whole.width() < 1 || whole.height() < 1)
        return 0;
    const QImage crop = in.copy(QRect(int(whole.minX()), int(whole.minY()), int(whole.width()), int(whole.height())));
    if (crop.isNull())
        return 0;
    // Smooth scaling to a single pixel does the averaging. The weights add up to 1, so white gives
    // 1 and black gives 0, which is also the answer when there is nothing to measure.
    const QImage pixel =
        crop.convertToFormat(QImage::Format_RGBA8888_Premultiplied).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pixel.isNull())
        return 0;
    const uchar* p = pixel.constBits();
    return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
}

std::vector<double> LiveTextOverlayView::backgroundLuminances(const std::vector<TextFragment>& lines, Size container)
{
    if (lines.empty() || container.width <= 0 || container.height <= 0)
        return {};
    // The reduced copy is made once per image and shared by all lines, so a rebuild at another
    // size does not scale the image again.
    if (m_lumSourceKey != m_image.cacheKey()) {
        m_lumSource = downscaled(m_image, kLuminanceDimension);
        m_lumSourceKey = m_image.cacheKey();
    }
    std::vector<double> out;
    out.reserve(lines.size());
    for (const TextFragment& f : lines) {
        // Grown by 4 at the sides and 2 above and below, so that the surroundings count as well as
        // the letters.
        const Rect grown(f.box.minX() - 4, f.box.minY() - 2, f.box.width() + 8, f.box.height() + 4);
        out.push_back(averageLuminance(grown, container, m_lumSource));
    }
    return out;
}

void LiveTextOverlayView::makeBackdrop()
{
    const QImage image = m_image;
    const qint64 key = image.cacheKey();
    // Recorded before the work starts, so build() does not request the same blur twice and the
    // callback can tell whether its result is still wanted.
    m_blurredSource = key;
    const QFuture<QImage> blurred = QtConcurrent::run(QThreadPool::globalInstance(), [image] {
        return ImageProcessor::gaussianBlur(downscaled(image, kBackdropDimension), kBackdropBlurRadius);
    });
    // A late result for an older image is dropped.
    Platform::whenReady<QImage>(blurred, this, [this, key](const QImage& result) {
        if (m_blurredSource != key)
            return;
        m_blurredBackdrop = result;
        update();
    });
}

std::optional<QPainterPath> LiveTextOverlayView::highlightPath() const
{
    if (!m_selection)
        return std::nullopt;
    const Selection& s = *m_selection;
    std::vector<std::int64_t> covered;
    // Clamped to the lines that exist. QR lines are left out, so a selection that covers nothing
    // else has no highlight.
    for (std::int64_t i = std::max<std::int64_t>(s.start.line, 0); i <= s.end.line && i < std::int64_t(m_lines.size()); ++i) {
        if (!m_lines[std::size_t(i)].isQRCode)
            covered.push_back(i);
    }
    if (covered.empty())
        return std::nullopt;
    QPainterPath path;
    // Padded pieces of neighbouring lines can overlap; winding fill keeps the overlap filled,
    // where the odd-even rule would leave a hole.
    path.setFillRule(Qt::WindingFill);
    const bool upright = std::all_of(covered.begin(), covered.end(),
                                     [this](std::int64_t i) { return isUpright(m_lines[std::size_t(i)].transform); });
    // One tilted line among those covered sends all of them down the per-line branch.
    if (upright) {
        for (const Rect& r : TextSelection::highlightRects(covered, s.start, s.end, m_lines))
            path.addRoundedRect(r.toQRectF(), 3, 3);
    } else {
        for (const std::int64_t i : covered) {
            const TextFragment& f = m_lines[std::size_t(i)];
            const auto [lo, hi] = TextSelection::span(i, f, s.start, s.end);
            if (lo >= hi)
                continue;
            const double x0 = TextSelection::boundaryX(lo, f);
            const double x1 = TextSelection::boundaryX(hi, f);
            QPainterPath piece;
            piece.addRoundedRect(QRectF(x0 - 1, -2, x1 - x0 + 2, f.localSize.height + 4), 2.5, 2.5);
            path.addPath(f.transform.map(piece));
        }
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString LiveTextOverlayView::selectedText() const
{
    if (!m_selection)
        return {};
    const Selection& s = *m_selection;
    // A selection of everything returns the recognised text as it came, with its own spacing and
    // breaks, instead of one joined from lines.
    if (!m_lines.empty() && s.start == Position{0, 0}) {
        const std::int64_t last = std::int64_t(m_lines.size()) - 1;
        if (s.end == Position{last, TextSelection::characterCount(m_lines.back().text)})
            return m_builtFullText;
    }
    QString text;
    bool first = true;
    std::int64_t previousRow = 0;
    for (std::int64_t i = s.start.line; i <= s.end.line; ++i) {
        if (i < 0 || i >= std::int64_t(m_lines.size()))
            continue;
        const TextFragment& f = m_lines[std::size_t(i)];
        const auto [lo, hi] = TextSelection::span(i, f, s.start, s.end);
        if (lo >= hi)
            continue;
        // Fragments of one row are joined by a space and rows by a line break: A and B in row 0
        // and C in row 1 give "A B", then "C" on a new line. Lines that contribute nothing add no
        // separator.
        if (!first)
            text += f.row == previousRow ? QStringLiteral(" ") : QStringLiteral("\n");
        text += TextSelection::characters(f.text, lo, hi);
        first = false;
        previousRow = f.row;
    }
    return text;
}

void LiveTextOverlayView::selectWord(Position at)
{
    if (at.line < 0 || at.line >= std::int64_t(m_lines.size()))
        return;
    const QString& text = m_lines[std::size_t(at.line)].text;
    const std::int64_t n = TextSelection::characterCount(text);
    if (n == 0)
        return;
    // An offset can lie after the last character, so it is brought back to a real one.
    const std::int64_t i = std::clamp<std::int64_t>(at.offset, 0, n - 1);
    const auto isWord = [&text](std::int64_t k) { return isWordCharacter(TextSelection::characters(text, k, k + 1)); };
    std::int64_t first = i;
    std::int64_t last = i;
    // Grows both ways from the character hit: in "foo bar", offset 5 selects 4 to 7. On a space or
    // punctuation mark only that one character is selected.
    if (isWord(i)) {
        while (first > 0 && isWord(first - 1))
            --first;
        while (last + 1 < n && isWord(last + 1))
            ++last;
    }
    setSelection(Selection{{at.line, first}, {at.line, last + 1}});
    update();
}

void LiveTextOverlayView::selectLine(Position at)
{
    if (at.line < 0 || at.line >= std::int64_t(m_lines.size()))
        return;
    // A row can hold several fragments, so the selection runs from the first to the last with this
    // row number. The line hit is among them, so both indices are set.
    const std::int64_t row = m_lines[std::size_t(at.line)].row;
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].row != row)
            continue;
        if (first < 0)
            first = std::int64_t(i);
        last = std::int64_t(i);
    }
    setSelection(Selection{{first, 0}, {last, TextSelection::characterCount(m_lines[std::size_t(last)].text)}});
    update();
}

void LiveTextOverlayView::selectAll()
{
    if (m_lines.empty())
        return;
    const std::int64_t last = std::int64_t(m_lines.size()) - 1;
    // Ends exactly where selectedText() recognises a complete selection, so copying it yields the
    // full recognised text.
    setSelection(Selection{{0, 0}, {last, TextSelection::characterCount(m_lines.back().text)}});
    update();
}

void LiveTextOverlayView::copySelection()
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        ClipboardService::copyText(text);
}

bool LiveTextOverlayView::isPointOnText(Point p) const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [p](const TextFragment& f) {
        // The point is taken into the line's own coordinates, so tilted lines are tested along
        // their real outline and not their upright box. The margin is 3 on each side: a line of
        // 100 by 20 accepts x from -3 to 103.
        const QPointF local = f.transform.inverted().map(p.toQPointF());
        return QRectF(-3, -3, f.localSize.width + 6, f.localSize.height + 6).contains(local);
    });
}

Point LiveTextOverlayView::containerPoint(QPointF widgetPoint) const
{
    // Flips y using the exact container height, because the widget's own height was rounded up:
    // with a height of 600, widget y = 100 becomes 500.
    return {widgetPoint.x(), m_builtContainerSize.height - widgetPoint.y()};
}

QRectF LiveTextOverlayView::widgetRect(const Rect& container) const
{
    // The upper edge in the container, maxY, becomes the widget's top: at a height of 600, a
    // rectangle from 480 to 500 starts at y = 100.
    return {container.minX(), m_builtContainerSize.height - container.maxY(), container.width(), container.height()};
}
