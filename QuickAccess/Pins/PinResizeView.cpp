/*
 * Turns pointer events on a pin into title-bar actions, window moves and resizes that keep the
 * image's proportions. A left press is tested against the buttons, then against the resize zones,
 * and starts a move when it hits neither. The press records the window position, the pin's frame
 * and the pointer's global position; later motion is computed from those starting values rather
 * than step by step, so rounding does not add up over a drag. The release clears both drag states,
 * and motion goes back to updating hover and cursor.
 */
#include "QuickAccess/Pins/PinResizeView.h"

#include "QuickAccess/Pins/PinHoverModel.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// Both ends count, so y = 34 still belongs to the title bar.
bool inTitleBar(QPointF p) { return p.y() >= 0 && p.y() <= PinResizeView::chromeHeight; }

} // namespace

PinResizeView::PinResizeView(double imageAspect, double minImageWidth, PinHoverModel& hover, Actions actions, QWidget* parent)
    : QWidget(parent), m_aspect(imageAspect), m_minImageWidth(minImageWidth), m_hover(hover), m_actions(std::move(actions))
{
    // Without tracking, Qt sends move events only while a button is held, and hover and cursor
    // would not follow a free pointer.
    setMouseTracking(true);
}

// The order of the tests decides the overlaps. Corners come first because their 18-point squares
// cover the ends of the edge bands: on a 300 x 200 pin, (5, 15) is tl although it also lies within
// the left band. At (100, 8) no test matches, since the top band is only 4 points deep.
PinResizeView::Zone PinResizeView::zone(QPointF p, QSizeF size)
{
    const double x = p.x(), y = p.y(), w = size.width(), h = size.height();
    if (x <= corner && y <= corner)
        return Zone::tl;
    if (x >= w - corner && y <= corner)
        return Zone::tr;
    if (x <= corner && y >= h - corner)
        return Zone::bl;
    if (x >= w - corner && y >= h - corner)
        return Zone::br;
    if (x <= edge)
        return Zone::left;
    if (x >= w - edge)
        return Zone::right;
    if (y >= h - edge)
        return Zone::bottom;
    if (y <= topEdge)
        return Zone::top;
    return Zone::none;
}

PinResizeView::Button PinResizeView::button(QPointF p, QSizeF size)
{
    if (!inTitleBar(p))
        return Button::none;
    const double x = p.x(), w = size.width();
    if (x >= 8 && x <= 32)
        return Button::close;
    if (x >= w - 70 && x <= w - 38)
        return Button::minimize;
    if (x >= w - 40 && x <= w - 8)
        return Button::edit;
    return Button::none;
}

// Works on the image size and adds the title bar back at the end, because only the image keeps the
// aspect. With a = 2 and a 200 x 134 start (image 200 x 100), dragging right by 40 gives an image
// of 240 x 120 and a frame of 240 x 154.
QRectF PinResizeView::resized(Zone zone, const QRectF& start, QPointF delta, double a, double m)
{
    const double dx = delta.x(), dy = delta.y(); // dy grows downwards
    const double w0 = start.width(), h0 = start.height(), c = chromeHeight;
    double w = w0, ih = h0 - c;
    // For example, with a = 2 and a 200 x 134 start, dragging br by (10, 20) asks for a width of
    // 210 from x and (154 - 34) * 2 = 240 from y, so the image becomes 240 x 120.
    const auto fromCorner = [&](double cw, double ch) {
        // The axis that asks for the larger image wins.
        w = std::max(cw, (ch - c) * a);
        ih = w / a;
    };
    switch (zone) {
    case Zone::top: ih = h0 - dy - c, w = ih * a; break;
    case Zone::bottom: ih = h0 + dy - c, w = ih * a; break;
    case Zone::right: w = w0 + dx, ih = w / a; break;
    case Zone::left: w = w0 - dx, ih = w / a; break;
    case Zone::tr: fromCorner(w0 + dx, h0 - dy); break;
    case Zone::tl: fromCorner(w0 - dx, h0 - dy); break;
    case Zone::br: fromCorner(w0 + dx, h0 + dy); break;
    case Zone::bl: fromCorner(w0 - dx, h0 + dy); break;
    case Zone::none: return start;
    }
    // The minimum must be applied before the position is worked out, or the edge that should stay
    // still would drift once the size stops shrinking.
    if (w < m) {
        w = m;
        ih = m / a;
    }
    // The edge opposite the dragged one stays fixed. A side drag changes the height too, and there
    // the bottom stays, so a pin widened from the right grows upwards.
    const bool rightStays = zone == Zone::left || zone == Zone::tl || zone == Zone::bl;
    const bool topStays = zone == Zone::bottom || zone == Zone::bl || zone == Zone::br;
    const double x = rightStays ? start.right() - w : start.x();
    const double y = topStays ? start.y() : start.bottom() - (ih + c);
    return QRectF(x, y, w, ih + c);
}

Qt::CursorShape PinResizeView::cursor(Zone zone)
{
    switch (zone) {
    case Zone::top:
    case Zone::bottom: return Qt::SizeVerCursor;
    case Zone::left:
    case Zone::right: return Qt::SizeHorCursor;
    case Zone::tl:
    case Zone::br: return Qt::SizeFDiagCursor;
    case Zone::tr:
    case Zone::bl: return Qt::SizeBDiagCursor;
    case Zone::none: break;
    }
    return Qt::ArrowCursor;
}

void PinResizeView::updateHover(QPointF p)
{
    const QSizeF s = size();
    const bool title = inTitleBar(p);
    const double x = p.x(), w = s.width();
    const bool close = title && x >= 8 && x <= 32;
    const bool minimize = title && x >= w - 70 && x <= w - 38;
    const bool edit = title && x >= w - 40 && x <= w - 8;
    m_hover.set(close, minimize, edit);
    // Buttons win over zones here as they do on a press: (10, 10) lies in both the close button
    // and the tl corner, and gets the arrow.
    setCursor(close || minimize || edit ? Qt::ArrowCursor : cursor(zone(p, s)));
}

void PinResizeView::enterEvent(QEnterEvent* event)
{
    if (m_dragZone == Zone::none)
        updateHover(event->position());
}

void PinResizeView::leaveEvent(QEvent*)
{
    m_hover.set(false, false, false);
    // A running resize keeps its cursor even when the pointer leaves the view.
    if (m_dragZone == Zone::none)
        setCursor(Qt::ArrowCursor);
}

void PinResizeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    // Buttons act on the press, before the resize zones they overlap.
    switch (button(p, size())) {
    case Button::close:
        if (m_actions.onClose)
            m_actions.onClose();
        return;
    case Button::minimize:
        if (m_actions.onMinimize)
            m_actions.onMinimize();
        return;
    case Button::edit:
        if (m_actions.onEdit)
            m_actions.onEdit();
        return;
    case Button::none: break;
    }
    QWidget* top = window();
    const Zone z = zone(p, size());
    // The window may keep room around the pin (for its shadow): the pin is what is resized.
    const QPoint at = mapTo(top, QPoint(0, 0));
    // With a 320 x 220 window and this view at (10, 10) sized 300 x 200, the margin is 10 on each
    // side.
    m_room = QMargins(at.x(), at.y(), top->width() - at.x() - width(), top->height() - at.y() - height());
    // Where the window is, read off the press itself: for a window that has just opened, the
    // window manager's placement may not have reached Qt yet, and a move from Qt's idea of it
    // (or the window manager's own drag, which Qt starts from it) flies off.
    m_startWindow = (event->globalPosition() - QPointF(at) - p).toPoint();
    // Needs m_startWindow and m_room from the lines above. The result is the pin alone in global
    // coordinates, which is what resized() expects.
    m_startFrame = QRectF(QRect(m_startWindow, top->size()).marginsRemoved(m_room));
    m_startMouse = event->globalPosition();
    if (z == Zone::none) {
        // Moved by hand: the window follows every motion of the pointer.
        m_moving = true;
        return;
    }
    m_dragZone = z;
    setCursor(cursor(z));
}

void PinResizeView::mouseMoveEvent(QMouseEvent* event)
{
    // Global positions are needed because the window itself moves during a drag, which shifts the
    // widget's own coordinates under the pointer.
    const QPointF delta = event->globalPosition() - m_startMouse;
    if (m_moving) {
        window()->move(m_startWindow + delta.toPoint());
        return;
    }
    if (m_dragZone == Zone::none) {
        updateHover(event->position());
        return;
    }
    setCursor(cursor(m_dragZone));
    // The margins taken off at the press are put back, since the geometry set here is the whole
    // window's and not the pin's.
    window()->setGeometry(resized(m_dragZone, m_startFrame, delta, m_aspect, m_minImageWidth).toRect().marginsAdded(m_room));
}

void PinResizeView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragZone = Zone::none;
    m_moving = false;
}
