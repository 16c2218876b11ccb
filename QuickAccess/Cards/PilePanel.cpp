/*
 * Turns a pile's global rectangles into a placed and shaped window, and animates what is inside
 * it. A new frame goes through applyGeometry, which sets the window and has layoutContent fit the
 * columns and the bar into it; the shapes are kept in window coordinates and handed on by
 * applyShapes. Conversions use the stored frame and screen space, so setFrame has to come before
 * setShape and toLocal. Two animations run independently: m_entrance moves the columns within the
 * content, while m_contentMotion shifts and fades the content as a whole.
 */
#include "QuickAccess/Cards/PilePanel.h"

#include "DesignSystem/SpringMotion.h"
#include "Platform/WindowRoles.h"
#include "QuickAccess/Cards/CardViewContext.h"
#include "QuickAccess/Cards/CloseAllBarView.h"
#include "QuickAccess/Cards/EdgeScrollView.h"
#include "QuickAccess/Cards/PreviewCardView.h"
#include "QuickAccess/Cards/QuickAccessPile.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The entrance's spring.
constexpr Theme::SpringMotion entranceSpring{1, 305, 30.7};
// Seconds the arriving card takes to become opaque, counted from the start of the entrance.
constexpr double fadeIn = 0.14;

QRect rounded(const QRectF& r)
{
    // The edges are rounded, not the size, so rectangles that share an edge still meet. QRect's
    // second corner is inclusive, hence the minus one: 10.4 to 20.6 becomes pixels 10 to 20, a
    // width of 11.
    const QPoint topLeft(qRound(r.left()), qRound(r.top()));
    return QRect(topLeft, QPoint(qRound(r.right()), qRound(r.bottom())) - QPoint(1, 1));
}

} // namespace

PilePanel::PilePanel(Platform::WindowRoles& roles, QuickAccessPile& pile, const CardViewContext& context)
    : FloatingPanel(roles, Kind::notice),
      m_pile(pile),
      m_context(std::make_unique<CardViewContext>(context)),
      m_content(new EdgeScrollView(true, context.position, this)),
      m_contentMotion(new QVariantAnimation(this)),
      m_column(nullptr),
      m_bar(nullptr),
      m_entrance(new QVariantAnimation(this))
{
    // What the card shape leaves at its rounded corners without a compositor is the face's
    // dark fill, the panel's own.
    m_context->compositor = hasCompositor();
    // The views are built from the panel's own copy of the context, so its compositor flag is set
    // before they are made.
    m_column = new QuickAccessColumnView(pile, *m_context, m_content);
    m_bar = new CloseAllBarView(pile, *m_context, m_content);
    connect(m_column, &QuickAccessColumnView::leavingChanged, this, [this](bool leaving) {
        m_reachesEdge = leaving;
        applyGeometry();
    });
    connect(this, &FloatingPanel::compositorChanged, this, [this](bool present) {
        m_context->compositor = present;
        if (!present)
            resetContent(); // nothing can be translucent
        m_content->update();
    });
    // A provisional size: until setFrame is called, layoutContent lays the bar out by the panel's
    // own size.
    resize(200, 142);
    layoutContent();
    applyShapes();
}

PilePanel::~PilePanel() = default;

void PilePanel::setFrame(const Platform::Rect& frame, const Platform::ScreenSpace& space, double barHeight)
{
    m_frame = frame;
    m_hasFrame = true;
    m_space = space;
    m_barHeight = barHeight;
    applyGeometry();
}

void PilePanel::applyGeometry()
{
    // Reached before the first setFrame when a card starts leaving early; there is nothing to
    // place yet.
    if (!m_hasFrame)
        return;
    QRect window = rounded(m_space.toRoot(m_frame));
    m_frameSize = window.size();
    QPoint offset;
    std::optional<QRect> display = m_displayFrame;
    if (const QScreen* screen = display ? nullptr : QGuiApplication::screenAt(window.center()))
        display = screen->geometry();
    if (m_reachesEdge && display && isLeft(m_context->corner())) {
        // With the frame at x 20 on a display starting at 0, the offset is 20 and the window grows
        // leftwards to 0. The cards keep their place on screen because layoutContent passes the
        // offset on as the column's origin.
        offset.setX(std::max(0, window.left() - display->left()));
        window.setLeft(window.left() - offset.x());
    } else if (m_reachesEdge && display) {
        // Growing to the right leaves the window's top left where it was, so no offset is needed.
        window.setRight(std::max(window.right(), display->right()));
    }
    const QPoint moved = offset - m_edgeOffset;
    m_edgeOffset = offset;
    setGeometry(window);
    layoutContent();
    // Both shapes count from the window's top left. When that corner moves by the edge offset they
    // are shifted the opposite way on screen, which keeps them on the cards without a new
    // setShape.
    if (!moved.isNull()) {
        m_drawnShape.translate(moved);
        m_inputShape.translate(moved);
        applyShapes();
    }
}

void PilePanel::layoutContent()
{
    // The current content offset is applied again, so a layout in the middle of moveContent does
    // not make the content jump back.
    m_content->setGeometry(rect().translated(0, int(std::lround(m_contentOffset))));
    for (QuickAccessColumnView* column : {m_column, m_arriving}) {
        if (!column)
            continue;
        column->setGeometry(rect());
        column->setOrigin(m_edgeOffset);
        column->relayout();
    }
    const QSize frame = m_hasFrame ? m_frameSize : size();
    const int bar = int(std::lround(m_barHeight));
    // The bar spans the frame, not the window, which may be stretched to the screen edge. It is
    // raised so that it stays above the columns.
    m_bar->setGeometry(m_edgeOffset.x(), height() - bar, frame.width(), bar);
    m_bar->raise();
}

QRectF PilePanel::toLocal(const Platform::Rect& global) const
{
    // The window's top left: the frame's corner, less the stretch towards the left edge.
    const QPointF origin = m_space.toRoot(m_frame).topLeft() - QPointF(m_edgeOffset);
    return m_space.toRoot(global).translated(-origin);
}

void PilePanel::animateAlpha(double to, double seconds)
{
    FloatingPanel::animateAlpha(to, int(std::lround(seconds * 1000)), QEasingCurve::OutCubic);
}

QRegion PilePanel::localRegion(const std::vector<Platform::Rect>& rects, double radius) const
{
    QRegion region;
    for (const Platform::Rect& r : rects) {
        const QRectF local = toLocal(r);
        if (radius <= 0) {
            region += rounded(local);
            continue;
        }
        QPainterPath path;
        // Limited to half the shorter side, where the ends become semicircles; a radius of 0 or
        // less takes the plain rectangle above.
        const double corner = std::min(radius, std::min(local.width(), local.height()) / 2);
        path.addRoundedRect(local, corner, corner);
        region += QRegion(path.toFillPolygon().toPolygon());
    }
    return region;
}

void PilePanel::setShape(const std::vector<Platform::Rect>& cards, const std::optional<Platform::Rect>& pill,
                         const std::vector<Platform::Rect>& solid)
{
    m_drawnShape = localRegion(cards, PreviewCardView::cornerRadius);
    // Half the height as radius gives the pill its round ends.
    if (pill)
        m_drawnShape += localRegion({*pill}, pill->height() / 2);
    m_inputShape = localRegion(solid, 0);
    applyShapes();
}

void PilePanel::applyShapes()
{
    setDrawnShape(m_drawnShape);
    setInputShape(m_inputShape);
}

QuickAccessColumnView& PilePanel::beginArriving()
{
    // An arrival still under way is ended first, so at most one arriving view exists.
    endArriving();
    m_arriving = new QuickAccessColumnView(m_pile, *m_context, m_content);
    m_arriving->setGeometry(rect());
    m_arriving->setOrigin(m_edgeOffset);
    m_arriving->relayout();
    m_arriving->show();
    m_arriving->raise();
    m_bar->raise();
    return *m_arriving;
}

void PilePanel::endArriving()
{
    m_entrance->stop();
    // Stopping the animation leaves the column at its last step, so it is put back to rest
    // explicitly.
    m_column->setMotion(QPointF(), 1, 1);
    if (!m_arriving)
        return;
    m_arriving->hide();
    m_arriving->deleteLater(); // it may be the widget under a pointer event now
    m_arriving = nullptr;
}

void PilePanel::playEntrance(double push, double slide, double seconds)
{
    m_entrance->stop();
    // Drops the step of the previous run, which would otherwise move the columns along with the
    // new one.
    m_entrance->disconnect(this);
    m_entrance->setDuration(int(std::lround(seconds * 1000)));
    m_entrance->setStartValue(0.0);
    // The value runs from 0 to `seconds` in that same time, so each step receives the elapsed
    // seconds. When the run ends the arriving view stays until endArriving.
    m_entrance->setEndValue(seconds);
    const auto step = [this, push, slide](double t) {
        const double d = entranceSpring.displacement(t);
        m_column->setMotion(QPointF(0, push * d), 1, 1);
        if (m_arriving) {
            // Eases out: halfway through the fade, at 0.07 s, the opacity is already 1 - 0.5 * 0.5
            // = 0.75.
            const double opacity = 1 - std::pow(1 - std::min(1.0, t / fadeIn), 2);
            m_arriving->setMotion(QPointF(slide * d, 0), 1 - 0.08 * d, opacity);
        }
    };
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [step](const QVariant& v) { step(v.toDouble()); });
    step(0); // the first frame before the panel shows
    m_entrance->start();
}

double PilePanel::entranceDuration()
{
    static const double seconds = entranceSpring.settleDuration();
    return seconds;
}

void PilePanel::moveContent(double fromDy, double toDy, double fromOpacity, double toOpacity, double seconds,
                            const QEasingCurve& curve)
{
    m_contentMotion->stop();
    m_contentMotion->disconnect(this);
    if (!hasCompositor())
        fromOpacity = toOpacity = 1; // nothing can be translucent
    const auto step = [this, fromDy, toDy, fromOpacity, toOpacity, curve](double progress) {
        // The curve is applied here, on top of a linear 0 to 1 run. At k 0.5 a move from 0 to 40
        // stands at 20.
        const double k = curve.valueForProgress(progress);
        applyContentMotion(fromDy + (toDy - fromDy) * k, fromOpacity + (toOpacity - fromOpacity) * k);
    };
    if (seconds <= 0) {
        // No time to animate: the end state is applied at once and no animation starts.
        step(1);
        return;
    }
    m_contentMotion->setDuration(int(std::lround(seconds * 1000)));
    m_contentMotion->setStartValue(0.0);
    m_contentMotion->setEndValue(1.0);
    connect(m_contentMotion, &QVariantAnimation::valueChanged, this, [step](const QVariant& v) { step(v.toDouble()); });
    step(0);
    m_contentMotion->start();
}

void PilePanel::resetContent()
{
    m_contentMotion->stop();
    applyContentMotion(0, 1);
}

void PilePanel::applyContentMotion(double offset, double opacity)
{
    // Kept for layoutContent, which places the content anew at this offset.
    m_contentOffset = offset;
    m_contentOpacity = opacity;
    m_content->move(0, int(std::lround(offset)));
    // The effect exists only while the content is translucent; at full opacity it is removed and
    // the content paints directly.
    if (opacity < 1) {
        if (!m_contentFade) {
            m_contentFade = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_contentFade); // the content owns it
        }
        m_contentFade->setOpacity(opacity);
    } else if (m_contentFade) {
        m_content->setGraphicsEffect(nullptr); // deletes it
        m_contentFade = nullptr;
    }
}
