/*
 * Draws the tab and turns pointer events into a hover state and a click. The tween m_hover gives
 * the growth as a function of time, and tabRect() reads it afresh on each call, so painting and
 * hit testing both follow the growing tab. A timer repaints while the tween runs and stops itself
 * afterwards. A click needs a left press and a left release, both inside the tab's shape.
 */
#include "QuickAccess/Cards/RestorePillView.h"

#include "DesignSystem/Glyphs.h"
#include "QuickAccess/Cards/CardMaterial.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/TabOutline.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double quick = 0.16;

} // namespace

RestorePillView::RestorePillView(bool pointsUp, bool compositor, std::function<void()> onRestore, QWidget* parent)
    : QWidget(parent), m_pointsUp(pointsUp), m_compositor(compositor), m_onRestore(std::move(onRestore))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and hovering could not follow
    // the tab's outline.
    setMouseTracking(true);
    setToolTip(QStringLiteral("Show previews")); // drawn by the panel's tooltips, which watch it
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // The repaint is requested before the timer may stop, so the tween's final value still
        // gets drawn.
        update();
        if (!m_hover.isRunning(now()))
            m_ticker.stop();
    });
}

// Seconds, the one time base for starting the tween, reading it and asking whether it runs.
double RestorePillView::now() const { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Pointing up in a 112 × 44 view with the hover halfway, the height is 28 + 4 * 0.5 = 30 and the
// tab starts at x 8, y 14. QWidget::width() is qualified because the constant `width` hides it.
QRectF RestorePillView::tabRect() const
{
    const double h = baseHeight + hoverGrowth * m_hover.value(now());
    // Always touching the screen-edge side; the growth goes away from it.
    const double x = (QWidget::width() - width) / 2;
    const double y = m_pointsUp ? height() - h : 0;
    return {x, y, width, h};
}

QPainterPath RestorePillView::tabShape() const { return TabOutline::shape(tabRect(), m_pointsUp, radius); }

void RestorePillView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tab = tabRect();
    const QPainterPath shape = tabShape();
    if (m_compositor) // the shadow falls into the screen, where a window can show it
        CardShadow::draw(p, tab.translated(0, m_pointsUp ? -2 : 2), radius, CardShadow::black(0.28, 6, 0, 0));
    p.fillPath(shape, CardMaterial::overDesktop(m_compositor));
    p.fillPath(shape, QColor(0, 0, 0, 56));
    const double h = m_hover.value(now());
    // The edge brightens with the hover: alpha 40 at rest, 86 when fully hovered.
    QPen edge(QColor(255, 255, 255, int(255 * (0.16 + 0.18 * h))), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edge.setMiterLimit(10);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    // The open path is stroked, not the filled shape, whose closed contour would add a line along
    // the screen edge.
    p.drawPath(TabOutline::path(tab, m_pointsUp, radius));
    Glyphs::draw(p, m_pointsUp ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), tab.center(), 14,
                 QFont::Bold, QColor(255, 255, 255, 235));
}

void RestorePillView::setHovering(bool hovering)
{
    // Pointer moves call this constantly; without the early return each would restart the tween.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Hover highlights animate even where motion is reduced.
    m_hover.setTarget(hovering ? 1 : 0, now(), quick);
    m_ticker.start();
    update();
}

// Entering the view is not yet entering the tab, which covers only part of it.
void RestorePillView::enterEvent(QEnterEvent* event) { setHovering(tabShape().contains(event->position())); }

void RestorePillView::leaveEvent(QEvent*) { setHovering(false); }

void RestorePillView::mouseMoveEvent(QMouseEvent* event) { setHovering(tabShape().contains(event->position())); }

void RestorePillView::mousePressEvent(QMouseEvent* event)
{
    // Assigned on every press, so pressing another button during a left press cancels the click.
    m_pressed = event->button() == Qt::LeftButton && tabShape().contains(event->position());
}

void RestorePillView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the callback runs, and nothing here is touched after it. A release outside
    // the tab also ends the press.
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && event->button() == Qt::LeftButton && tabShape().contains(event->position()) && m_onRestore)
        m_onRestore();
}

