/*
 * Holds a pile's cards and changes them in place, then signals the views. Cards are shared
 * pointers, so a change made here is seen by whoever else holds the card. Growing the pile drops
 * cards from the front and hands their ids back to the caller, which relies on the list running
 * from oldest to newest. The copied flash runs on delayed steps, each tied to a generation number
 * in m_flashGen, so that a newer flash, a removal or a clear makes the older steps do nothing.
 */
#include "QuickAccess/Cards/QuickAccessPile.h"

#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

QuickAccessPile::QuickAccessPile(std::weak_ptr<ToastScheduler> scheduler, QObject* parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

void QuickAccessPile::setCards(std::vector<CardPtr> cards)
{
    m_cards = std::move(cards);
    emit changed();
}

void QuickAccessPile::setHoveredCardID(const std::optional<QUuid>& id)
{
    m_hoveredCardID = id;
    emit changed();
}

void QuickAccessPile::setScale(double scale)
{
    m_scale = scale;
    emit changed();
}

QuickAccessPile::CardPtr QuickAccessPile::card(const QUuid& id) const
{
    for (const CardPtr& c : m_cards) {
        if (c->id == id)
            return c;
    }
    return nullptr;
}

std::vector<QUuid> QuickAccessPile::add(CardPtr card)
{
    m_cards.push_back(std::move(card));
    // The new card is last and so goes last, but with a softCap of 0 or less it is evicted at once
    // and its id is among those returned.
    std::vector<QUuid> evicted = evictOverflow();
    emit changed();
    return evicted;
}

std::vector<QUuid> QuickAccessPile::absorb(std::vector<CardPtr> incoming)
{
    if (incoming.empty())
        return {};
    for (const CardPtr& c : incoming) {
        // The delays that end a copied flash belong to the pile that started it and would not find
        // the card there any more, so a flash carried over would stay lit.
        c->copiedFlash = false;
        c->savedFlash = false;
    }
    std::vector<CardPtr> merged = m_cards;
    merged.insert(merged.end(), incoming.begin(), incoming.end());
    // Puts the oldest card in front, where eviction starts. Cards dated 1 and 4 absorbing 2, 3 and
    // 5 with a cap of 4 lose card 1. The sort is stable, so on equal dates this pile's cards stay
    // ahead of the incoming ones.
    std::stable_sort(merged.begin(), merged.end(), [](const CardPtr& a, const CardPtr& b) { return a->date < b->date; });
    m_cards = std::move(merged);
    std::vector<QUuid> evicted = evictOverflow();
    emit changed();
    return evicted;
}

// Does not signal; the callers do, once the list is final.
std::vector<QUuid> QuickAccessPile::evictOverflow()
{
    std::vector<QUuid> evicted;
    // A negative cap is raised to 0, because otherwise the loop would go on to take the front of
    // an empty list.
    while (int(m_cards.size()) > std::max(softCap, 0)) {
        evicted.push_back(m_cards.front()->id);
        m_cards.erase(m_cards.begin());
    }
    return evicted;
}

std::vector<QUuid> QuickAccessPile::trimOverflow()
{
    std::vector<QUuid> evicted = evictOverflow();
    if (!evicted.empty())
        emit changed();
    return evicted;
}

void QuickAccessPile::remove(const QUuid& id)
{
    std::erase_if(m_cards, [&](const CardPtr& c) { return c->id == id; });
    // Generations start at 1 and a missing entry reads as 0, so a flash step still waiting for
    // this card no longer matches.
    m_flashGen.remove(id);
    emit changed();
}

void QuickAccessPile::replace(const QUuid& id, CardPtr card)
{
    const auto it = std::find_if(m_cards.begin(), m_cards.end(), [&](const CardPtr& c) { return c->id == id; });
    if (it == m_cards.end())
        return;
    // Read before the old card is overwritten. The flash generation is left alone, so a delay
    // already running carries on with the new card.
    card->copyGeneration = (*it)->copyGeneration;
    *it = std::move(card);
    emit changed();
}

void QuickAccessPile::clear()
{
    m_flashGen.clear();
    setCards({});
}

// Finds the card, compares, writes and signals for the simple setters below. An unknown id or an
// equal value ends it without a signal.
template <class T>
void QuickAccessPile::setField(const QUuid& id, T CaptureCard::*field, const T& value)
{
    const CardPtr c = card(id);
    if (!c || (*c).*field == value)
        return;
    (*c).*field = value;
    emit changed();
}

void QuickAccessPile::setDeadline(const std::optional<QDateTime>& deadline, double total, const QUuid& id)
{
    const CardPtr c = card(id);
    if (!c)
        return;
    // A total that is not a number never equals anything, so it is always written.
    if (c->deadline == deadline && c->countdownTotal == total)
        return;
    // Both values are written before the one signal, so a view never sees a new deadline with the
    // old total.
    c->deadline = deadline;
    c->countdownTotal = total;
    emit changed();
}

void QuickAccessPile::setSavedURL(const std::optional<QString>& url, const QUuid& id) { setField(id, &CaptureCard::savedURL, url); }
void QuickAccessPile::setQRPayloads(const QStringList& payloads, const QUuid& id) { setField(id, &CaptureCard::qrPayloads, payloads); }
void QuickAccessPile::setEditing(bool on, const QUuid& id) { setField(id, &CaptureCard::isEditing, on); }
void QuickAccessPile::setFrozen(bool on, const QUuid& id) { setField(id, &CaptureCard::isFrozen, on); }
void QuickAccessPile::setSavedFlash(bool on, const QUuid& id) { setField(id, &CaptureCard::savedFlash, on); }

void QuickAccessPile::markCopied(const std::optional<QUuid>& id)
{
    const CardPtr target = id ? card(*id) : nullptr;
    // Taken before the loop clears the marks. An unknown id still goes on when some card is
    // marked: the old mark is removed and no card gets a new one.
    const bool anyCopied = std::any_of(m_cards.begin(), m_cards.end(), [](const CardPtr& c) { return c->didCopyToClipboard; });
    if (!target && !anyCopied)
        return;
    for (const CardPtr& c : m_cards)
        c->didCopyToClipboard = id && c->id == *id;
    if (target) {
        // Raised even when this card was the copied one already, so copying it again counts as a
        // new copy.
        ++target->copyGeneration;
        target->copyConfirmedInPlace = false;
    }
    emit changed();
}

void QuickAccessPile::flashCopied(const QUuid& id)
{
    const CardPtr c = card(id);
    if (!c)
        return;
    // Outdates the steps of an earlier flash. If a second flash starts 0.2 seconds after the
    // first, the first step wakes at 0.3, finds generation 2 instead of 1 and stops; the second
    // decides at 0.5.
    const int generation = m_flashGen.value(id, 0) + 1;
    m_flashGen.insert(id, generation);
    c->copiedFlash = true;
    c->copyConfirmedInPlace = true;
    emit changed();

    whileFlashing(flashHold, id, generation, [](QuickAccessPile& pile, const CardPtr& current) {
        // Decided when the hold ends, not when the flash begins. A card that stays goes on to the
        // revert under the same generation; any other is closed through its own action, not taken
        // out of the list here.
        if (current->isEditing || current->isFrozen)
            pile.revertCopiedFlash(current->id, pile.m_flashGen.value(current->id));
        else
            current->actions.onClose();
    });
}

void QuickAccessPile::revertCopiedFlash(const QUuid& id, int generation)
{
    whileFlashing(flashRevert, id, generation, [](QuickAccessPile& pile, const CardPtr& c) {
        // The flash may have been cleared or the card replaced meanwhile; then there is nothing to
        // announce.
        if (!c->copiedFlash)
            return;
        c->copiedFlash = false;
        emit pile.changed();
    });
}

void QuickAccessPile::whileFlashing(double seconds, const QUuid& id, int generation,
                                    std::function<void(QuickAccessPile&, const CardPtr&)> step)
{
    // The scheduler is held only while the step is being queued. If it is gone already, the step
    // never runs.
    const auto scheduler = m_scheduler.lock();
    if (!scheduler)
        return;
    QPointer<QuickAccessPile> self(this);
    scheduler->after(seconds, [self, id, generation, step = std::move(step)] {
        if (!self || self->m_flashGen.value(id, 0) != generation)
            return;
        // Looked up by id when the delay ends, so the step gets the card now in the list, even one
        // put there by replace.
        if (const CardPtr c = self->card(id))
            step(*self, c);
    });
}
