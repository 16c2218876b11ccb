#pragma once

#include "QuickAccess/Cards/CaptureCard.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ToastScheduler;

// The cards of one display, oldest first, at most `softCap` of them. It is what the card
// views watch: every change to a card goes through one of its operations, which announces it
// with `changed` once written (the change-only setters stay quiet when nothing changes).
// Main thread only.
class QuickAccessPile : public QObject {
    Q_OBJECT
public:
    using CardPtr = std::shared_ptr<CaptureCard>;

    // The copied flash's delays run on `scheduler`; the pile does not keep it alive (its own
    // delayed work may keep the pile's host alive).
    explicit QuickAccessPile(std::weak_ptr<ToastScheduler> scheduler, QObject* parent = nullptr);

    const std::vector<CardPtr>& cards() const { return m_cards; }
    void setCards(std::vector<CardPtr> cards);
    const std::optional<QUuid>& hoveredCardID() const { return m_hoveredCardID; }
    void setHoveredCardID(const std::optional<QUuid>& id);
    double scale() const { return m_scale; }
    void setScale(double scale);

    // Installed by the controller, called by the column view.
    std::function<void(bool)> onHoverChanged;
    std::function<void(const std::optional<QUuid>&)> onHoveredCardChanged;
    std::function<void()> onCloseAll;
    std::function<void(const QRectF&)> onCloseAllPillFrame;

    int softCap = 4;

    // The first card with the id; null when none.
    CardPtr card(const QUuid& id) const;
    bool contains(const QUuid& id) const { return card(id) != nullptr; }

    // Both return the ids evicted to stay within softCap, oldest first.
    std::vector<QUuid> add(CardPtr card);
    std::vector<QUuid> absorb(std::vector<CardPtr> incoming);
    std::vector<QUuid> trimOverflow();

    void remove(const QUuid& id);
    // The rebuilt card takes the old one's place and copy generation; nothing for an unknown id.
    void replace(const QUuid& id, CardPtr card);
    // Empties the pile before its host is kept for later.
    void clear();

    void setDeadline(const std::optional<QDateTime>& deadline, double total, const QUuid& id);
    void setSavedURL(const std::optional<QString>& url, const QUuid& id);
    void setQRPayloads(const QStringList& payloads, const QUuid& id);
    void setEditing(bool on, const QUuid& id);
    void setFrozen(bool on, const QUuid& id);
    void setSavedFlash(bool on, const QUuid& id);

    // Makes this card (none: no card) the pile's only copied card and replays its confirmation.
    void markCopied(const std::optional<QUuid>& id);
    // The copy pill's confirmation; afterwards the card closes, or, while it is being edited or
    // is frozen, the confirmation goes again.
    void flashCopied(const QUuid& id);

    // Announces a change made to a card by hand.
    void announce() { emit changed(); }
    int flashGeneration(const QUuid& id) const { return m_flashGen.value(id, 0); }

    static constexpr double flashHold = 0.3;
    static constexpr double flashRevert = 0.8;

signals:
    void changed();

private:
    std::vector<QUuid> evictOverflow();
    template <class T>
    void setField(const QUuid& id, T CaptureCard::*field, const T& value);
    void revertCopiedFlash(const QUuid& id, int generation);
    // Runs `step` later, while the card is there and no newer flash of it has started.
    void whileFlashing(double seconds, const QUuid& id, int generation,
                       std::function<void(QuickAccessPile&, const CardPtr&)> step);

    std::weak_ptr<ToastScheduler> m_scheduler;
    std::vector<CardPtr> m_cards;
    std::optional<QUuid> m_hoveredCardID;
    double m_scale = 1.0;
    QHash<QUuid, int> m_flashGen;
};
