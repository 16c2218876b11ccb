#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QCoreApplication>

// Every card is built here, with the closures its views and menus call.

namespace {

// The card face is drawn from a copy at twice the resolution of its largest size.
const QSizeF previewCovers(250, 177.5);
// A card's drag file is written this long after the card is built.
constexpr double dragFileDelay = 0.7;

// The drag file a card hands out, once written.
struct DragURLCache {
    std::optional<QString> url;
};

} // namespace

std::shared_ptr<CaptureCard> QuickAccessController::makeCard(
    const QUuid& id, const CaptureResult& result, const std::optional<CaptureResult>& baseResult,
    const AnnotationList& annotations, const std::optional<QString>& savedURL, bool didCopyToClipboard,
    const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG, const std::optional<QFuture<QImage>>& pendingFull)
{
    const std::optional<QImage> preview = ImageExtensions::downsampled(result.image, previewCovers, InterpolationQuality::high);
    const bool needsBackdrop = ImageExtensions::hasVisibleTransparency(preview ? *preview : result.image);
    const QImage image = result.image;
    const QDateTime date = result.date;
    const double scale = result.pixelScale;
    const QUuid historyID = result.id;
    const CaptureResult editBase = baseResult.value_or(result);

    QPointer<QuickAccessController> self(this);
    CaptureCard::Actions actions;
    actions.onEdit = [self, id, editBase, annotations, pendingFull] {
        if (!self)
            return;
        if (!pendingFull) {
            self->beginEditing(id, editBase, annotations);
            return;
        }
        // The editor gets the final picture once it is there (the first one, should none come).
        Platform::whenFinished<QImage>(*pendingFull, self,
                                       [self, id, editBase, annotations](const std::optional<QImage>& full) {
                                           if (!self)
                                               return;
                                           CaptureResult upgraded = editBase;
                                           if (full && !full->isNull())
                                               upgraded.image = *full;
                                           self->beginEditing(id, upgraded, annotations);
                                       });
    };
    actions.onCopy = [self, id, image, pendingFull] {
        if (!self)
            return;
        // A card open in the editor copies what the editor shows.
        if (self->m_editingCards.contains(id) && self->m_env.editors && self->m_env.editors->commitAndClose(id, true))
            return;
        const auto copy = self->m_env.copyImage;
        if (!pendingFull) {
            if (copy)
                copy(image);
            self->markCopied(id);
            return;
        }
        // Copied even when the card has gone meanwhile; only the mark needs the controller.
        Platform::whenReady<QImage>(*pendingFull, QCoreApplication::instance(), [self, id, copy](const QImage& full) {
            if (copy)
                copy(full);
            if (self)
                self->markCopied(id);
        });
    };
    actions.onSave = [self, id, image, date, scale, historyID, pendingFull] {
        if (!self)
            return;
        if (self->m_editingCards.contains(id) && self->m_env.editors && self->m_env.editors->commitAndClose(id, false)) {
            // The commit may have rebuilt the card with the edited picture: that card saves.
            const HostPtr host = self->hostHolding(id);
            if (const auto card = host ? host->pile().card(id) : nullptr)
                card->actions.onSave();
            return;
        }
        if (!pendingFull) {
            self->saveCard(id, image, date, scale, historyID);
            return;
        }
        Platform::whenReady<QImage>(*pendingFull, self, [self, id, date, scale, historyID](const QImage& full) {
            if (self)
                self->saveCard(id, full, date, scale, historyID);
        });
    };
    actions.onPin = [self, id, image, scale] {
        if (!self)
            return;
        const HostPtr host = self->hostHolding(id);
        const auto on = host ? self->displayOf(*host) : self->primaryDisplay();
        const std::optional<DisplayId> display = on ? std::optional(on->id) : std::nullopt;
        // The pin opens once the card has gone.
        self->remove(id, [pin = self->m_env.pin, image, scale, display] {
            if (pin)
                pin(image, scale, display);
        });
    };
    actions.onClose = [self, id] {
        if (self)
            self->remove(id);
    };
    actions.canFreeze = [self] { return self && !self->duration().isUntilDismissed(); };
    actions.onToggleFreeze = [self, id] {
        if (self)
            self->toggleFreeze(id);
    };
    actions.recognizeText = [recognize = m_env.recognize, image] {
        if (!recognize)
            return QtFuture::makeReadyFuture(std::optional<OCR::OCRResult>());
        // A cancelled or failed recognition gives nothing; cancellation is handled first, as a
        // failure handler would read the missing result of a future cancelled without an error.
        return recognize(image)
            .then([](const OCR::OCRResult& text) { return std::optional(text); })
            .onCanceled([] { return std::optional<OCR::OCRResult>(); })
            .onFailed([] { return std::optional<OCR::OCRResult>(); });
    };
    actions.openWithOCR = [editors = m_env.editors, result](const OCR::OCRResult& text) {
        // An editor of its own: tied to no card, it reports nothing back.
        EditorViewModel* model = editors ? editors->open(result, {}, std::nullopt, std::nullopt, EditorCallbacks{}) : nullptr;
        if (!model)
            return;
        model->setOcrResult(text);
        model->setShowLiveText(true);
    };

    const auto cache = std::make_shared<DragURLCache>();
    actions.dragFileURL = [cache, write = m_env.writeTempImage, image, date]() -> std::optional<QString> {
        if (cache->url)
            return cache->url;
        cache->url = write ? write(image, date) : std::nullopt;
        return cache->url;
    };
    actions.silentSave = [save = m_env.saveToDefaultLocation, record = m_env.setHistorySavedPath, image, date, scale,
                          historyID] {
        CaptureCard::SaveOutcome outcome;
        if (!save)
            return outcome;
        outcome = save(image, date, scale);
        if (outcome.file && record)
            record(*outcome.file, historyID);
        return outcome;
    };
    // The menu's items act on the capture as this card holds it.
    actions.contextMenu = [self, id, result, baseResult, annotations]() -> QMenu* {
        return self ? self->quickActionsMenu(id, result, baseResult, annotations) : nullptr;
    };

    auto card = std::make_shared<CaptureCard>(id, image, scale, date, needsBackdrop, didCopyToClipboard, std::move(actions));
    card->savedURL = savedURL;
    card->previewImage = preview;

    // The drag file, written ahead so that a drag starts at once.
    m_env.scheduler->after(dragFileDelay, [self, id, cache, image, date, sharedPNG] {
        if (!self || !self->m_env.inBackground || !self->liveCardIDs().contains(id))
            return;
        const CardEnvironment& env = self->m_env;
        auto work = [format = env.resolvedFormat, writeFile = env.writeTempFile, writeImage = env.writeTempImage, image, date,
                     sharedPNG]() -> std::optional<QString> {
            if (sharedPNG && format && format(image) == ImageFormat::png && writeFile) {
                if (const std::optional<QByteArray> data = Platform::resultOf(*sharedPNG).value_or(std::nullopt))
                    return writeFile(*data, QStringLiteral("png"), date);
            }
            return writeImage ? writeImage(image, date) : std::nullopt;
        };
        Platform::whenReady<std::optional<QString>>(env.inBackground(std::move(work)), self,
                                                    [cache](const std::optional<QString>& url) {
                                                        // A drag that came first keeps the file it wrote.
                                                        if (!cache->url)
                                                            cache->url = url;
                                                    });
    });
    return card;
}
