/*
 * Updates a card after it was made: the copied mark, the swap of its picture for the final one,
 * and the path of the file its capture's own save writes. The swap builds a new card under the
 * same id through makeCard, then carries over the saved path, the copied mark and the editing and
 * frozen states.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"

void QuickAccessController::markCopied(const QUuid& cardID)
{
    for (const auto& [id, host] : m_hosts)
        host->pile().markCopied(cardID);
}

void QuickAccessController::upgradeCardImage(const QUuid& cardID, const CaptureResult& result,
                                             const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG)
{
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    QuickAccessPile& pile = host->pile();
    const auto old = pile.card(cardID);
    // The final image becomes the base a later edit starts from.
    const auto card = makeCard(cardID, result, result, {}, old ? old->savedURL : std::nullopt,
                               old && old->didCopyToClipboard, sharedPNG, std::nullopt);
    pile.replace(cardID, card);
    detectQRCode(cardID, card->image);
    if (m_editingCards.contains(cardID) && !card->isEditing) {
        card->isEditing = true;
        pile.announce();
    }
    // A frozen card stays frozen across the swap and gets no deadline; otherwise the countdown
    // starts again in full, unless armTimer finds the card held.
    if (old && old->isFrozen) {
        if (!card->isFrozen) {
            card->isFrozen = true;
            pile.announce();
        }
        pile.setDeadline(std::nullopt, 0, cardID);
    } else {
        armTimer(*card, *host);
    }
}

void QuickAccessController::attachCaptureSave(const QFuture<std::optional<QString>>& save, const QUuid& cardID)
{
    // Kept until the save finishes, so that saveBeforeClose can wait for it rather than write a
    // second file.
    m_pendingCaptureSaves.insert(cardID, save);
    QPointer<QuickAccessController> self(this);
    Platform::whenFinished<std::optional<QString>>(save, this, [self, cardID](const std::optional<std::optional<QString>>& result) {
        if (!self)
            return;
        self->m_pendingCaptureSaves.remove(cardID);
        const std::optional<QString> file = result ? *result : std::nullopt;
        if (!file)
            return;
        if (const HostPtr host = self->hostHolding(cardID))
            host->pile().setSavedURL(file, cardID);
    });
}
