#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

// Quarter turns of a card without the editor. The turn is made off the main thread; the card
// is then rebuilt around the turned picture in its place, and its saved file, the clipboard
// and the record of the capture follow. A turn chosen while another is under way waits for
// it and starts from its result.

void QuickAccessController::rotateCard(const QUuid& cardID, const CaptureResult& result,
                                       const std::optional<CaptureResult>& baseResult, const AnnotationList& annotations,
                                       bool clockwise)
{
    if (!hostHolding(cardID))
        return;
    if (const auto under = m_turns.constFind(cardID); under != m_turns.cend()) {
        (*under)->push_back(clockwise);
        return;
    }
    const auto turns = std::make_shared<std::deque<bool>>();
    m_turns.insert(cardID, turns);
    startTurn(cardID, result, baseResult, annotations, clockwise, turns);
}

void QuickAccessController::startTurn(const QUuid& cardID, const CaptureResult& result,
                                      const std::optional<CaptureResult>& baseResult, const AnnotationList& annotations,
                                      bool clockwise, const std::shared_ptr<std::deque<bool>>& turns)
{
    const QImage image = result.image;
    const QFuture<std::optional<QImage>> turn =
        m_env.rotate ? m_env.rotate(image, clockwise)
                     : QtConcurrent::run([image, clockwise] { return ImageExtensions::rotated90(image, clockwise); });
    QPointer<QuickAccessController> self(this);
    Platform::whenFinished<std::optional<QImage>>(
        turn, this, [self, cardID, result, baseResult, annotations, turns](const std::optional<std::optional<QImage>>& turned) {
            // The card closed meanwhile: its turns went with it, whatever card has its id now.
            if (!self || self->m_turns.value(cardID) != turns)
                return;
            const bool made = turned && *turned && !(*turned)->isNull();
            const std::optional<CaptureResult> now =
                made ? self->applyRotation(**turned, cardID, result, baseResult, annotations) : std::nullopt;
            if (!now || turns->empty()) {
                self->m_turns.remove(cardID);
                return;
            }
            const bool next = turns->front();
            turns->pop_front();
            self->startTurn(cardID, *now, baseResult, annotations, next, turns);
        });
}

std::optional<CaptureResult> QuickAccessController::applyRotation(const QImage& turned, const QUuid& cardID,
                                                                  const CaptureResult& result,
                                                                  const std::optional<CaptureResult>& baseResult,
                                                                  const AnnotationList& annotations)
{
    const HostPtr host = hostHolding(cardID);
    const auto old = host ? host->pile().card(cardID) : nullptr;
    if (!old)
        return std::nullopt; // closed while the picture was being turned
    CaptureResult turnedResult = result;
    turnedResult.image = turned;
    const double scale = result.pixelScale;

    QPointer<QuickAccessController> self(this);
    if (old->savedURL) {
        if (m_env.overwriteSaved) {
            Platform::whenFinished<bool>(m_env.overwriteSaved(turned, *old->savedURL, scale), this,
                                         [self, cardID](const std::optional<bool>& written) {
                                             if (written.value_or(false) || !self)
                                                 return;
                                             // Gone, moved out of the save folder or not writable:
                                             // the card no longer claims it.
                                             if (const HostPtr h = self->hostHolding(cardID))
                                                 h->pile().setSavedURL(std::nullopt, cardID);
                                         });
        }
    } else if (const auto pending = m_pendingCaptureSaves.constFind(cardID); pending != m_pendingCaptureSaves.cend()) {
        // The capture's own save tells the card its file; this only turns what it wrote.
        Platform::whenReady<std::optional<QString>>(*pending, QCoreApplication::instance(),
                                                    [overwrite = m_env.overwriteSaved, turned, scale](const std::optional<QString>& file) {
                                                        if (file && overwrite)
                                                            overwrite(turned, *file, scale);
                                                    });
    }

    const auto card = makeCard(cardID, turnedResult, baseResult, annotations, old->savedURL, false, std::nullopt, std::nullopt);
    host->pile().replace(cardID, card);
    if (m_env.noteEdit)
        m_env.noteEdit(cardID, turned, baseResult ? std::optional(baseResult->image) : std::nullopt, annotations, old->savedURL);
    if (old->didCopyToClipboard) {
        if (m_env.copyImage)
            m_env.copyImage(turned);
        markCopied(cardID);
    }
    if (m_editingCards.contains(cardID))
        host->pile().setEditing(true, cardID);
    if (old->isFrozen) {
        host->pile().setFrozen(true, cardID);
        host->pile().setDeadline(std::nullopt, 0, cardID);
    } else {
        armTimer(*card, *host);
    }
    detectQRCode(cardID, turned);
    return turnedResult;
}
