/*
 * Draws the selection overlay of one display and turns mouse input there into a selection. The
 * mouse handlers convert positions to global points with y growing upward and report them through
 * callbacks; they never write globalSelectionRect themselves. render() turns the mode,
 * globalSelectionRect, the hovered window and pointerInside into the frames and visibility flags
 * of m_layers, and paintEvent() draws from those alone, so a state change shows only after
 * render() has run. Layer frames also count y from the bottom, and toWidget() flips them at paint
 * time. prepareForSession() resets a view so it can be used again.
 */
#include "Capture/Selection/SelectionOverlayView.h"

#include "Capture/DisplayHelpers.h"
#include "Capture/Selection/SelectionCursor.h"
#include "Platform/Services.h"
#include "Platform/WindowServer.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using Platform::Point;
using Platform::Rect;

namespace {

const QColor kAccent(0x2F, 0x6B, 0xFF);
constexpr double kHandleSide = 6;
constexpr double kHintPadding = 10;
constexpr double kHintBottom = 40;
constexpr double kMinimumShown = 1;    // points a side before a marquee shows
constexpr double kMinimumCommitted = 4; // points a side for a release to make an area

// Takes the colour by value, so shared constants such as kAccent keep their own alpha.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

QColor marqueeBorder(SelectionMode mode) { return mode == SelectionMode::area ? QColor(Qt::white) : kAccent; }

QColor marqueeFill(SelectionMode mode)
{
    return mode == SelectionMode::area ? withAlpha(QColor::fromRgbF(0.65f, 0.65f, 0.65f), 0.22) : withAlpha(kAccent, 0.12);
}

// A rectangle and its outline of `width` just inside it, as a layer draws them.
void drawLayer(QPainter& p, const QRectF& frame, const QColor& fill, const QColor& border, double width, double radius)
{
    QPainterPath outer;
    outer.addRoundedRect(frame, radius, radius);
    if (fill.alpha() > 0)
        p.fillPath(outer, fill);
    if (width <= 0 || border.alpha() == 0)
        return;
    // The inner radius shrinks by the outline width so the ring keeps an even thickness: a handle
    // of radius 1.5 and width 1 gets 0.5. The clamp keeps square corners from going negative.
    const double inner = std::max(0.0, radius - width);
    QPainterPath ring = outer;
    ring.addRoundedRect(frame.adjusted(width, width, -width, -width), inner, inner);
    // With the odd-even rule the area inside both outlines counts as outside, so only the ring is
    // filled and the fill below it stays as drawn.
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, border);
}

// Whole points, halves away from zero.
QSizeF pillSize(const QString& text, const QFont& font, double padding)
{
    // The padding applies to each side horizontally but is split between top and bottom, so 10
    // adds 20 to the width and 10 to the height.
    const QFontMetricsF metrics(font);
    return {std::round(metrics.horizontalAdvance(text) + 2 * padding), std::round(metrics.height() + padding)};
}

Rect grown(const Rect& r, double by) { return Rect(r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by); }

// Copied before the call, since a callback may clear the callbacks (the session ending).
template <class F, class... Args>
void send(const F& callback, Args&&... args)
{
    // An unset callback is skipped.
    if (F copy = callback)
        copy(std::forward<Args>(args)...);
}

} // namespace

SelectionOverlayView::SelectionOverlayView(Platform::Size size, Mode mode, const Geometry& geometry, bool showsHint,
                                           QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_showsHint(showsHint)
    , m_displayScale(geometry.backingScale)
    , m_primaryHeight(geometry.primaryHeight)
    , m_origin(geometry.screenOrigin)
{
    resize(int(std::lround(size.width)), int(std::lround(size.height)));
    // Without tracking, Qt delivers moves only while a button is held, and the hover branch of
    // mouseMoveEvent() would never run.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    applyModeCursor();
}

Rect SelectionOverlayView::bounds() const { return Rect(0, 0, width(), height()); }

QFont SelectionOverlayView::hintFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Set in pixels because setHint() reads pixelSize() back, which is -1 for a font sized in
    // points.
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QString SelectionOverlayView::hintText(Mode mode)
{
    return mode == Mode::area
        ? QString::fromUtf8("Drag to select an area  \u00B7  Space for a window  \u00B7  Esc to cancel")
        : QString::fromUtf8("Click a window to capture it  \u00B7  Space to drag instead  \u00B7  Esc to cancel");
}

// The geometry is stored before updatePointerInside(), which needs the new origin, and render()
// comes last so that it sees the reset state. The cached hint text is not touched here;
// clearHintText() drops it.
void SelectionOverlayView::prepareForSession(Mode mode, const Geometry& geometry, bool showsHint)
{
    m_mode = mode;
    m_showsHint = showsHint;
    m_displayScale = geometry.backingScale;
    m_primaryHeight = geometry.primaryHeight;
    m_origin = geometry.screenOrigin;
    m_hoveredWindow.reset();
    m_hoveredRectInView.reset();
    m_pressedInWindowMode = false;
    dragStartGlobal.reset();
    lastDragGlobal.reset();
    movingSelection = false;
    globalSelectionRect.reset();
    hadVisibleSelection = false;
    setFrozenImage({});
    applyModeCursor();
    updatePointerInside();
    render();
}

// A null image removes the still.
void SelectionOverlayView::setFrozenImage(const QImage& image)
{
    m_snapshot = image;
    m_layers.snapshotVisible = !image.isNull();
    update();
}

void SelectionOverlayView::updateHoveredWindow(const std::optional<PickableWindow>& window, bool pointerOnThisScreen)
{
    if (m_mode != Mode::window)
        return;
    std::optional<Rect> rect;
    if (window) {
        const Rect& f = window->frame;
        // Window frames count y down from the top of the primary display, so they are flipped with
        // its height. With a height of 1080 and the origin at 0, a window at y 100 and 300 tall
        // gets 1080 - 400 = 680 as its bottom edge.
        rect = Rect(f.minX() - m_origin.x, (m_primaryHeight - (f.minY() + f.height())) - m_origin.y, f.width(),
                    f.height());
    }
    // The frame is compared along with the id, so a window that moved or was resized under a still
    // pointer is redrawn.
    const bool sameWindow = (!window && !m_hoveredWindow)
        || (window && m_hoveredWindow && window->id == m_hoveredWindow->id && rect == m_hoveredRectInView);
    // pointerInside counts too, since it decides whether the hint shows when no window is hovered.
    if (sameWindow && pointerInside == pointerOnThisScreen)
        return;
    m_hoveredWindow = window;
    m_hoveredRectInView = rect;
    pointerInside = pointerOnThisScreen;
    render();
}

void SelectionOverlayView::render()
{
    if (m_mode == Mode::area) {
        if (globalSelectionRect && globalSelectionRect->width() >= kMinimumShown
            && globalSelectionRect->height() >= kMinimumShown) {
            // The rectangle is not clipped to this display: parts beyond it fall outside the
            // widget, which lets several views each show their share of one selection.
            const Rect local = globalSelectionRect->offsetBy(-m_origin.x, -m_origin.y);
            // The dark outline covers the band from the edge to 1 point outside it. The marquee's
            // 1.5 point outline is centred on the edge, reaching 0.75 outward, so a dark rim of
            // 0.25 remains visible around it.
            m_layers.marqueeOuter = {grown(local, 1), true};
            m_layers.marquee = {grown(local, 0.75), true};
            setHandles(local);
            m_layers.hintBack.visible = false;
        } else {
            hideMarquee();
            for (Layer& handle : m_layers.handles)
                handle.visible = false;
            setHint(m_showsHint && pointerInside);
        }
    } else {
        for (Layer& handle : m_layers.handles)
            handle.visible = false;
        // A hovered window that lies wholly on another display leaves this view without a marquee.
        if (m_hoveredRectInView && m_hoveredRectInView->intersects(bounds())) {
            m_layers.marqueeOuter = {grown(*m_hoveredRectInView, 1), true};
            m_layers.marquee = {grown(*m_hoveredRectInView, 0.75), true};
            m_layers.hintBack.visible = false;
        } else {
            hideMarquee();
            setHint(m_showsHint && pointerInside);
        }
    }
    update();
}

// setHint() reuses the text and its layout for as long as they are cached, whatever the mode or
// width, so this must run before a hint for another mode can appear.
void SelectionOverlayView::clearHintText() { m_layers.hintText.reset(); }

// May be called from inside one of these callbacks, because send() runs a copy.
void SelectionOverlayView::clearCallbacks()
{
    onComplete = nullptr;
    onSelectionChanged = nullptr;
    onCursorStomp = nullptr;
    onPointerMoved = nullptr;
}

void SelectionOverlayView::hideMarquee()
{
    m_layers.marqueeOuter.visible = false;
    m_layers.marquee.visible = false;
}

void SelectionOverlayView::setHandles(const Rect& r)
{
    // Corners and edge midpoints; each handle is centred on its point, so half of its 6 points
    // lies outside the selection.
    const std::array<Point, 8> points{{{r.minX(), r.minY()},
                                       {r.midX(), r.minY()},
                                       {r.maxX(), r.minY()},
                                       {r.minX(), r.midY()},
                                       {r.maxX(), r.midY()},
                                       {r.minX(), r.maxY()},
                                       {r.midX(), r.maxY()},
                                       {r.maxX(), r.maxY()}}};
    for (size_t i = 0; i < points.size(); ++i) {
        m_layers.handles[i] = {Rect(points[i].x - kHandleSide / 2, points[i].y - kHandleSide / 2, kHandleSide,
                                    kHandleSide),
                               true};
    }
}

void SelectionOverlayView::setHint(bool visible)
{
    if (!visible) {
        m_layers.hintBack.visible = false;
        return;
    }
    if (m_layers.hintText) {
        m_layers.hintBack.visible = true;
        return;
    }
    const QString text = hintText(m_mode);
    const QFont font = hintFont();
    const double fontSize = font.pixelSize();
    const QSizeF size = pillSize(text, font, kHintPadding);
    m_layers.hintText = text;
    // Centred across the view, with its lower edge 40 points above the bottom.
    m_layers.hintBack = {Rect((width() - size.width()) * 0.5, kHintBottom, size.width(), size.height()), true};
    // Relative to the pill's bottom left corner. For a pill 28 high and a 12 pixel font, the frame
    // starts at 7 and is 14 high, leaving 7 above and below.
    m_layers.hintTextFrame = Rect(0, (size.height() - fontSize) * 0.5 - 1, size.width(), fontSize + 2);
}

// Asks the window server instead of waiting for an enter event, which need not come when the view
// appears under a resting pointer. Without a server or a location the pointer counts as outside.
void SelectionOverlayView::updatePointerInside()
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    const std::optional<Point> mouse = server ? server->pointerLocation() : std::nullopt;
    pointerInside = mouse && DisplayHelpers::mouseInRect(*mouse, Rect(m_origin, Platform::Size(width(), height())));
}

void SelectionOverlayView::applyModeCursor()
{
    const double ratio = devicePixelRatioF();
    // Mouse events call this constantly, so the cursor is set again only when the mode or the
    // pixel ratio has changed.
    if (m_cursorMode == m_mode && m_cursorRatio == ratio)
        return;
    m_cursorMode = m_mode;
    m_cursorRatio = ratio;
    setCursor(m_mode == Mode::window ? SelectionCursor::camera(ratio) : SelectionCursor::crosshair(ratio));
}

QRectF SelectionOverlayView::toWidget(const Rect& r) const
{
    // The top edge in widget terms is the rectangle's maxY: in a view 1000 high, a rectangle from
    // y 100 to 150 starts at 850.
    return {r.minX(), height() - r.maxY(), r.width(), r.height()};
}

Point SelectionOverlayView::globalPoint(QPointF p) const
{
    return {p.x() + m_origin.x, height() - p.y() + m_origin.y};
}

Point SelectionOverlayView::globalPoint(const QMouseEvent* event) const { return globalPoint(event->position()); }

void SelectionOverlayView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Nearly invisible, yet it keeps the pointer where translucency is possible.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode replaces the old pixels instead of blending over them, so earlier frames do not
    // build up. Layers are then painted from back to front.
    p.fillRect(rect(), withAlpha(Qt::white, 0.005));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_layers.snapshotVisible)
        p.drawImage(QRectF(rect()), m_snapshot);
    if (m_layers.marqueeOuter.visible)
        drawLayer(p, toWidget(m_layers.marqueeOuter.frame), Qt::transparent, withAlpha(Qt::black, 0.5), 1, 0);
    if (m_layers.marquee.visible)
        drawLayer(p, toWidget(m_layers.marquee.frame), marqueeFill(m_mode), marqueeBorder(m_mode), 1.5, 0);
    for (const Layer& handle : m_layers.handles) {
        if (handle.visible)
            drawLayer(p, toWidget(handle.frame), Qt::white, kAccent, 1, 1.5);
    }
    // Both are checked because clearHintText() drops the text but leaves the pill marked visible.
    if (m_layers.hintBack.visible && m_layers.hintText) {
        const QRectF back = toWidget(m_layers.hintBack.frame);
        drawLayer(p, back, withAlpha(Qt::black, 0.7), Qt::transparent, 0, 8);
        const Rect& t = m_layers.hintTextFrame;
        // The text frame counts from the pill's bottom, so it is flipped within the pill: 28 high
        // with a maxY of 21 puts the text 7 below the top.
        const QRectF text(back.x() + t.minX(), back.y() + back.height() - t.maxY(), t.width(), t.height());
        p.setFont(hintFont());
        p.setPen(Qt::white);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, *m_layers.hintText);
    }
}

// The pixel ratio and the pointer's position may have changed while the view was hidden.
void SelectionOverlayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyModeCursor();
    updatePointerInside();
    render();
}

void SelectionOverlayView::enterEvent(QEnterEvent*)
{
    if (!isVisible())
        return;
    applyModeCursor();
    if (m_mode == Mode::area) {
        pointerInside = true;
        render();
    } else {
        // In window mode the answer comes back through updateHoveredWindow(), which sets
        // pointerInside and the hovered window together.
        send(onPointerMoved);
    }
}

void SelectionOverlayView::leaveEvent(QEvent*)
{
    // A drag may leave the display and go on, so leaving then changes nothing.
    if (m_mode == Mode::area && !dragStartGlobal) {
        pointerInside = false;
        render();
    }
}

void SelectionOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isVisible())
        return;
    if (m_mode == Mode::area) {
        const Point p = globalPoint(event);
        dragStartGlobal = p;
        lastDragGlobal = p;
        // An empty selection clears any marquee left from before, until the first move gives a new
        // one.
        send(onSelectionChanged, std::optional<Rect>());
    } else {
        m_pressedInWindowMode = true;
    }
    send(onCursorStomp);
}

void SelectionOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        if (!isVisible())
            return;
        applyModeCursor();
        if (m_mode == Mode::window) {
            send(onPointerMoved);
        } else if (!pointerInside) {
            pointerInside = true;
            render();
        }
        return;
    }
    if (m_mode == Mode::window) {
        if (isVisible())
            applyModeCursor();
        // Hovering continues with the button held, so the window captured is the one hovered at
        // release, not at press.
        send(onPointerMoved);
        return;
    }
    // A reset while the button is held leaves no start point; the rest of that drag is ignored.
    if (!dragStartGlobal)
        return;
    if (isVisible())
        applyModeCursor();
    const Point p = globalPoint(event);
    // Shifting the start by the pointer's own step keeps the size. With start (100, 100), last
    // (300, 200) and pointer (310, 220), the start becomes (110, 120) and the selection stays 200
    // by 100.
    if (movingSelection && lastDragGlobal)
        dragStartGlobal = Point(dragStartGlobal->x + p.x - lastDragGlobal->x, dragStartGlobal->y + p.y - lastDragGlobal->y);
    // Updated on ordinary drag moves too, so that moving begins from the latest position without a
    // jump.
    lastDragGlobal = p;
    const Point a = *dragStartGlobal;
    // Minimum and absolute difference give a valid rectangle whichever way the drag runs.
    send(onSelectionChanged, std::optional<Rect>(Rect(std::min(p.x, a.x), std::min(p.y, a.y), std::abs(p.x - a.x),
                                                      std::abs(p.y - a.y))));
}

void SelectionOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mode == Mode::area) {
        if (!dragStartGlobal)
            return;
        // Cleared before the callback, which may end the session and reset this view.
        dragStartGlobal.reset();
        // Both sides must reach the minimum: a plain click or a 3 by 50 drag cancels the session.
        const bool usable = globalSelectionRect && globalSelectionRect->width() >= kMinimumCommitted
            && globalSelectionRect->height() >= kMinimumCommitted;
        send(onComplete, usable ? SelectionResult::area(*globalSelectionRect) : SelectionResult::cancelled());
        return;
    }
    // A release counts only if its press was also made in window mode and no reset came between.
    if (!m_pressedInWindowMode)
        return;
    m_pressedInWindowMode = false;
    // A click where no window is hovered cancels.
    send(onComplete, m_hoveredWindow ? SelectionResult::window(*m_hoveredWindow) : SelectionResult::cancelled());
}
