/*
 * Keeps one child view per card of the pile and moves the views as the pile changes. sync()
 * matches cards to existing views by id, then gives each a slot to jump or spring to; views whose
 * cards are gone are deleted at once or moved to a leaving list to slide out. While a spring runs,
 * a timer calls tick(), which places the views, drops those that have finished leaving and stops
 * the timer when all is still. The origin, the entrance's motion and the split are stored apart
 * from the springs and applied in placeAll(), so changing them does not disturb a slide.
 */
#include "QuickAccess/Cards/QuickAccessColumnView.h"

#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/PreviewCardView.h"
#include "QuickAccess/Cards/QuickAccessLayout.h"
#include "QuickAccess/Cards/QuickAccessPile.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

// The spring a closing card leaves on, and the others close up on.
constexpr double closeResponse = 0.6;
constexpr double closeDamping = 0.9;
// About 62 ticks a second. Positions come from the clock, not from counting ticks, so a late tick
// skips ahead instead of slowing the motion.
constexpr int frameMs = 16;

} // namespace

QuickAccessColumnView::QuickAccessColumnView(QuickAccessPile& pile, CardViewContext context, QWidget* parent)
    : QWidget(parent), m_pile(&pile), m_context(std::move(context))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_ticker.setInterval(frameMs);
    connect(&m_ticker, &QTimer::timeout, this, &QuickAccessColumnView::tick);
    connect(&pile, &QuickAccessPile::changed, this, &QuickAccessColumnView::sync);
    sync();
}

QuickAccessColumnView::~QuickAccessColumnView() = default;

bool QuickAccessColumnView::animatesLayout() const
{
    // Without a compositor the panel is cut to the cards' final shape: moving cards would show cut.
    return m_context.compositor && !m_context.reducesMotion();
}

// In the column's own coordinates, before the origin and motion offset that placeAll() adds.
std::vector<QRectF> QuickAccessColumnView::cardSlots() const
{
    if (!m_pile)
        return {};
    return QuickAccessLayout::columnSlots(int(m_pile->cards().size()), m_context.corner(), QSizeF(size()), m_pile->scale());
}

void QuickAccessColumnView::sync()
{
    if (!m_pile)
        return;
    // One reading of the clock for the whole pass, so all springs set here start together.
    const double t = m_context.seconds();
    std::vector<std::shared_ptr<CaptureCard>> cards = m_pile->cards();
    const PreviewPosition position = m_context.corner();
    if (isTop(position))
        std::reverse(cards.begin(), cards.end()); // the newest nearest the corner
    const std::vector<QRectF> targets = cardSlots();

    // The views move into this map by id; those matched to a card below are taken out again, and
    // the remainder are the leavers.
    QHash<QUuid, Placed> old;
    for (Placed& p : m_placed) {
        if (p.view)
            old.insert(p.view->card()->id, std::move(p));
    }
    bool added = false;
    for (const auto& card : cards)
        added = added || !old.contains(card->id);
    QSet<QUuid> staying;
    for (const auto& card : cards)
        staying.insert(card->id);
    bool removed = false;
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        removed = removed || !staying.contains(it.key());
    // Only a pure removal slides: {A, B, C} to {A, C} closes up, while {A, B} to {B, C} jumps, as
    // a card was added too.
    const bool animate = animatesLayout() && removed && !added;

    std::vector<Placed> placed;
    // True from the start on an animated removal, so the timer also runs when the last card leaves
    // and no other is there to close up.
    bool slides = animate;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto& card = cards[i];
        const QRectF slot = i < targets.size() ? targets[i] : QRectF();
        auto it = old.find(card->id);
        if (it != old.end()) {
            Placed p = std::move(*it);
            old.erase(it);
            if (p.view->card() != card)
                p.view->setCard(card);
            // A change while the others close up carries the slide on from where the cards are.
            const bool sliding = animatesLayout() && (p.x.isRunning(t) || p.y.isRunning(t));
            slides = slides || sliding;
            if (animate || sliding) {
                p.x.springTo(slot.x(), t, closeResponse, closeDamping);
                p.y.springTo(slot.y(), t, closeResponse, closeDamping);
            } else {
                p.x.jumpTo(slot.x());
                p.y.jumpTo(slot.y());
            }
            placed.push_back(std::move(p));
        } else {
            Placed p;
            p.view = new PreviewCardView(card, *this); // the column owns its card views
            p.x.jumpTo(slot.x());
            p.y.jumpTo(slot.y());
            placed.push_back(std::move(p));
        }
    }
    // What is left has left the pile.
    const bool wasLeaving = isLeaving();
    const double s = m_pile->scale();
    // One card width plus the panel inset, towards the side the column sits on: negative on the
    // left, positive on the right.
    const double away = (QuickAccessLayout::cardW + QuickAccessLayout::panelInset) * s * (isLeft(position) ? -1 : 1);
    for (auto it = old.begin(); it != old.end(); ++it) {
        PreviewCardView* view = it->view;
        if (!view)
            continue;
        if (!animate) {
            view->withdrawTip();
            view->hide();
            view->deleteLater(); // it may be handling the click that closed it
            continue;
        }
        Leaving l;
        l.view = view;
        // Starts from where the card is at this moment, which during a slide is not yet its slot.
        l.slot = QRectF(QPointF(it->x.value(t), it->y.value(t)), view->slot().size());
        l.x.jumpTo(l.slot.x());
        l.x.springTo(l.slot.x() + away, t, closeResponse, closeDamping);
        l.fade.springTo(0, t, closeResponse, closeDamping);
        // A card on its way out must take no more clicks.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->withdrawTip();
        m_leaving.push_back(std::move(l));
    }
    m_placed = std::move(placed);
    placeAll();
    refreshViews();
    update();
    if (slides && !m_ticker.isActive())
        m_ticker.start();
    if (isLeaving() != wasLeaving)
        emit leavingChanged(isLeaving());
}

void QuickAccessColumnView::placeAll()
{
    const double t = m_context.seconds();
    const double s = m_pile ? m_pile->scale() : 1.0;
    const QSizeF card(QuickAccessLayout::cardW * s, QuickAccessLayout::cardH * s);
    for (Placed& p : m_placed) {
        if (!p.view)
            continue;
        // Offset and origin are added here and not stored in the springs, so repeated calls do not
        // accumulate them.
        p.view->place(QRectF(QPointF(p.x.value(t), p.y.value(t)) + m_motionOffset + m_origin, card));
        p.view->setMotion(m_motionScale, m_motionOpacity);
        p.view->setVisible(!m_split || m_split->shows(p.view->card()->id));
    }
    for (Leaving& l : m_leaving) {
        if (!l.view)
            continue;
        // A leaving card moves sideways only and follows the origin, but not the entrance's
        // offset, scale or opacity.
        l.view->place(QRectF(QPointF(l.x.value(t), l.slot.y()) + m_origin, l.slot.size()));
        // Clamped because a spring may swing past its target, and an opacity below 0 has no
        // meaning.
        l.view->setMotion(1, std::clamp(l.fade.value(t), 0.0, 1.0));
    }
}

void QuickAccessColumnView::refreshViews()
{
    for (Placed& p : m_placed) {
        if (p.view)
            p.view->refresh();
    }
}

void QuickAccessColumnView::tick()
{
    const double t = m_context.seconds();
    placeAll();
    const bool wasLeaving = isLeaving();
    bool running = false;
    for (const Placed& p : m_placed)
        running = running || p.x.isRunning(t) || p.y.isRunning(t);
    // The predicate also does work: it notes whether a leaving card still moves, and hides and
    // deletes the view of each one that has finished.
    std::erase_if(m_leaving, [&](Leaving& l) {
        if (l.view && (l.x.isRunning(t) || l.fade.isRunning(t))) {
            running = true;
            return false;
        }
        if (l.view) {
            l.view->hide();
            l.view->deleteLater();
        }
        return true;
    });
    update();
    if (!running)
        m_ticker.stop();
    // Sent after the list has been emptied, so a listener that asks isLeaving() gets the new
    // state.
    if (wasLeaving && !isLeaving())
        emit leavingChanged(false);
}

void QuickAccessColumnView::setSplit(const std::optional<EntranceSplit>& split)
{
    m_split = split;
    placeAll();
    update();
}

void QuickAccessColumnView::setInert(bool inert)
{
    m_inert = inert;
    // Qt applies this attribute to child widgets as well, so the cards stop receiving the mouse
    // along with the column.
    setAttribute(Qt::WA_TransparentForMouseEvents, inert);
}

void QuickAccessColumnView::setOrigin(QPointF origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    placeAll();
    update();
}

void QuickAccessColumnView::setMotion(QPointF offset, double scale, double opacity)
{
    m_motionOffset = offset;
    m_motionScale = scale;
    m_motionOpacity = opacity;
    placeAll();
    update();
}

std::vector<std::shared_ptr<const CaptureCard>> QuickAccessColumnView::drawnCards() const
{
    std::vector<std::shared_ptr<const CaptureCard>> cards;
    for (const Placed& p : m_placed) {
        // Asks the split and not isVisible(), which would be false for every card while the column
        // itself is hidden.
        if (p.view && (!m_split || m_split->shows(p.view->card()->id)))
            cards.push_back(p.view->card());
    }
    return cards;
}

std::vector<PreviewCardView*> QuickAccessColumnView::cardViews() const
{
    std::vector<PreviewCardView*> views;
    for (const Placed& p : m_placed) {
        if (p.view)
            views.push_back(p.view);
    }
    return views;
}

PreviewCardView* QuickAccessColumnView::cardView(const QUuid& id) const
{
    for (const Placed& p : m_placed) {
        if (p.view && p.view->card()->id == id)
            return p.view;
    }
    return nullptr;
}

void QuickAccessColumnView::setHovered(const std::optional<QUuid>& id)
{
    // During an entrance the pile's hover must not change.
    if (m_split || !m_pile || m_pile->hoveredCardID() == id)
        return;
    // A local guarded pointer: should the call end the pile or this view, the next line still
    // reads no member.
    const QPointer<QuickAccessPile> pile = m_pile;
    pile->setHoveredCardID(id); // the card views ease into it (or jump, with reduce motion)
    if (pile && pile->onHoveredCardChanged)
        pile->onHoveredCardChanged(id);
}

// Enter and leave may arrive in either order: if B has reported the pointer before A reports
// losing it, A's leave changes nothing.
void QuickAccessColumnView::cardHoverChanged(const QUuid& id, bool inside)
{
    if (inside)
        setHovered(id);
    else if (m_pile && m_pile->hoveredCardID() == id) // hover already passed on stays there
        setHovered(std::nullopt);
}

void QuickAccessColumnView::setDragging(const QUuid& id, bool dragging)
{
    if (dragging)
        m_draggingID = id;
    else if (m_draggingID == id)
        m_draggingID.reset();
    refreshViews();
}

void QuickAccessColumnView::paintEvent(QPaintEvent*)
{
    if (!m_context.compositor)
        return; // nothing beyond the cards' own shape is drawn
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaving cards come first, so their shadows lie beneath those of the cards that stay; the
    // child views are painted over both.
    for (const Leaving& l : m_leaving) {
        if (l.view)
            l.view->paintShadow(p);
    }
    for (const Placed& pl : m_placed) {
        if (pl.view && pl.view->isVisible())
            pl.view->paintShadow(p);
    }
}

void QuickAccessColumnView::resizeEvent(QResizeEvent*)
{
    // Slots depend on the column's size, so they are worked out again; cards at rest jump to them.
    sync();
}

// Reports the pointer over the column as a whole, apart from the hover of single cards, and stays
// silent during an entrance.
void QuickAccessColumnView::enterEvent(QEnterEvent*)
{
    if (!m_split && m_pile && m_pile->onHoverChanged)
        m_pile->onHoverChanged(true);
}

void QuickAccessColumnView::leaveEvent(QEvent*)
{
    if (!m_split && m_pile && m_pile->onHoverChanged)
        m_pile->onHoverChanged(false);
}
