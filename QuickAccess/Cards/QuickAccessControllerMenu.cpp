/*
 * Builds the menu for one card from the action groups and ties its opening and closing to the
 * pile's countdowns. m_menuCardID names the card whose menu is open and decides whether a close
 * report still counts, while m_openCardMenu lets other code close the menu. Items run later than
 * they are built, so their closures hold either the card itself or its id with a guarded
 * controller pointer.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/Workspace.h"
#include "QuickAccess/Cards/CardQuickActionsMenu.h"
#include "QuickAccess/Cards/ClosureMenuItem.h"
#include "QuickAccess/Cards/PileHost.h"

// A card's quick-actions menu: its items, and the pile's countdowns standing still while it
// is open.

QMenu* QuickAccessController::quickActionsMenu(const QUuid& cardID, const CardCapture& capture)
{
    // A card can leave its pile before the menu is asked for; the caller then gets null and
    // m_openCardMenu stays as it was.
    const HostPtr host = hostHolding(cardID);
    const auto card = host ? host->pile().card(cardID) : nullptr;
    if (!card)
        return nullptr;
    QPointer<QuickAccessController> self(this);
    auto* menu = new CardQuickActionsMenu(
        [self, cardID] {
            if (self)
                self->quickActionsMenuOpened(cardID);
        },
        [self, cardID] {
            if (self)
                self->quickActionsMenuClosed(cardID);
        },
        &host->panel()); // deletes itself once closed
    // The separator goes in front of each group but the first, so the menu neither starts nor ends
    // with one.
    bool first = true;
    for (const auto& group : cardQuickActionGroups()) {
        if (!first)
            menu->addSeparator();
        first = false;
        for (const CardQuickAction action : group)
            menu->addAction(quickActionsItem(action, cardID, card, capture, *menu));
    }
    m_openCardMenu = menu;
    return menu;
}

// Whether an item is enabled is settled here, when the menu is built, and does not follow later
// changes to the card.
QAction* QuickAccessController::quickActionsItem(CardQuickAction action, const QUuid& cardID,
                                                 const std::shared_ptr<CaptureCard>& card, const CardCapture& capture,
                                                 QMenu& menu)
{
    QPointer<QuickAccessController> self(this);
    // The reference to the menu is used only during this call. Whatever goes into run outlives the
    // call and must be captured by value.
    const auto item = [&menu](const QString& title, std::optional<QString> symbol, bool enabled, std::function<void()> run) {
        return new ClosureMenuItem(title, symbol, enabled, std::move(run), &menu);
    };
    // The outer lambda may capture by reference because it is called at once; the one it returns
    // copies everything. It checks again that the card is in a pile, since the card may have gone
    // while the menu was open.
    const auto rotation = [&](bool clockwise) {
        return [self, cardID, capture, clockwise] {
            if (self && self->hostHolding(cardID))
                self->rotateCard(cardID, capture, clockwise);
        };
    };
    // Wraps the operations that need only the card's id. QPointer has no ->* operator, hence
    // data().
    const auto whileHere = [self](void (QuickAccessController::*operation)(const QUuid&), const QUuid& id) {
        return [self, operation, id] {
            if (self)
                (self.data()->*operation)(id);
        };
    };
    switch (action) {
    case CardQuickAction::edit:
        // Holding the shared card keeps its actions valid even if the card leaves its pile before
        // the item runs.
        return item(tr("Edit"), QStringLiteral("pencil"), true, [card] { card->actions.onEdit(); });
    case CardQuickAction::pin:
        return item(tr("Pin to Screen"), QStringLiteral("pin"), true, [card] { card->actions.onPin(); });
    case CardQuickAction::rotateLeft:
        return item(tr("Rotate Left"), QStringLiteral("rotate.left"), !card->isEditing, rotation(false));
    case CardQuickAction::rotateRight:
        return item(tr("Rotate Right"), QStringLiteral("rotate.right"), !card->isEditing, rotation(true));
    case CardQuickAction::quickLook:
        return item(tr("Peek"), std::nullopt, true, whileHere(&QuickAccessController::quickLookCard, cardID));
    case CardQuickAction::showInFinder:
        return item(tr("Show in Folder"), std::nullopt, true, whileHere(&QuickAccessController::revealCardInFolder, cardID));
    case CardQuickAction::openWith:
        return openWithMenuItem(cardID, *card, menu);
    case CardQuickAction::openInMail: {
        Platform::Workspace* ws = workspace();
        // Without a workspace, or without a mail program that accepts attachments, the item is
        // shown but disabled.
        return item(tr("Open in Mail\u2026"), std::nullopt, ws && ws->canComposeMailWithAttachment(),
                    whileHere(&QuickAccessController::openCardInMail, cardID));
    }
    case CardQuickAction::temporarilyHide:
        return item(tr("Temporarily Hide"), std::nullopt, true, [self] {
            if (self)
                self->hideColumns();
        });
    case CardQuickAction::close:
        return item(tr("Close"), std::nullopt, true, [card] { card->actions.onClose(); });
    }
    return nullptr;
}

void QuickAccessController::quickActionsMenuOpened(const QUuid& cardID)
{
    // Recorded before the host is looked up, so the matching close is recognised even when the
    // card is in no pile.
    m_menuCardID = cardID;
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    stopCountdowns(*host);
}

void QuickAccessController::quickActionsMenuClosed(const QUuid& cardID)
{
    // A newer menu owns the state.
    if (m_menuCardID != cardID)
        return;
    m_menuCardID.reset();
    m_openCardMenu = nullptr;
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    const std::optional<Platform::Point> pointer = pointerLocation();
    // The pointer may have moved anywhere while the menu was open, so the flag is worked out
    // afresh instead of relying on its earlier value.
    host->hovering = pointer && host->panel().frame().contains(*pointer);
    // Over the pile the countdowns stay held; leaving it re-arms them.
    if (!host->hovering)
        armCountdowns(*host);
}
