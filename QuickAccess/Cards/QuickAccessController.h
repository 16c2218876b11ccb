#pragma once

#include "Editor/Window/FloatingTooltip.h"
#include "Models/AutoCloseAction.h"
#include "Models/PreviewDuration.h"
#include "Models/PreviewPosition.h"
#include "QuickAccess/Cards/CardCapture.h"
#include "QuickAccess/Cards/CardEnvironment.h"
#include "QuickAccess/Cards/CardQuickAction.h"
#include "QuickAccess/Cards/EntranceSplit.h"
#include "QuickAccess/Cards/QuickAccessLayout.h"
#include "QuickAccess/Cards/RestorePillPanel.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "QuickAccess/SpacePeekSource.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class PileHost;
class PilePanel;
class QuickAccessPile;
class QAction;
class QMenu;
class RestorePillPanel;
struct CardViewContext;

namespace Platform {
class GlobalPointer;
class Workspace;
} // namespace Platform

// Turns every finished capture into a preview card in a pile at the chosen corner of its
// display: one pile host (a floating panel) per display, with the countdowns that close the
// cards, and one spare host built ahead of time. Made once by the composition root and kept
// for the process. Main thread only.
class QuickAccessController : public QObject, public QuickAccessInterface, public SpacePeekSource {
    Q_OBJECT
public:
    using CountdownHold = QuickAccessInterface::CountdownHold;
    using Display = Platform::DisplayInfo;
    using HostPtr = std::shared_ptr<PileHost>;

    static constexpr double cardW = QuickAccessLayout::cardW;
    static constexpr double cardH = QuickAccessLayout::cardH;
    static constexpr double closeAllBarHeight = QuickAccessLayout::closeAllBarHeight;
    static constexpr double margin = QuickAccessLayout::margin;
    // How long an emptied panel stays after an animated removal.
    static constexpr double settleSettleDelay = 0.7;
    static constexpr double fadeOutSeconds = 0.18;
    static constexpr double prewarmDelay = 1.0;
    static constexpr double prewarmAfterUse = 2.0;
    static constexpr double rehomeAgain = 0.35;
    // How long the pointer stays on a display before the piles follow it there.
    static constexpr double followDwell = 0.12;
    static constexpr double followFadeOut = 0.08;
    static constexpr double followFadeIn = 0.12;
    static constexpr double cornerGlideSeconds = 0.32;

    explicit QuickAccessController(CardEnvironment environment, QObject* parent = nullptr);
    ~QuickAccessController() override;

    // What the capture road asks.
    void setHiddenForCapture(bool hidden) override;
    void prepareForIncomingCapture(std::optional<DisplayId> display) override;
    void settleAfterAbandonedCapture() override;
    QSet<QUuid> liveCardIDs() const override;
    QUuid present(const Presentation& presentation) override;
    void upgradeCardImage(const QUuid& cardID, const CaptureResult& result,
                          const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG) override;
    void attachCaptureSave(const QFuture<std::optional<QString>>& save, const QUuid& cardID) override;
    void presentAndEdit(const CaptureResult& result, const std::optional<QString>& savedFile, bool didCopyToClipboard,
                        std::optional<DisplayId> display, const std::optional<CaptureResult>& baseResult,
                        const AnnotationList& annotations) override;
    // The given card becomes the only copied card of all piles (none: no card is).
    void markCopied(const QUuid& cardID) override;
    // Takes the card off the screen; `then` runs once it has left its pile, before the panel
    // shrinks or goes.
    void remove(const QUuid& cardID, std::function<void()> then) override;
    void remove(const QUuid& cardID) { remove(cardID, {}); }
    void dismissAll() override;
    void holdCountdowns(CountdownHold hold, bool on) override;

    void toggleFreeze(const QUuid& cardID);
    // Tucks every pile away behind a restore pill at its screen edge, and brings them back.
    void hideColumns();
    void showColumns();
    // The editor round trip: a card open in the editor keeps still until it comes back.
    void setCardEditing(const QUuid& cardID, bool editing);
    void refreshTimersForPreferenceChange();
    // The displays changed: every pile is fitted to its display again, or moved off a gone one.
    void screenParametersChanged();

    // The Space-bar peek: Space over a hovered card, or Peek from its menu (again on the
    // same card closes it).
    void spacePeekShow() override;
    void spacePeekDismissed() override;
    void quickLookCard(const QUuid& cardID);
    const std::optional<QUuid>& peekingCardID() const { return m_peekingCardID; }
    static constexpr double peekPollInterval = 1.0 / 30;

    // State, for the card views and for tests.
    std::optional<DisplayId> pendingRelocationTarget() const;
    const std::map<DisplayId, HostPtr>& hosts() const { return m_hosts; }
    PileHost* host(DisplayId display) const;
    PileHost* hostForCard(const QUuid& cardID) const;
    PileHost* spareHost() const { return m_spareHost.get(); }
    const QSet<QUuid>& frozenCards() const { return m_frozenCards; }
    const QSet<QUuid>& editingCards() const { return m_editingCards; }
    const std::optional<QUuid>& hoveredCardID() const { return m_hoveredCardID; }
    bool isHiddenForCapture() const { return m_hiddenForCapture; }
    bool columnsHidden() const { return m_columnsHidden; }
    bool isRestoringColumns() const { return m_restoringColumns; }
    RestorePillPanel* restorePill(DisplayId display) const;
    // The screen rectangles of a host's card cardSlots, highest first, and the part of it that
    // takes the pointer.
    std::vector<Platform::Rect> cardRects(const PileHost& host) const;
    std::vector<Platform::Rect> solidRegion(const PileHost& host) const;

private:
    // Settings, read afresh at every use.
    Platform::DefaultsStore& defaults() const;
    PreviewPosition corner() const;
    PreviewDuration duration() const;
    AutoCloseAction autoCloseAction() const;
    bool followsMouse() const;
    bool reduceMotion() const;
    Platform::WindowRoles& windowRoles() const;

    // Displays.
    QList<Display> displays() const;
    std::optional<Display> display(DisplayId id) const;
    std::optional<Display> primaryDisplay() const;
    std::optional<Display> displayUnderPointer() const;
    // The display a host's panel shows on: its own, else the main one.
    std::optional<Display> displayOf(const PileHost& host) const;
    DisplayId idOf(const Display& display) const;

    // Hosts and the spare (controller setup).
    HostPtr hostFor(const Display& display);
    HostPtr hostHolding(const QUuid& cardID) const;
    HostPtr buildColumnHost();
    // What the card views of a new host read.
    CardViewContext viewContext();
    // The tooltips of the cards and the pills: Morvex's own, as their panels never hold the focus.
    FloatingTooltip& tooltips();
    void prewarmSpareHost();
    void stashSpare(const HostPtr& host);
    // Where a spare maps on that display: a corner without the pointer; none when each has it.
    std::optional<PreviewPosition> spareCorner(const Display& display) const;
    void wire(const HostPtr& host);
    void retireAllNow();

    // Geometry.
    void applyScale(PileHost& host, const Display& display);
    static int maxVisibleCards(const Display& display);
    void sizeAndPlace(PileHost& host, int count, const Display& display);
    void sizeAndPlace(PileHost& host, int count, const Display& display, PreviewPosition corner);
    // The cards in the order of their slots, highest first.
    static std::vector<std::shared_ptr<CaptureCard>> inSlotOrder(const QuickAccessPile& pile, PreviewPosition position);
    void refreshPanel(PileHost& host);
    void refreshPointerRouting();

    // Hover and pointer routing.
    Platform::GlobalPointer* globalPointer() const;
    std::optional<Platform::Point> pointerLocation() const;
    void refreshMouseMonitors();
    void setHover(bool hovering, const HostPtr& host);
    std::optional<std::pair<HostPtr, QUuid>> cardHit(Platform::Point point) const;
    void seedHoverIfPointerOnNewCard(const QUuid& cardID, const HostPtr& host);
    void syncHoveredCard(const HostPtr& host);

    // Presenting.
    std::optional<Display> targetDisplay(std::optional<DisplayId> given) const;
    // Pixels per point of the card previews: those of the sharpest display.
    double previewPixelsPerPoint() const;
    // The pixels as a card keeps them: until the given encoding (else one of its own) has bytes.
    EncodedImage keptImage(const QImage& pixels, const std::optional<EncodedImage::PNGTask>& png) const;
    std::shared_ptr<CaptureCard> makeCard(const QUuid& id, const CaptureResult& result,
                                          const std::optional<CaptureResult>& baseResult, const AnnotationList& annotations,
                                          const std::optional<QString>& savedURL, bool didCopyToClipboard,
                                          const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG,
                                          const std::optional<QFuture<QImage>>& pendingFull);
    void insert(const std::weak_ptr<PileHost>& intended, const std::shared_ptr<CaptureCard>& card, const Display& target,
                bool copied);
    std::vector<QUuid> animatedInsert(const std::shared_ptr<CaptureCard>& card, const HostPtr& host, const Display& display);
    void finishEntrance(const HostPtr& host);
    // The editor round trip (QuickAccessControllerEditing.cpp).
    void beginEditing(const QUuid& cardID, const CaptureResult& base, const AnnotationList& annotations);
    void finishEditing(const QUuid& cardID, const CaptureResult& base, const QImage& edited, const AnnotationList& annotations);
    void refreshEditingCard(const QUuid& cardID, const CaptureResult& base, const QImage& edited,
                            const AnnotationList& annotations, const std::optional<QString>& savedFile);
    void editorClosed(const QUuid& cardID);
    // A new card of the same id in the old one's place, around another image.
    std::shared_ptr<CaptureCard> rebuildCard(PileHost& host, const QUuid& cardID, const CaptureResult& result,
                                             const CaptureResult& base, const AnnotationList& annotations,
                                             const std::optional<QString>& savedFile, bool copied);
    void cleanupEvictedCard(const QUuid& cardID, PileHost& host);
    // A card that goes is no longer hovered or peeked at.
    void letGoOfPointer(const QUuid& cardID);

    // The Space-bar peek (QuickAccessControllerPeek.cpp).
    void armPeek();
    void disarmPeek();
    void dismissPeek();
    // The display a card's peek covers; none when no pile holds the card.
    std::optional<Display> peekDisplay(const PileHost& host) const;
    void beginPeek(const QUuid& cardID, PileHost& host);
    void showPeek(const QUuid& cardID, const HostPtr& host, bool isSwap, bool spaceDriven);
    void presentPeek(const QUuid& cardID, const QImage& pixels, const HostPtr& host, bool isSwap, bool spaceDriven);
    void startPeekPoll();
    void schedulePeekPoll();
    void peekPollTick();
    void stopPeekPoll();
    // Whether the point lies on one of the pile's cards or within the peek's reach of one.
    bool nearCards(const PileHost& host, Platform::Point p) const;
    void peekEnded();

    // Countdowns.
    bool isHeld(const CaptureCard& card, const PileHost& host) const;
    void armTimer(CaptureCard& card, PileHost& host);
    void resumeTimer(CaptureCard& card, PileHost& host);
    void cancelTimer(const QUuid& cardID, PileHost& host);
    void cancelAllTimers(PileHost& host);
    // Every card of the pile without a countdown, or each with a full one (unless held).
    void stopCountdowns(PileHost& host);
    void armCountdowns(PileHost& host);
    void scheduleClose(const QUuid& cardID, PileHost& host, double seconds);
    void countdownEnded(const QUuid& cardID, bool saveFirst);
    void saveBeforeClose(const QUuid& cardID);
    void closeAfterSaving(const QUuid& cardID, const QString& file);
    void keepAfterFailedSave(const QUuid& cardID, const QString& why);

    // Saving a card.
    std::optional<DisplayId> cardDisplay(const QUuid& cardID) const;
    void saveCard(const QUuid& id, const EncodedImage& image, const QDateTime& date, double pixelScale, const QUuid& historyID);
    void writeCardFile(const QUuid& id, const EncodedImage& image, const QDateTime& date, double pixelScale,
                       const QUuid& historyID);
    void writeCardFile(const QUuid& id, const QImage& image, const std::optional<QByteArray>& png, const QDateTime& date,
                       double pixelScale, const QUuid& historyID);
    void revealSaved(const QUuid& id, const QString& file);
    void confirmSavedThenClose(const QUuid& id);
    void promptForFirstSaveLocation(std::function<void(bool)> completion);

    // Stepping aside and tucking away.
    double towardEdge(double distance) const;
    void stepAside(PilePanel& panel, bool hidden, double dy);
    void showRestorePill(DisplayId display, const Display& on);
    void dismissRestorePills(bool animated);
    void removeRestorePill(DisplayId display);
    void removeAllRestorePills();
    void repositionRestorePills();

    // The quick-actions menu (QuickAccessControllerMenu.cpp): built anew for every context
    // click, with the values the card was made with.
    QMenu* quickActionsMenu(const QUuid& cardID, const CardCapture& capture);
    QAction* quickActionsItem(CardQuickAction action, const QUuid& cardID, const std::shared_ptr<CaptureCard>& card,
                              const CardCapture& capture, QMenu& menu);
    void quickActionsMenuOpened(const QUuid& cardID);
    void quickActionsMenuClosed(const QUuid& cardID);

    // Handing a card's file to the rest of the desktop (QuickAccessControllerHandOver.cpp).
    Platform::Workspace* workspace() const;
    void revealCardInFolder(const QUuid& cardID);
    QAction* openWithMenuItem(const QUuid& cardID, const CaptureCard& card, QMenu& menu);
    void openCard(const QUuid& cardID, const QString& applicationId);
    void openCardInMail(const QUuid& cardID);
    // The saved file while it is there, else the card's temporary copy.
    std::optional<QString> cardFileURL(const CaptureCard& card) const;
    // The same for the card with the id; none when it has gone.
    std::optional<QString> cardFileURL(const QUuid& cardID) const;
    QString cardContentType(const CaptureCard& card) const;

    // Quarter turns (QuickAccessControllerRotation.cpp), one at a time per card.
    void rotateCard(const QUuid& cardID, const CardCapture& capture, bool clockwise);
    void startTurn(const QUuid& cardID, const CaptureResult& result, const std::optional<CaptureResult>& baseResult,
                   const AnnotationList& annotations, bool clockwise, const std::shared_ptr<std::deque<bool>>& turns);
    // The turned result the new card shows; none when the card had gone.
    std::optional<CaptureResult> applyRotation(const QImage& turned, const QUuid& cardID, const CaptureResult& result,
                                               const std::optional<CaptureResult>& baseResult,
                                               const AnnotationList& annotations);

    // QR codes in a card's image (QuickAccessControllerQR.cpp).
    void detectQRCode(const QUuid& cardID, const EncodedImage& image);
    void qrPassWhenIdle(const QUuid& cardID, const EncodedImage& image, int search, bool firstPass, double waited);
    void runQRPass(const QUuid& cardID, const EncodedImage& image, int search, bool firstPass);
    bool isCurrentQRSearch(const QUuid& cardID, int search) const;

    // Removing.
    void animateOut(const HostPtr& host);
    void dismissQuickActionsMenu(const QUuid& cardID);

    // Displays coming and going, and the corner changing.
    void rehomingPass();
    void rehome(const HostPtr& host, const Display& display);
    void foldHost(const HostPtr& source, const HostPtr& target, const Display& display);
    void repositionForPreferenceChange();

    // Following the pointer across displays (QuickAccessControllerFollow.cpp).
    std::optional<Display> displayStrictlyUnderPointer() const;
    void mouseDidMove();
    void cancelPendingRelocation();
    void relocatePiles(const Display& display, DisplayId targetID);
    void movePanel(const HostPtr& host, const Display& display);
    void finishPanelMove(DisplayId id);
    void rekey(const HostPtr& host, DisplayId newID);
    // The target takes in the source's cards and countdowns (the oldest beyond its cap go);
    // the emptied source fades away.
    void absorbHost(const HostPtr& source, const HostPtr& target);
    // Glides a pile's panel to its frame in the current corner.
    void glideToCorner(const HostPtr& host, int count, const Display& display);
    static void stopCornerGlide(PilePanel& panel);

    CardEnvironment m_env;
    Platform::DefaultsStore* m_defaults;
    std::map<DisplayId, HostPtr> m_hosts;
    QSet<QUuid> m_editingCards;
    QSet<QUuid> m_frozenCards;
    std::optional<QUuid> m_hoveredCardID;
    std::optional<QUuid> m_peekingCardID;
    // The open peek was opened by Space over the cards: it closes when the pointer leaves them.
    bool m_peekOverCards = false;
    std::shared_ptr<ToastScheduler::Work> m_peekPoll;
    std::optional<Platform::Point> m_lastPeekMouse;
    std::optional<QUuid> m_menuCardID;
    QPointer<QMenu> m_openCardMenu;
    QHash<QUuid, QFuture<std::optional<QString>>> m_pendingCaptureSaves;
    // Presented cards not in their pile yet (they go in on the next turn).
    QSet<QUuid> m_arrivingCards;
    // Cards whose countdown ended while their capture's own save was still running.
    QSet<QUuid> m_waitingForSave;
    PreviewPosition m_lastPlacedPosition;
    PreviewDuration m_lastDuration;
    AutoCloseAction m_lastAutoCloseAction;
    QPointer<FloatingTooltip> m_tooltips; // made on first use by tooltips()
    bool m_columnsHidden = false;
    bool m_restoringColumns = false;
    bool m_hiddenForCapture = false;
    HostPtr m_spareHost;
    // A spare is being warmed up (it becomes m_spareHost once it has settled).
    bool m_warmingSpare = false;
    using PillPtr = std::unique_ptr<RestorePillPanel, RestorePillPanel::Retirer>;
    std::map<DisplayId, PillPtr> m_restorePills;
    // Counts tucks and restores: a delayed step of an earlier one does nothing.
    int m_tuckGeneration = 0;
    int m_pointerObserver = 0;
    struct PendingRelocation {
        std::shared_ptr<ToastScheduler::Work> work;
        DisplayId target = 0;
    };
    std::optional<PendingRelocation> m_pendingRelocation;
    // Every host built, also those only delayed work still holds: all are retired at quit.
    std::vector<std::weak_ptr<PileHost>> m_builtHosts;
    std::set<CountdownHold> m_countdownHolds;
    // Cards with a turn under way, and the directions of the turns chosen after it; a card's
    // entry goes when the card does.
    QHash<QUuid, std::shared_ptr<std::deque<bool>>> m_turns;
    // The newest QR search of each card: an older one stores nothing.
    QHash<QUuid, int> m_qrSearches;
    int m_qrSearchCount = 0;
};
