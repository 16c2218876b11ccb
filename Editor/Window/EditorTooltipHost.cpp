/*
 * Draws the tooltip bubble on a transparent layer over the parent widget and reports pointer
 * movement to the shared controller. An application-wide event filter turns enter, leave and hide
 * events of the parent's descendants into controller calls, and the controller's signal comes back
 * through reevaluate. That compares the wanted tooltip with the last one and passes changes to
 * commit, which shows a bubble at once but delays its removal. The value held is what should be
 * visible, while the value drawn outlives it until the fade-out ends.
 */
#include "Editor/Window/EditorTooltipHost.h"

#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"
#include "Editor/Window/EditorTooltipController.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

const char* const shortcutProperty = "morvexShortcut";
constexpr double gap = 7;       // between the control and the bubble
constexpr double edgeMargin = 6; // the bubble keeps this far inside the host

QFont labelFont()
{
    QFont font(Theme::Typography::standardFamily());
    font.setPixelSize(12); // 11.5 points, to the pixel
    font.setWeight(QFont::Medium);
    return font;
}

QFont chipFont()
{
    QFont font(Theme::Typography::roundedFamily());
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A rounded shape filled, with a hairline border drawn just inside its edge.
void fillWithHairline(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border)
{
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    p.fillPath(body, fill);
    QPainterPath edge;
    // A pen is centred on its path, so insetting a 0.5 wide line by 0.25 keeps it wholly inside
    // the shape.
    edge.addRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
    p.strokePath(edge, QPen(border, 0.5));
}

bool hasChip(const std::optional<QString>& shortcut) { return shortcut && !shortcut->isEmpty(); }

QSizeF chipSize(const QString& text)
{
    // The extra 10 and 2 are room around the text, shared evenly between opposite sides because
    // the text is drawn centred.
    const QFontMetricsF m(chipFont());
    return {m.horizontalAdvance(text) + 10, m.height() + 2};
}

} // namespace

EditorTooltipHost::EditorTooltipHost(EditorTooltipController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_fade(new QVariantAnimation(this))
{
    // Without this the layer, lying on top of the controls, would take their mouse events and they
    // would get no hover or clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Theme::Motion::quick().applyTo(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
    // A fade-in finishes here too, hence both tests. The content is dropped only after a completed
    // fade-out, since painting needs it until then.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_held && m_opacity <= 0) {
            m_drawn.reset();
            m_bubble = {};
        }
    });
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Enter and leave events go to the controls themselves, so a filter on the parent alone would
    // miss them.
    qApp->installEventFilter(this);
    connect(&controller, &EditorTooltipController::shownIdChanged, this, &EditorTooltipHost::reevaluate);
    Platform::NotificationCenter::shared().observe(Platform::Notifications::editorDismissTooltips, this,
                                                   [this](const QVariant&) { m_controller.dismiss(); });
    // Commits directly, because reevaluate does nothing when the value equals the last one.
    m_lastCurrent = current();
    commit(m_lastCurrent);
    raise();
}

EditorTooltipHost::~EditorTooltipHost()
{
    if (m_clearWork)
        m_clearWork->cancel();
    // Controls under the pointer leave with the host, so no tooltip is left behind.
    for (const QUuid& id : std::as_const(m_hovered))
        m_controller.leave(id);
}

void EditorTooltipHost::addBar(QWidget* bar) { m_bars.append(bar); }

// Gives each control one id on first use and keeps it until the control is destroyed. The maps run
// both ways: events look up the id by control, and current() looks up the control by id.
QUuid EditorTooltipHost::idOf(QWidget* control)
{
    auto it = m_ids.find(control);
    if (it != m_ids.end())
        return *it;
    const QUuid id = QUuid::createUuid();
    m_ids.insert(control, id);
    m_controls.insert(id, control);
    // A control removed under the pointer takes its tooltip with it.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        // The object is already being destroyed, so its address serves only as a key and it is not
        // used as a widget.
        const QUuid id = m_ids.take(gone);
        m_controls.remove(id);
        if (m_hovered.remove(id))
            m_controller.leave(id);
        reevaluate();
    });
    return id;
}

void EditorTooltipHost::track(QWidget* control, bool hovered)
{
    const QUuid id = idOf(control);
    if (hovered) {
        m_hovered.insert(id);
        // Leave is sent only for a control recorded as hovered, so a hide that follows a leave
        // does not report it twice.
        m_controller.enter(id);
    } else if (m_hovered.remove(id)) {
        m_controller.leave(id);
    }
    reevaluate();
}

bool EditorTooltipHost::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* content = parentWidget();
    if (watched == content) {
        if (event->type() == QEvent::Resize)
            setGeometry(content->rect());
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
        return false;
    }
    if (!content || !watched->isWidgetType() || watched == this)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Each host sees the whole application's events, so this limits it to the widgets under its
    // own parent.
    if (!content->isAncestorOf(w))
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        // A bar is reported as a bar even if it has a tooltip text of its own.
        if (m_bars.contains(w))
            m_controller.barHoverChanged(true);
        else if (!w->toolTip().isEmpty())
            track(w, true);
        break;
    case QEvent::Leave:
        if (m_bars.contains(w))
            m_controller.barHoverChanged(false);
        else if (m_ids.contains(w))
            track(w, false);
        break;
    case QEvent::Hide:
        // A control hidden under the pointer counts as left, so its bubble does not stay behind.
        if (m_ids.contains(w))
            track(w, false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The control's rectangle is part of what is shown, so the bubble follows when the control
        // moves or changes size.
        if (m_ids.contains(w))
            reevaluate();
        break;
    case QEvent::ToolTip:
        // The editor draws its own bubble instead.
        return !w->toolTip().isEmpty();
    default:
        break;
    }
    return false;
}

std::optional<EditorTooltipHost::Shown> EditorTooltipHost::current() const
{
    const auto& id = m_controller.shownId();
    if (!id)
        return std::nullopt;
    // The id may belong to a control of another window, since the controller is shared; the lookup
    // then gives null and this host shows nothing.
    const QPointer<QWidget> control = m_controls.value(*id);
    if (!control || !control->isVisible())
        return std::nullopt;
    // Both origins are taken in window coordinates, so their difference is the control's place
    // within the host: a control at (120, 50) and a host at (20, 40) give (100, 10).
    const QRect r(control->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0)), control->size());
    const QVariant shortcut = control->property(shortcutProperty);
    return Shown{control->toolTip(), shortcut.isValid() ? std::optional<QString>(shortcut.toString()) : std::nullopt,
                 QRectF(r)};
}

void EditorTooltipHost::reevaluate()
{
    const auto now = current();
    // Stopping here also keeps repeated calls without a tooltip from restarting the delayed clear.
    if (now == m_lastCurrent)
        return;
    m_lastCurrent = now;
    commit(now);
}

void EditorTooltipHost::commit(const std::optional<Shown>& value)
{
    // A clear still waiting from the previous tooltip would otherwise remove the new one.
    if (m_clearWork)
        m_clearWork->cancel();
    m_clearWork.reset();
    if (value) {
        // From one control to the next the bubble jumps; a first bubble fades in.
        setHeld(value, !m_held);
        return;
    }
    QPointer<EditorTooltipHost> self(this);
    // The bubble is held a little longer, so a new value arriving within the delay replaces it
    // without a fade-out.
    m_clearWork = m_controller.scheduler().after(clearDelaySeconds, [self] {
        if (!self)
            return;
        self->m_clearWork.reset();
        self->setHeld(std::nullopt, true);
    });
}

void EditorTooltipHost::setHeld(const std::optional<Shown>& value, bool animated)
{
    m_held = value;
    if (value) {
        // Only a real value replaces what is drawn; for an empty one the old label stays to be
        // painted while it fades.
        m_drawn = value;
        m_bubble = bubbleSize(value->label, value->shortcut);
        fadeTo(1, animated);
    } else {
        fadeTo(0, animated);
    }
    raise();
    update();
}

void EditorTooltipHost::fadeTo(double opacity, bool animated)
{
    m_fade->stop();
    // Sets the final opacity directly and does the clearing itself, because no animation runs
    // whose end could do it.
    if (!animated || ReduceMotion::enabled()) {
        m_opacity = opacity;
        if (opacity <= 0) {
            m_drawn.reset();
            m_bubble = {};
        }
        update();
        return;
    }
    // Starts from the present opacity, so a fade reversed halfway continues from 0.5 instead of
    // jumping.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(opacity);
    m_fade->start();
}

QSizeF EditorTooltipHost::bubbleSize(const QString& label, const std::optional<QString>& shortcut)
{
    const QFontMetricsF m(labelFont());
    double w = m.horizontalAdvance(label);
    double h = m.height();
    if (hasChip(shortcut)) {
        const QSizeF chip = chipSize(*shortcut);
        // A label of 60 by 15 with a chip of 30 by 17 gives 60 + 6 + 30 + 18 = 114 wide and 17 +
        // 10 = 27 high.
        w += 6 + chip.width();
        h = std::max(h, chip.height());
    }
    return {std::ceil(w + 18), std::ceil(h + 10)};
}

QPointF EditorTooltipHost::placement(const QRectF& r, QSizeF bubble, QSizeF host)
{
    const double bw = bubble.width();
    const double bh = bubble.height();
    // The result is the bubble's centre, below the control if it fits and otherwise above. With a
    // control from 60 to 90, a bubble 24 high and a host of 100, 90 + 7 + 24 = 121 is too far
    // down, so the centre is at 60 - 7 - 12 = 41.
    const double y = r.bottom() + gap + bh <= host.height() ? r.bottom() + gap + bh / 2 : r.top() - gap - bh / 2;
    // When the host is too narrow for both margins, the right-hand one wins.
    const double x = std::min(host.width() - bw / 2 - edgeMargin, std::max(r.center().x(), bw / 2 + edgeMargin));
    return {x, y};
}

void EditorTooltipHost::paintEvent(QPaintEvent*)
{
    if (!m_drawn || m_bubble.isEmpty() || m_opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    // Computed at each paint from the present size, so the bubble stays inside after the host is
    // resized.
    const QPointF centre = placement(m_drawn->rect, m_bubble, size());
    paintBubble(p, QRectF(centre - QPointF(m_bubble.width() / 2, m_bubble.height() / 2), m_bubble), m_drawn->label,
                m_drawn->shortcut);
}

void EditorTooltipHost::paintBubble(QPainter& p, const QRectF& bubble, const QString& label,
                                    const std::optional<QString>& shortcut)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow 3 below, built from a few widening translucent layers.
    for (int i = 4; i >= 1; --i) {
        // The widest layer comes first and is the faintest: at i = 4 it grows by 8 with alpha 7,
        // at i = 1 by 2 with alpha 29. The overlaps add up towards the bubble, which makes the
        // edge soft.
        QPainterPath layer;
        const double grow = i * 2.0;
        layer.addRoundedRect(bubble.translated(0, 3).adjusted(-grow, -grow, grow, grow), 7 + grow, 7 + grow);
        p.fillPath(layer, QColor(0, 0, 0, int(255 * 0.35 / (i * 3.0))));
    }

    fillWithHairline(p, bubble, 7, QColor(0, 0, 0, int(255 * 0.9)), QColor(255, 255, 255, int(255 * 0.12)));

    const QFontMetricsF labelMetrics(labelFont());
    // The 9 is half of the 18 that bubbleSize adds, and the 6 before the chip is the same gap as
    // there. Change them together, or the content no longer fits the bubble.
    double x = bubble.left() + 9;
    p.setFont(labelFont());
    p.setPen(Qt::white);
    const QRectF labelRect(x, bubble.top(), labelMetrics.horizontalAdvance(label), bubble.height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    if (hasChip(shortcut)) {
        x = labelRect.right() + 6;
        const QSizeF size = chipSize(*shortcut);
        const QRectF chip(x, bubble.center().y() - size.height() / 2, size.width(), size.height());
        fillWithHairline(p, chip, 4, QColor(255, 255, 255, int(255 * 0.16)), QColor(255, 255, 255, int(255 * 0.18)));
        p.setFont(chipFont());
        p.setPen(QColor(255, 255, 255, int(255 * 0.95)));
        p.drawText(chip, Qt::AlignCenter, *shortcut);
    }
}
