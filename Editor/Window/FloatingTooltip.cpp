/*
 * Shows one tooltip bubble for the controls of panels and leaves the timing to a tooltip
 * controller. Hover reports come through hover() or, for watched widgets, through an
 * application-wide event filter, and go to the controller as ids. When its shown id changes,
 * reevaluate() compares that id with the hovered control and either shows the bubble or schedules
 * its removal. m_hovered is what the pointer is on and m_shown what the bubble displays; they
 * differ while the bubble lingers after the pointer has left.
 */
#include "Editor/Window/FloatingTooltip.h"

#include "DesignSystem/FloatingPanel.h"
#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/EditorTooltipHost.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// The bubble's own window: a floating tooltip, never managed, never focused, never taking the
// pointer. Without a compositor it is cut to the bubble and has no shadow room.
class BubbleWindow : public FloatingPanel {
public:
    explicit BubbleWindow(Platform::WindowRoles& roles) : FloatingPanel(roles, Kind::tooltip)
    {
        setOpaqueFill(Qt::black);
        // A compositor that comes or goes changes margin(), so size, place and shape are worked
        // out again for the same label.
        connect(this, &FloatingPanel::compositorChanged, this, [this] { setLabel(m_label); });
    }

    int margin() const { return hasCompositor() ? FloatingTooltip::shadowMargin : 0; }
    QSizeF bubble() const { return m_bubble; }

    void setLabel(const QString& label)
    {
        m_label = label;
        m_bubble = EditorTooltipHost::bubbleSize(label, std::nullopt);
        setWindowTitle(label); // what the window is, for the desktop's tools
        // Taken before the resize, which keeps the top left corner and so moves the centre.
        const QPoint centre = geometry().center();
        // Rounded up so that a fractional bubble is not cut: 80.2 wide with a margin of 12 gives
        // 81 + 24 = 105.
        resize(int(std::ceil(m_bubble.width())) + 2 * margin(), int(std::ceil(m_bubble.height())) + 2 * margin());
        if (isVisible())
            move(centre - rect().center()); // a change of room keeps the bubble in its place
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        setDrawnShape(QRegion(shape.toFillPolygon().toPolygon()));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        FloatingPanel::paintEvent(event);
        QPainter p(this);
        EditorTooltipHost::paintBubble(p, QRectF(QPointF(margin(), margin()), m_bubble), m_label, std::nullopt);
    }

private:
    QString m_label;
    QSizeF m_bubble;
};

} // namespace

FloatingTooltip::FloatingTooltip(EditorTooltipController& controller, Platform::WindowRoles& roles,
                                 std::function<void(QWidget&)> registerWindow, QObject* parent)
    : QObject(parent), m_controller(controller), m_roles(roles), m_registerWindow(std::move(registerWindow))
{
    connect(&controller, &EditorTooltipController::shownIdChanged, this, &FloatingTooltip::reevaluate);
}

FloatingTooltip::~FloatingTooltip()
{
    if (m_clearWork)
        m_clearWork->cancel();
    // The controller has to outlive this object, as it is told here that the hovered control is
    // left.
    if (m_hovered)
        m_controller.leave(m_hovered->id);
    delete m_window.data(); // a top-level window of ours, owned by no widget
}

void FloatingTooltip::areaHoverChanged(bool inside)
{
    // Comes before the test for a repeat, so a second "left" still clears a control reported in
    // between.
    if (!inside)
        hover(std::nullopt);
    if (inside == m_insideArea)
        return;
    m_insideArea = inside;
    m_controller.barHoverChanged(inside);
}

void FloatingTooltip::hover(const std::optional<Tip>& tip)
{
    // The same control is not entered again at the controller; only a bubble that already shows it
    // is redrawn.
    if (tip && m_hovered && tip->id == m_hovered->id) {
        m_hovered = tip; // moved, or its text changed
        if (m_shown && m_shown->id == tip->id)
            showBubble(*tip);
        return;
    }
    if (m_hovered) {
        // Cleared before leave(): should the controller signal from within that call, reevaluate()
        // already finds no hovered control.
        const QUuid left = m_hovered->id;
        m_hovered.reset();
        m_controller.leave(left);
    }
    m_hovered = tip;
    if (tip)
        m_controller.enter(tip->id);
    // Asked directly as well, for the case that the controller's shown id did not change and no
    // signal came.
    reevaluate();
}

void FloatingTooltip::withdraw()
{
    hover(std::nullopt);
    // hover() may just have scheduled the delayed removal through reevaluate(), so the cancelling
    // has to follow it.
    if (m_clearWork)
        m_clearWork->cancel();
    m_clearWork.reset();
    hideBubble();
}

void FloatingTooltip::reevaluate()
{
    const std::optional<QUuid>& shown = m_controller.shownId();
    if (m_hovered && shown && *shown == m_hovered->id) {
        // A removal still pending from the previous control would otherwise hide the new bubble.
        if (m_clearWork)
            m_clearWork->cancel();
        m_clearWork.reset();
        showBubble(*m_hovered);
        return;
    }
    // With a removal pending already, another would overwrite the handle needed to cancel the
    // first.
    if (!m_shown || m_clearWork)
        return;
    // The bubble stays a moment: the next control's takes its place without a gap.
    QPointer<FloatingTooltip> self(this);
    m_clearWork = m_controller.scheduler().after(EditorTooltipHost::clearDelaySeconds, [self] {
        if (!self)
            return;
        self->m_clearWork.reset();
        self->hideBubble();
    });
}

void FloatingTooltip::showBubble(const Tip& tip)
{
    if (!m_window) {
        auto* window = new BubbleWindow(m_roles);
        m_window = window;
        if (m_registerWindow)
            m_registerWindow(*window);
    }
    // The cast holds because m_window is set nowhere but just above, to a BubbleWindow.
    auto* window = static_cast<BubbleWindow*>(m_window.data());
    window->setLabel(tip.label);
    // Below the control where the screen has room, else above it; kept inside the screen.
    const QScreen* screen = QGuiApplication::screenAt(tip.globalRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), tip.globalRect.bottomRight() + QPoint(400, 200));
    // placement() gets only the screen's size, so the screen's origin is taken off before and
    // added again after: on a screen starting at x 1920, a control at 2000 is placed as if at 80.
    const QPointF centre = EditorTooltipHost::placement(QRectF(tip.globalRect.translated(-area.topLeft())), window->bubble(),
                                                        QSizeF(area.size()))
        + QPointF(area.topLeft());
    // From the bubble's centre to the window's corner: centre 200,100 with a bubble of 80 by 24
    // and a margin of 12 gives 148,76.
    const QPointF corner = centre - QPointF(window->bubble().width() / 2, window->bubble().height() / 2)
        - QPointF(window->margin(), window->margin());
    window->move(corner.toPoint());
    window->show();
    window->raise();
    m_shown = tip;
}

void FloatingTooltip::hideBubble()
{
    m_shown.reset();
    if (m_window)
        m_window->hide();
}

std::optional<QString> FloatingTooltip::shownLabel() const
{
    if (!m_shown || !m_window || !m_window->isVisible())
        return std::nullopt;
    return m_shown->label;
}

QWidget* FloatingTooltip::bubbleWindow() const { return m_window; }

void FloatingTooltip::watch(QWidget& root)
{
    // A filter on the application also sees widgets added under a root later; one serves all the
    // roots.
    if (m_roots.isEmpty())
        qApp->installEventFilter(this);
    m_roots.append(&root);
}

QWidget* FloatingTooltip::watchedRootOf(const QWidget* widget) const
{
    for (const QPointer<QWidget>& root : m_roots) {
        // A root destroyed since then has become a null pointer and is passed over.
        if (root && (root == widget || root->isAncestorOf(widget)))
            return root;
    }
    return nullptr;
}

QWidget* FloatingTooltip::controlOf(const QUuid& id) const
{
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (it.value() == id)
            return static_cast<QWidget*>(it.key());
    }
    return nullptr;
}

QUuid FloatingTooltip::idOf(QWidget* control)
{
    auto it = m_ids.find(control);
    if (it != m_ids.end())
        return *it;
    const QUuid id = QUuid::createUuid();
    m_ids.insert(control, id);
    // When this signal arrives the widget part is already destroyed, so the pointer serves only as
    // a key. Taking the key out keeps a new widget at the same address from inheriting the id.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        const QUuid id = m_ids.take(gone);
        if (m_hovered && m_hovered->id == id)
            hover(std::nullopt); // a control removed under the pointer takes its tooltip along
    });
    return id;
}

bool FloatingTooltip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees the whole application's events, so the rest are let through before any
    // search for a root.
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::Hide && type != QEvent::ToolTip
        && type != QEvent::Move)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* root = watchedRootOf(w);
    if (!root)
        return false;
    const bool isHovered = m_hovered && m_ids.contains(w) && m_ids.value(w) == m_hovered->id;
    switch (type) {
    case QEvent::Enter:
        if (w == root)
            areaHoverChanged(true);
        else if (!w->toolTip().isEmpty())
            hover(Tip{idOf(w), w->toolTip(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size())});
        break;
    case QEvent::Leave:
        if (w == root)
            areaHoverChanged(false);
        else if (isHovered)
            hover(std::nullopt);
        break;
    case QEvent::Hide:
    case QEvent::Move:
        // The control hides or moves away, or its panel leaves: its bubble would point at
        // nothing.
        if (isHovered || (m_shown && (w == root || w == controlOf(m_shown->id) || w->isAncestorOf(controlOf(m_shown->id)))))
            withdraw();
        // A hidden panel counts as left; if a Leave arrives too, areaHoverChanged() does not
        // report it twice.
        if (type == QEvent::Hide && w == root)
            areaHoverChanged(false);
        break;
    // Returning true ends the event here, so the widget does not bring up its standard tooltip.
    case QEvent::ToolTip:
        // Drawn here instead.
        return w != root && !w->toolTip().isEmpty();
    default:
        break;
    }
    return false;
}
