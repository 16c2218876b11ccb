/*
 * Shows one capture as a card and turns pointer input on it into the card's actions. refresh() is
 * the centre: it reads the card, hover and drag state, lets CardLayers decide which layers show,
 * and sets the targets of the fades that paintEvent samples by time. A single-shot ticker repaints
 * while something moves and scheduleTick decides whether another tick follows. A press is sorted
 * into pointer layer, control or face, and the release or a drag acts on that. Actions may close
 * the card and destroy the view, so code running after one relies on local copies.
 */
#include "QuickAccess/Cards/PreviewCardView.h"

#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardDragMimeData.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CountdownCorner.h"
#include "QuickAccess/Cards/EditingChip.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"
#include "QuickAccess/Cards/QuickAccessPile.h"

#include <QCoreApplication>
#include <QDrag>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Fade lengths are in seconds, as is the clock from now(); the ticker's frame is in milliseconds.
constexpr double hoverSeconds = 0.16;
constexpr double dimSeconds = 0.2;
constexpr double dragStartFade = 0.18;
constexpr double dragEndFade = 0.1;
constexpr double ghostAlpha = 0.75;
constexpr int frameMs = 16;

const Theme::ShadowStyle& rim()
{
    // White at alpha 26 of 255, about 10 percent.
    static const Theme::ShadowStyle s{QColor(255, 255, 255, 26), 3, 0, 0};
    return s;
}

} // namespace

PreviewCardView::PreviewCardView(std::shared_ptr<CaptureCard> card, QuickAccessColumnView& column)
    : QWidget(&column), m_card(std::move(card)), m_column(&column), m_tips(column.context().tooltips)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Each timeout asks scheduleTick for the next one, so a card at rest causes no wakeups.
    m_ticker.setSingleShot(true);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        update();
        if (m_fade.isRunning(now()) && parentWidget())
            parentWidget()->update(geometry().adjusted(-24, -24, 24, 24)); // the shadow fades too
        scheduleTick();
    });
}

PreviewCardView::~PreviewCardView()
{
    withdrawTip(); // a card closed under the pointer takes its tooltip along
}

void PreviewCardView::withdrawTip()
{
    // Does nothing unless this card has a tooltip out, so a tip belonging to another card is left
    // alone.
    if (!m_tips || !m_tip)
        return;
    m_tip.reset();
    m_tips->withdraw();
}

double PreviewCardView::now() const
{
    // One clock for all fades and the ring. Without a column it falls back to the system time.
    return m_column ? m_column->context().seconds() : CardViewContext::seconds(QDateTime::currentDateTime());
}

bool PreviewCardView::reduceMotion() const { return m_column && m_column->context().reducesMotion(); }

double PreviewCardView::chromeScale() const
{
    const QuickAccessPile* pile = m_column ? m_column->pile() : nullptr;
    return pile ? pile->scale() : 1.0;
}

bool PreviewCardView::isHovered() const
{
    const QuickAccessPile* pile = m_column ? m_column->pile() : nullptr;
    // Hover comes from the pile, not from Qt's own state for this widget, so it can be set before
    // any enter event arrives.
    return pile && pile->hoveredCardID() == m_card->id;
}

bool PreviewCardView::isDragged() const { return m_column && m_column->draggingID() == m_card->id; }

void PreviewCardView::setCard(std::shared_ptr<CaptureCard> card)
{
    m_card = std::move(card);
    refresh();
}

void PreviewCardView::refresh()
{
    const double t = now();
    const bool rm = reduceMotion();
    CardLayers::Input in;
    in.hovered = isHovered();
    in.dragged = isDragged();
    in.copiedFlash = m_card->copiedFlash;
    in.savedFlash = m_card->savedFlash;
    in.isEditing = m_card->isEditing;
    in.isFrozen = m_card->isFrozen;
    in.hasDeadline = m_card->deadline.has_value();
    in.didCopyToClipboard = m_card->didCopyToClipboard;
    in.copyConfirmedInPlace = m_card->copyConfirmedInPlace;
    in.canFreeze = m_card->actions.canFreeze;
    // Read from the previous layers, before decide() replaces them, to notice below that a drag
    // began or ended.
    const bool wasDragged = m_layers.opacity < 1;
    m_layers = CardLayers::decide(in);

    // With reduced motion the durations are 0, so the layers switch instead of fading.
    const double hover = rm ? 0 : hoverSeconds;
    m_dim.setTarget(m_layers.dimmed ? 1 : 0, t, rm ? 0 : dimSeconds);
    m_blur.setTarget(m_layers.hoverBlur ? 1 : 0, t, hover);
    m_chip.setTarget(m_layers.editingChip ? 1 : 0, t, hover);
    m_chrome.setTarget(m_layers.chrome ? 1 : 0, t, hover);
    const bool dragged = m_layers.opacity < 1;
    // Set only on a change, with a length that depends on the direction: 0.18 s when a drag
    // begins, 0.1 s when it ends.
    if (dragged != wasDragged)
        m_fade.setTarget(m_layers.opacity, t, rm ? 0 : (dragged ? dragStartFade : dragEndFade));
    m_controls.sync(*m_card, t, rm);
    // Without the chrome there is nothing to hover or hold, so highlights left from before are
    // dropped.
    if (!m_layers.chrome) {
        m_controls.setHovered(std::nullopt, t, rm);
        m_controls.setPressed(std::nullopt, t);
    }
    // The controls came or went under a pointer at rest: what it rests on may have changed.
    if (m_press == Press::none && !m_tipHeldBack && (underMouse() || m_tip))
        reportTip(underMouse() ? tipAt(toCard(QPointF(mapFromGlobal(QCursor::pos())))) : std::nullopt);

    // The deadline is the ring's identity: the same deadline keeps the running ring.
    if (m_layers.corner == CardLayers::Corner::countdownIndicator && m_card->deadline) {
        if (!m_ring || m_ringDeadline != m_card->deadline) {
            // The time left, in seconds: 6000 ms to the deadline gives 6.0. A deadline already
            // past gives a negative number, which is raised to 0 below.
            const double remaining = double(m_column ? m_column->context().now().msecsTo(*m_card->deadline)
                                                     : QDateTime::currentDateTime().msecsTo(*m_card->deadline))
                / 1000.0;
            m_ring.emplace(CountdownRing::startFraction(std::max(0.0, remaining), m_card->countdownTotal),
                           std::max(0.0, remaining));
            m_ringDeadline = m_card->deadline;
            m_ring->layout(cardSize().width(), t);
        }
    } else {
        // Forgetting the deadline along with the ring makes the next countdown start a new one.
        m_ring.reset();
        m_ringDeadline.reset();
    }

    if (m_layers.copiedPop) {
        // Kept from one refresh to the next while the layer shows; the copy generation tells it of
        // further copies.
        if (!m_pop)
            m_pop.emplace();
        m_pop->update(m_card->copyGeneration, m_layers.popHidden, t, rm);
    } else {
        m_pop.reset();
    }
    update();
    scheduleTick();
}

bool PreviewCardView::isAnimating(double t) const
{
    // The countdown ring is left out because scheduleTick gives it a slower pace of its own. A pop
    // at opacity 0 does not count either, as there is nothing of it to see.
    return m_dim.isRunning(t) || m_blur.isRunning(t) || m_chip.isRunning(t) || m_chrome.isRunning(t)
        || m_fade.isRunning(t) || m_controls.isAnimating(t) || (m_pop && m_pop->opacity() > 0 && m_pop->pop().isRunning(t));
}

// Picks the pace of repaints: every frame while something fades, slower while only the ring runs,
// none at rest. Whatever starts an animation has to call this afterwards, or the first step is not
// drawn until something else repaints the card.
void PreviewCardView::scheduleTick()
{
    const double t = now();
    // A tick already due in time stays: restarted at every pointer move, it would never come
    // while the mouse moves faster than a frame.
    const auto tickWithin = [this](int ms) {
        if (!m_ticker.isActive() || m_ticker.remainingTime() > ms)
            m_ticker.start(ms);
    };
    if (isAnimating(t)) {
        tickWithin(frameMs);
        return;
    }
    if (m_ring && m_ring->isRunning(t)) {
        // The arc moves about a pixel per tick: no more repaints than that needs.
        const double circumference = 3.2 * 13 * chromeScale();
        const double perSecond = circumference * m_ring->start() / std::max(0.001, m_ring->seconds());
        // At scale 1 the circumference is 41.6. A full ring over 8 s moves 5.2 per second, so a
        // tick every 192 ms; over 60 s it would be 1442 ms, held to 500. The lower limits keep
        // both divisions away from zero.
        tickWithin(std::clamp(int(1000 / std::max(perSecond, 1e-3)), frameMs, 500));
        return;
    }
    m_ticker.stop();
}

void PreviewCardView::place(const QRectF& slot)
{
    // The slot may lie between pixels but a widget cannot. The widget takes the whole pixels that
    // cover it and m_origin keeps the remainder: a slot at (10.3, 20.6) gives a widget at (10, 20)
    // and an origin of (0.3, 0.6).
    m_slot = slot;
    const QRect covered = slot.toAlignedRect();
    m_origin = slot.topLeft() - QPointF(covered.topLeft());
    if (geometry() != covered)
        setGeometry(covered);
    if (m_ring)
        m_ring->layout(slot.width(), now());
    update();
}

void PreviewCardView::setMotion(double scale, double opacity)
{
    // Unchanged values cost no repaint. The motion affects the drawing alone; the widget's
    // geometry stays as place() set it.
    if (scale == m_motionScale && opacity == m_motionOpacity)
        return;
    m_motionScale = scale;
    m_motionOpacity = opacity;
    update();
}

void PreviewCardView::paintShadow(QPainter& p) const
{
    // The same product of motion and drag fade as in paintEvent, so shadow and card fade together.
    const double opacity = m_motionOpacity * m_fade.value(now());
    if (opacity <= 0 || isHidden())
        return;
    // In the parent's coordinates, since the shadow reaches beyond this widget. The constructor's
    // ticker therefore repaints the parent around the card during a fade.
    const QRectF card(QPointF(geometry().topLeft()) + m_origin, m_slot.size());
    p.save();
    p.setOpacity(opacity);
    // Scales about the card's centre: at 0.92 a card 200 wide draws in by 8 on each side.
    // paintEvent does the same, which keeps the shadow under the card.
    p.translate(card.center());
    p.scale(m_motionScale, m_motionScale);
    p.translate(-card.center());
    // Three, always the same: a faint light rim, a tight contact shadow, a soft lift.
    CardShadow::draw(p, card, cornerRadius, rim());
    CardShadow::draw(p, card, cornerRadius, CardShadow::black(0.3, 2, 0, 1));
    CardShadow::draw(p, card, cornerRadius, CardShadow::black(0.18, 9, 0, 4));
    p.restore();
}

CardCornerControls::Geometry PreviewCardView::controlsGeometry() const
{
    // Worked out afresh on each call, so painting, hit testing and tooltips agree on the current
    // size and scale.
    return CardCornerControls::layout(cardSize(), chromeScale(), *m_card);
}

CardPointerLayer::State PreviewCardView::pointerState() const
{
    CardPointerLayer::State s;
    s.hovering = isHovered();
    s.frozen = m_card->isFrozen;
    s.canFreeze = m_card->actions.canFreeze;
    s.hasQR = !m_card->qrPayloads.isEmpty();
    s.chromeScale = chromeScale();
    return s;
}

void PreviewCardView::fillWithBlurredFace(QPainter& painter, const QPainterPath& shape) { m_face.fillWithBlur(painter, shape); }

void PreviewCardView::paintEvent(QPaintEvent*)
{
    const double t = now();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card(m_origin, m_slot.size());
    p.setOpacity(m_motionOpacity * m_fade.value(t));
    if (p.opacity() <= 0)
        return;
    p.translate(card.center());
    p.scale(m_motionScale, m_motionScale);
    p.translate(-card.center());
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // Set after the scaling, so the clip shrinks with the card.
    p.setClipPath(shape);
    const bool compositor = !m_column || m_column->context().compositor;

    m_face.paint(p, card, *m_card, m_dim.value(t), m_blur.value(t), compositor);
    const CardMaterial::Fill material = [this](QPainter& painter, const QPainterPath& path) {
        fillWithBlurredFace(painter, path);
    };
    // From here to the translation back, positions count from the card's own top left corner.
    p.translate(m_origin);
    EditingChip::paint(p, QPointF(EditingChip::inset, EditingChip::inset), m_chip.value(t), material);
    const double chrome = m_chrome.value(t);
    if (chrome > 0) {
        p.save();
        // Multiplied into the opacity already set: chrome at 0.5 on a card at 0.5 is drawn at
        // 0.25.
        p.setOpacity(p.opacity() * chrome);
        m_controls.paint(p, controlsGeometry(), *m_card, chromeScale(), t);
        p.restore();
    }
    CountdownCorner::paint(p, m_layers.corner, cardSize(), chromeScale(), m_ring ? m_ring->fraction(t) : 0);
    // Painted last within the clip, so it lies over the controls and the corner.
    if (m_pop && m_pop->opacity() > 0)
        m_pop->pop().paint(p, QRectF(QPointF(0, 0), cardSize()), t,
                           [this] { return reduceMotion(); }, material);
    p.translate(-m_origin);

    p.setClipping(false);
    QPainterPath border;
    border.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

// --- pointer ---

void PreviewCardView::enterEvent(QEnterEvent* event)
{
    if (m_tips)
        m_tips->areaHoverChanged(true);
    if (m_column)
        m_column->cardHoverChanged(m_card->id, true);
    // The panel may have begun taking the pointer only once it rested here (its hover already
    // set by the pointer's watch): the entry is the only event there will be.
    pointerRestsAt(toCard(event->position()));
}

void PreviewCardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Its panel leaves (hidden for a capture, tucked away): the tooltip goes with it.
    if (!window()->isVisible())
        withdrawTip();
}

void PreviewCardView::leaveEvent(QEvent*)
{
    // Leaving ends the hold a press put on tooltips, so coming back can show one again.
    m_tipHeldBack = false;
    reportTip(std::nullopt);
    if (m_tips)
        m_tips->areaHoverChanged(false);
    m_controls.setHovered(std::nullopt, now(), reduceMotion());
    if (m_column)
        m_column->cardHoverChanged(m_card->id, false);
    scheduleTick();
}

bool PreviewCardView::onCountdownButton(QPointF p) const
{
    if (!CountdownCorner::isButton(m_layers.corner))
        return false;
    const QRectF square = CountdownCorner::buttonSquare(cardSize());
    // Tested against the left and top sides alone, so everything beyond them to the card's corner
    // counts as the button.
    return p.x() >= square.left() && p.y() >= square.top();
}

PreviewCardView::Target PreviewCardView::targetAt(QPointF p) const
{
    if (onCountdownButton(p))
        return Target::cornerButton;
    if (m_layers.chrome) {
        // Copy serves here as the answer for no control at all: like save and qr it falls to the
        // default and yields none. Those three are run by runClick from the pointer layer instead.
        switch (CardCornerControls::controlAt(controlsGeometry(), p).value_or(CardCornerControls::Control::copy)) {
        case CardCornerControls::Control::close:
            return Target::close;
        case CardCornerControls::Control::pin:
            return Target::pin;
        case CardCornerControls::Control::edit:
            return Target::edit;
        default:
            break;
        }
    }
    return Target::none;
}

// Sorts the press, and the release acts on the kind stored here. The pointer layer is asked first;
// a point it lets through belongs to a control if one is there, otherwise to the face. The context
// menu opens on the press itself and stores nothing.
void PreviewCardView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = toCard(event->position());
    const bool control = event->modifiers().testFlag(Qt::MetaModifier);
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && control)) {
        openContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press ends the tooltip at once, as the desktop's do, and no other shows until the
    // pointer moves: what the click does to the card (its check mark, its leaving) is no hover.
    withdrawTip();
    m_tipHeldBack = true;
    const double t = now();
    m_pressPoint = p;
    if (!CardPointerLayer::passesThrough(p, cardSize(), pointerState())) {
        m_press = Press::pointerLayer;
        // The pill under the press dips while it is held, as if it took the click itself.
        if (m_layers.chrome) {
            const auto under = CardCornerControls::controlAt(controlsGeometry(), p);
            if (under == CardCornerControls::Control::copy || under == CardCornerControls::Control::save
                || under == CardCornerControls::Control::qr)
                m_controls.setPressed(under, t);
        }
    } else if (const Target target = targetAt(p); target != Target::none) {
        m_press = Press::control;
        m_pressTarget = target;
        // The countdown corner is not one of the corner controls, so it has no pressed look to
        // set.
        if (target != Target::cornerButton)
            m_controls.setPressed(CardCornerControls::controlAt(controlsGeometry(), p), t);
    } else {
        m_press = Press::face;
    }
    scheduleTick();
}

void PreviewCardView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = toCard(event->position());
    if (m_press == Press::pointerLayer && CardPointerLayer::startsDrag(m_pressPoint, p)) {
        // Cleared before the drag, which runs until the drop: a release arriving later finds no
        // press and does not click.
        m_press = Press::none;
        m_controls.setPressed(std::nullopt, now());
        beginDrag();
        return;
    }
    // A move event at the very point of the press is no movement and keeps the tooltip held back.
    if (m_tipHeldBack && p != m_pressPoint)
        m_tipHeldBack = false;
    pointerRestsAt(p);
}

void PreviewCardView::pointerRestsAt(QPointF p)
{
    // While a button is held the highlight stays on what was pressed.
    if (m_press != Press::none || m_tipHeldBack)
        return;
    if (m_layers.chrome) {
        m_controls.setHovered(CardCornerControls::controlAt(controlsGeometry(), p), now(), reduceMotion());
        scheduleTick();
    }
    reportTip(tipAt(p));
}

void PreviewCardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Press, highlight and ticker are settled before any action runs, because the action may
    // destroy this view.
    const Press press = std::exchange(m_press, Press::none);
    m_controls.setPressed(std::nullopt, now());
    scheduleTick();
    switch (press) {
    case Press::pointerLayer:
        // A click at the press point, not where the button came up.
        runClick(CardPointerLayer::click(m_pressPoint, cardSize(), pointerState()));
        break;
    case Press::control:
        // Sliding off the control before letting go cancels the click.
        if (targetAt(toCard(event->position())) == m_pressTarget)
            run(m_pressTarget);
        break;
    case Press::face:
        m_card->actions.onEdit();
        break;
    case Press::none:
        break;
    }
}

void PreviewCardView::run(Target target)
{
    // Each action may close the card, and with it this view: nothing here touches the view after.
    const CaptureCard::Actions& a = m_card->actions;
    switch (target) {
    case Target::cornerButton:
        a.onToggleFreeze();
        break;
    case Target::close:
        a.onClose();
        break;
    case Target::pin:
        a.onPin();
        break;
    case Target::edit:
        a.onEdit();
        break;
    case Target::none:
        break;
    }
}

void PreviewCardView::runClick(CardPointerLayer::Click click)
{
    const std::shared_ptr<CaptureCard> card = m_card; // outlives this view if the action closes it
    switch (click) {
    case CardPointerLayer::Click::edit:
        card->actions.onEdit();
        break;
    case CardPointerLayer::Click::copy:
        copyAction();
        break;
    case CardPointerLayer::Click::save:
        card->actions.onSave();
        break;
    case CardPointerLayer::Click::qr:
        // Needs both a handler in the context and at least one payload; otherwise the click does
        // nothing.
        if (m_column && m_column->context().performQR && !card->qrPayloads.isEmpty())
            m_column->context().performQR(*card, card->qrPayloads);
        break;
    }
}

void PreviewCardView::copyAction()
{
    // The copy first, then the confirmation on the pill.
    const std::shared_ptr<CaptureCard> card = m_card;
    // Becomes null if the copy takes the column away, and the confirmation is then skipped. The
    // card is held for the same reason, as its id is needed afterwards.
    const QPointer<QuickAccessColumnView> column = m_column;
    card->actions.onCopy();
    if (column && column->pile())
        column->pile()->flashCopied(card->id);
}

// Runs a whole drag, from asking the card for its file to closing the card after a drop. What
// follows the drag uses the local card and column, not members, since the view may be gone by
// then.
void PreviewCardView::beginDrag()
{
    const std::shared_ptr<CaptureCard> card = m_card;
    const std::optional<QString> file = card->actions.dragFileURL();
    if (!file)
        return; // nothing to drag: neither a drag nor a click
    const QPointer<QuickAccessColumnView> column = m_column;
    if (column)
        column->setDragging(card->id, true);

    // Owned by the application: the card, and this view, may go while the drag runs.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(new CardDragMimeData(*file, card->image));
    const QImage& picture = card->faceImage();
    // The image's size in points, not pixels: 800x600 at a pixel scale of 2 is passed as 400x300.
    const QRectF frame = CardPointerLayer::previewFrame(QSizeF(card->image.size()) / card->pixelScale, cardSize());
    if (!picture.isNull() && !frame.isEmpty()) {
        const double dpr = devicePixelRatioF();
        // Drawn in device pixels to stay sharp: a 100x75 frame at a ratio of 2 gives a 200x150
        // image. Setting the ratio on the pixmap below brings it back to 100x75 on screen.
        QImage ghost(frame.size().toSize() * dpr, QImage::Format_ARGB32_Premultiplied);
        if (!ghost.isNull()) {
            ghost.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the image is turned into a pixmap.
                QPainter g(&ghost);
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.setOpacity(ghostAlpha);
                g.drawImage(QRectF(QPointF(0, 0), QSizeF(ghost.size())), picture);
            }
            QPixmap pixmap = QPixmap::fromImage(ghost);
            pixmap.setDevicePixelRatio(dpr);
            drag->setPixmap(pixmap);
            // Keeps the grabbed point under the pointer: a press at (60, 50) with the frame at
            // (40, 20) gives (20, 30).
            drag->setHotSpot((m_pressPoint - frame.topLeft()).toPoint());
        }
    }
    // Copy only; Morvex's own drop targets refuse a card.
    Qt::DropAction done = Qt::IgnoreAction;
    if (column && column->context().runDrag) {
        done = column->context().runDrag(*drag);
        // A runner from the context takes the place of exec(), so the drag object is released
        // here.
        drag->deleteLater();
    } else {
        // Qt keeps the drag (and its data) until the target has read what it dropped.
        done = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    if (column)
        column->setDragging(card->id, false);
    // An accepted drop closes the card; a cancelled or refused one leaves it in the pile.
    if (done != Qt::IgnoreAction)
        card->actions.onClose();
}

void PreviewCardView::openContextMenu(const QPoint& globalPos)
{
    // The card may offer no menu. popup() returns at once, so the press handler does not wait for
    // a choice.
    if (QMenu* menu = m_card->actions.contextMenu())
        menu->popup(globalPos);
}

std::optional<FloatingTooltip::Tip> PreviewCardView::tipAt(QPointF p) const
{
    QRectF area;
    QString label;
    // The corner button keeps -1, while the controls use their enum value, so the ids made from
    // the key below differ.
    int key = -1;
    if (onCountdownButton(p)) {
        area = CountdownCorner::buttonSquare(cardSize());
        label = CountdownCorner::help(m_layers.corner);
    } else if (m_layers.chrome) {
        const CardCornerControls::Geometry g = controlsGeometry();
        if (const auto control = CardCornerControls::controlAt(g, p)) {
            using Control = CardCornerControls::Control;
            label = CardCornerControls::help(*control, *m_card);
            key = int(*control);
            const std::pair<Control, QRectF> shapes[] = {{Control::close, g.closeDisc}, {Control::pin, g.pinDisc},
                                                         {Control::edit, g.editDisc},   {Control::copy, g.copyPill},
                                                         {Control::save, g.savePill},   {Control::qr, g.qrPill.value_or(QRectF())}};
            // Finds the hit control's own shape, which the tip is placed by.
            for (const auto& [c, shape] : shapes) {
                if (c == *control)
                    area = shape;
            }
        }
    }
    if (label.isEmpty())
        return std::nullopt;
    // The shape counts from the card's corner, so m_origin is added to reach widget coordinates
    // before mapping to the screen.
    const QRect global(mapToGlobal((area.topLeft() + m_origin).toPoint()), area.size().toSize());
    // The id is derived from the card and the key, so the same control yields the same id each
    // time and another card's control a different one.
    return FloatingTooltip::Tip{QUuid::createUuidV5(m_card->id, QString::number(key)), label, global};
}

void PreviewCardView::reportTip(const std::optional<FloatingTooltip::Tip>& tip)
{
    if (!m_tips || (!tip && !m_tip))
        return; // nothing of this card's to take back
    // The id is noted so that withdrawTip and later reports know a tip of this card is out.
    m_tip = tip ? std::optional<QUuid>(tip->id) : std::nullopt;
    m_tips->hover(tip);
}

bool PreviewCardView::event(QEvent* event)
{
    // The cards' own tooltips show instead (the desktop's need the window active).
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}
