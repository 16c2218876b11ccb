/*
 * Takes a card's save request to a file on disk and then to the card's confirmation and closing.
 * saveCard picks the route: wait for a save already running, show the file the card has, ask for a
 * folder first, or write at once. A written file is recorded in the history before the card is
 * looked up, and routes that end with a card still open meet in revealSaved. Work that finishes
 * later holds a guarded pointer to the controller and the card's id, never the card itself,
 * because either may be gone by then.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/SaveFolderPrompt.h"
#include "QuickAccess/Toasts/ToastScheduler.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

// A card's capture reaching a file through its Save: the capture's own save waited for, the
// first save's folder asked for, the file revealed and confirmed, and the card closed.

namespace {

constexpr double savedFlashHold = 0.3;
// Counted from the end of the hold, not from the start: a card that stays open shows its flash for
// 0.3 + 0.8 = 1.1 seconds.
constexpr double savedFlashRevert = 0.8;

} // namespace

// Falls back to the primary display when no pile holds the card, so a toast about a card closed
// meanwhile still has a display. Empty only when that lookup finds no display either.
std::optional<DisplayId> QuickAccessController::cardDisplay(const QUuid& cardID) const
{
    const HostPtr host = hostHolding(cardID);
    const auto on = host ? displayOf(*host) : primaryDisplay();
    return on ? std::optional(on->id) : std::nullopt;
}

void QuickAccessController::saveCard(const QUuid& id, const EncodedImage& image, const QDateTime& date, double pixelScale,
                                     const QUuid& historyID)
{
    QPointer<QuickAccessController> self(this);
    // Checked before the card's own savedURL: while the capture's save is running the card may
    // have no file yet, and going on from here would write a second one.
    if (const auto pending = m_pendingCaptureSaves.constFind(id); pending != m_pendingCaptureSaves.cend()) {
        // The capture is being saved already: that file is the card's, unless it fails.
        Platform::whenFinished<std::optional<QString>>(
            *pending, this, [self, id, image, date, pixelScale, historyID](const std::optional<std::optional<QString>>& r) {
                if (!self)
                    return;
                // Must come before the retry below. With the entry still in place, saveCard would
                // find the same finished save and wait on it again instead of writing the file.
                self->m_pendingCaptureSaves.remove(id);
                // Two ways to fail become one: the outer optional is empty when the save gave no
                // result at all, the inner one when it ended without a file.
                const std::optional<QString> file = r ? *r : std::nullopt;
                if (!file) {
                    self->saveCard(id, image, date, pixelScale, historyID);
                    return;
                }
                // A card closed during the wait needs nothing more: its file is written, and there
                // is no card left to mark or flash.
                const HostPtr host = self->hostHolding(id);
                if (!host)
                    return;
                host->pile().setSavedURL(file, id);
                self->revealSaved(id, *file);
            });
        return;
    }
    const HostPtr host = hostHolding(id);
    const auto card = host ? host->pile().card(id) : nullptr;
    if (!card)
        return;
    if (card->savedURL) {
        // Saved before: shown again, not written again.
        revealSaved(id, *card->savedURL);
        return;
    }
    // Only the first save asks. The answer goes straight to writeCardFile and not back through
    // saveCard, so a card closed while the prompt was open is still saved. A cancelled prompt
    // writes nothing and leaves the card as it was.
    if (!defaults().isStored(PreferenceKeys::saveLocationBookmark)) {
        promptForFirstSaveLocation([self, id, image, date, pixelScale, historyID](bool chosen) {
            if (self && chosen)
                self->writeCardFile(id, image, date, pixelScale, historyID);
        });
        return;
    }
    writeCardFile(id, image, date, pixelScale, historyID);
}

void QuickAccessController::writeCardFile(const QUuid& id, const EncodedImage& image, const QDateTime& date, double pixelScale,
                                          const QUuid& historyID)
{
    // The pixels are decoded away from the main thread; a PNG file is the bytes as they are.
    QPointer<QuickAccessController> self(this);
    // Exactly what is written is settled here: the decoded pixels and the encoded bytes go on
    // together, and the captured image keeps the bytes at hand until the decoding is done. If
    // decoding fails, the second callback reports it and the card is left unchanged.
    image.withPixels(this, [self, id, image, date, pixelScale, historyID](const QImage& pixels) {
        if (self)
            self->writeCardFile(id, pixels, image.bytes(), date, pixelScale, historyID);
    }, [self, id] {
        if (self && self->m_env.showSaveFailedToast)
            self->m_env.showSaveFailedToast(QStringLiteral("The image is empty or too large to save."), self->cardDisplay(id));
    });
}

void QuickAccessController::writeCardFile(const QUuid& id, const QImage& image, const std::optional<QByteArray>& png,
                                          const QDateTime& date, double pixelScale, const QUuid& historyID)
{
    const CaptureCard::SaveOutcome outcome =
        m_env.saveToDefaultLocation ? m_env.saveToDefaultLocation(image, date, pixelScale, png) : CaptureCard::SaveOutcome{};
    if (!outcome.file) {
        // The card stays; the user hears why nothing was saved.
        if (m_env.showSaveFailedToast)
            m_env.showSaveFailedToast(outcome.error, cardDisplay(id));
        return;
    }
    // Done before the host is looked up, so the history learns the path even when the card has
    // been closed.
    if (m_env.setHistorySavedPath)
        m_env.setHistorySavedPath(*outcome.file, historyID);
    const HostPtr host = hostHolding(id);
    if (!host) {
        // Closed while the folder was being chosen: saved all the same.
        if (m_env.reveal)
            m_env.reveal(*outcome.file);
        // revealSaved is not used here since there is no card to flash or close. With no host,
        // cardDisplay gives the primary display.
        if (m_env.showSavedToast)
            m_env.showSavedToast(*outcome.file, cardDisplay(id));
        return;
    }
    // The card now has its file: saving again shows it instead of writing another.
    host->pile().setSavedURL(outcome.file, id);
    revealSaved(id, *outcome.file);
}

// Shared ending for a new file, one saved earlier and one written by the capture's own save.
// Showing an existing file again therefore also closes the card.
void QuickAccessController::revealSaved(const QUuid& id, const QString& file)
{
    if (m_env.reveal)
        m_env.reveal(file);
    if (m_env.showSavedToast)
        m_env.showSavedToast(file, cardDisplay(id));
    confirmSavedThenClose(id);
}

void QuickAccessController::confirmSavedThenClose(const QUuid& id)
{
    if (const HostPtr host = hostHolding(id))
        host->pile().setSavedFlash(true, id);
    QPointer<QuickAccessController> self(this);
    // The card is looked up afresh when the hold ends, so an edit or freeze begun during those 0.3
    // seconds still keeps it open.
    m_env.scheduler->after(savedFlashHold, [self, id] {
        const HostPtr host = self ? self->hostHolding(id) : nullptr;
        const auto card = host ? host->pile().card(id) : nullptr;
        if (!card)
            return;
        if (!card->isEditing && !card->isFrozen) {
            self->remove(id);
            return;
        }
        // Reached only by a card being edited or frozen: it stays, so its flash has to be switched
        // off again.
        self->m_env.scheduler->after(savedFlashRevert, [self, id] {
            if (const HostPtr h = self ? self->hostHolding(id) : nullptr)
                h->pile().setSavedFlash(false, id);
        });
    });
}

// Calls completion with false when there is no prompt or no folder was picked, and with true once
// a folder is chosen. If the controller is gone by the time the answer comes, completion is not
// called at all.
void QuickAccessController::promptForFirstSaveLocation(std::function<void(bool)> completion)
{
    if (!m_env.folderPrompt) {
        completion(false);
        return;
    }
    QPointer<QuickAccessController> self(this);
    m_env.folderPrompt->ask(Preferences(defaults()).resolvedSaveDirectory(),
                            [self, completion = std::move(completion)](const std::optional<QString>& folder) {
                                if (!self)
                                    return;
                                if (!folder) {
                                    completion(false);
                                    return;
                                }
                                // Stored the way the save service reads its folder.
                                const QByteArray bookmark = Preferences::saveFolderBookmark(*folder);
                                // An empty bookmark is not stored, which leaves the key unset; the
                                // save in hand still goes ahead.
                                if (!bookmark.isEmpty())
                                    self->defaults().set(PreferenceKeys::saveLocationBookmark, bookmark);
                                completion(true);
                            });
}
