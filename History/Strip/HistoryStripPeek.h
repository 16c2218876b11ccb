#pragma once

#include "History/HistoryEntry.h"
#include "Models/CaptureResult.h"
#include "QuickAccess/SpacePeekSource.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SpacePeekPresenter;

// The history strip's side of the Space-bar peek: it follows which card is hovered, arms Space
// while one is, decodes the hovered capture ahead of time, shows the card under the pointer
// when Space goes down, follows the pointer from card to card while Space is held, and after
// the peek closes puts the cards' hover back in step with the pointer. Pictures are decoded
// off the main thread only: Space on a card whose picture is not decoded yet starts its decode
// and shows the peek once it is there, while Space is still down; a card reached while the
// peek shows takes the peek over once its picture is there. Main thread.
class HistoryStripPeek : public QObject, public SpacePeekSource {
    Q_OBJECT
public:
    struct StripDisplay {
        DisplayId id = 0;
        QRect frame;        // root coordinates
        QRect visibleFrame; // root coordinates
    };

    struct Environment {
        SpacePeekPresenter* presenter = nullptr;
        std::function<std::vector<HistoryEntry>()> entries;
        // The image as last edited, read off the main thread; null when there is none.
        std::function<QFuture<QImage>(const HistoryEntry&)> fullImage;
        // The open strip's panel in root coordinates; none while the strip is closed.
        std::function<std::optional<QRect>()> panelFrame;
        std::function<std::optional<StripDisplay>()> stripDisplay;
        // Root coordinates; none when it cannot be read.
        std::function<std::optional<QPointF>()> pointer;
    };

    static constexpr int preloadDelayMilliseconds = 120;
    static constexpr int pollMilliseconds = 33; // 1/30 s

    explicit HistoryStripPeek(Environment environment, QObject* parent = nullptr);
    ~HistoryStripPeek() override;

    // A card's thumbnail frames in the strip panel's coordinates; replaced whole.
    void setCardFrames(QHash<QUuid, QRectF> frames) { m_cardFrames = std::move(frames); }
    const QHash<QUuid, QRectF>& cardFrames() const { return m_cardFrames; }

    // The pointer entered (true) or left (false) a card.
    void hover(const QUuid& id, bool inside);
    void setHovered(const std::optional<QUuid>& id);
    // The card under a point (root coordinates), while the strip is open.
    std::optional<QUuid> cardHit(QPointF point) const;
    // setHovered(cardHit(pointer)), unless a peek shows, and every card told of it.
    void syncWithPointer();
    // Ends the peek (one this source opened), the hover and the preload.
    void close();

    const std::optional<QUuid>& hoveredID() const { return m_hoveredID; }
    const std::optional<QUuid>& peekingID() const { return m_peekingID; }
    // The decoded image kept ready, with the entry it belongs to.
    std::optional<QUuid> preloadedID() const;

    void spacePeekShow() override;
    void spacePeekDismissed() override;

private:
    std::optional<HistoryEntry> entry(const QUuid& id) const;
    void preload(const QUuid& id);
    // Starts the decode of that entry now.
    void decode(const HistoryEntry& entry);
    void cancelPreload();
    void adoptPreload(const QUuid& id, const QImage& image);
    QImage image(const HistoryEntry& entry);
    bool show(const QUuid& id, bool isSwap);
    void startPoll();
    void stopPoll();
    void pollTick();
    // Whether the point (root coordinates) lies on a card or within the peek's reach of one.
    bool nearCards(QPointF point) const;
    void announceHover() const;

    Environment m_env;
    QHash<QUuid, QRectF> m_cardFrames;
    std::optional<QUuid> m_hoveredID;
    std::optional<QUuid> m_peekingID;
    QTimer m_poll;
    std::optional<QPointF> m_lastMouse;
    std::optional<std::pair<QUuid, QImage>> m_preloaded;
    QTimer m_preloadDelay;
    std::optional<QUuid> m_preloadTarget;
    // A card the open peek moved to before its picture was decoded.
    std::optional<QUuid> m_swapWaiting;
    // The card Space went down on before its picture was decoded.
    std::optional<QUuid> m_showWaiting;
    // Bumped to cancel the running decode.
    std::shared_ptr<std::atomic<quint64>> m_preloadGeneration = std::make_shared<std::atomic<quint64>>(0);
};
