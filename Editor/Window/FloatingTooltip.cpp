#include "Editor/Window/FloatingTooltip.h"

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

// The bubble's own window: a tooltip window (never managed, never focused) that lets the
// pointer through. Without a compositor it is cut to the bubble and has no shadow.
class BubbleWindow : public QWidget {
public:
    explicit BubbleWindow(bool compositor)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          m_compositor(compositor)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
        if (compositor)
            setAttribute(Qt::WA_TranslucentBackground);
    }

    int margin() const { return m_compositor ? FloatingTooltip::shadowMargin : 0; }
    QSizeF bubble() const { return m_bubble; }

    void setLabel(const QString& label)
    {
        m_label = label;
        m_bubble = EditorTooltipHost::bubbleSize(label, std::nullopt);
        setWindowTitle(label); // what the window is, for the desktop's tools
        resize(int(std::ceil(m_bubble.width())) + 2 * margin(), int(std::ceil(m_bubble.height())) + 2 * margin());
        if (!m_compositor) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 7, 7);
            setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_compositor)
            p.fillRect(rect(), Qt::black);
        EditorTooltipHost::paintBubble(p, QRectF(QPointF(margin(), margin()), m_bubble), m_label, std::nullopt);
    }

private:
    bool m_compositor;
    QString m_label;
    QSizeF m_bubble;
};

} // namespace

FloatingTooltip::FloatingTooltip(EditorTooltipController& controller, bool compositor,
                                 std::function<void(QWidget&)> registerWindow, QObject* parent)
    : QObject(parent), m_controller(controller), m_compositor(compositor), m_registerWindow(std::move(registerWindow))
{
    connect(&controller, &EditorTooltipController::shownIdChanged, this, &FloatingTooltip::reevaluate);
}

FloatingTooltip::~FloatingTooltip()
{
    if (m_clearWork)
        m_clearWork->cancel();
    if (m_hovered)
        m_controller.leave(m_hovered->id);
    delete m_window.data(); // a top-level window of ours, owned by no widget
}

void FloatingTooltip::areaHoverChanged(bool inside)
{
    if (!inside)
        hover(std::nullopt);
    if (inside == m_insideArea)
        return;
    m_insideArea = inside;
    m_controller.barHoverChanged(inside);
}

void FloatingTooltip::hover(const std::optional<Tip>& tip)
{
    if (tip && m_hovered && tip->id == m_hovered->id) {
        m_hovered = tip; // moved, or its text changed
        if (m_shown && m_shown->id == tip->id)
            showBubble(*tip);
        return;
    }
    if (m_hovered) {
        const QUuid left = m_hovered->id;
        m_hovered.reset();
        m_controller.leave(left);
    }
    m_hovered = tip;
    if (tip)
        m_controller.enter(tip->id);
    reevaluate();
}

void FloatingTooltip::reevaluate()
{
    const std::optional<QUuid>& shown = m_controller.shownId();
    if (m_hovered && shown && *shown == m_hovered->id) {
        if (m_clearWork)
            m_clearWork->cancel();
        m_clearWork.reset();
        showBubble(*m_hovered);
        return;
    }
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
        auto* window = new BubbleWindow(m_compositor);
        m_window = window;
        if (m_registerWindow)
            m_registerWindow(*window);
    }
    auto* window = static_cast<BubbleWindow*>(m_window.data());
    window->setLabel(tip.label);
    // Below the control where the screen has room, else above it; kept inside the screen.
    const QScreen* screen = QGuiApplication::screenAt(tip.globalRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), tip.globalRect.bottomRight() + QPoint(400, 200));
    const QPointF centre = EditorTooltipHost::placement(QRectF(tip.globalRect.translated(-area.topLeft())), window->bubble(),
                                                        QSizeF(area.size()))
        + QPointF(area.topLeft());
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
    if (m_roots.isEmpty())
        qApp->installEventFilter(this);
    m_roots.append(&root);
}

QWidget* FloatingTooltip::watchedRootOf(const QWidget* widget) const
{
    for (const QPointer<QWidget>& root : m_roots) {
        if (root && (root == widget || root->isAncestorOf(widget)))
            return root;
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
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::Hide && type != QEvent::ToolTip)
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
    case QEvent::Hide:
        if (w == root)
            areaHoverChanged(false);
        else if (isHovered)
            hover(std::nullopt);
        break;
    case QEvent::ToolTip:
        // Drawn here instead.
        return w != root && !w->toolTip().isEmpty();
    default:
        break;
    }
    return false;
}
