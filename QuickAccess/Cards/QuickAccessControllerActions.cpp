#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QCoreApplication>
#include <QPromise>

// Every card is built here, with the closures its views and menus call.

namespace {

// The card face is drawn from a copy that covers its largest size at the pixel density of the
// sharpest display.
const QSizeF previewCovers(250, 177.5);
// A card's drag file is written this long after the card is built.
constexpr double dragFileDelay = 0.7;

// The drag file a card hands out, once written. A file nobody was handed goes with the card;
// one handed out (dragged, opened elsewhere, mailed) stays for whoever took it until quit.
struct DragURLCache {
    explicit DragURLCache(std::function<void(const QString&)> remove) : remove(std::move(remove)) {}
    ~DragURLCache()
    {
        if (url && !handedOut && remove)
            remove(*url);
    }
    DragURLCache(const DragURLCache&) = delete;
    DragURLCache& operator=(const DragURLCache&) = delete;

    const std::function<void(const QString&)> remove;
    std::optional<QString> url;
    bool handedOut = false;
};

CaptureResult withoutPixels(CaptureResult result)
{
    result.image = QImage();
    return result;
}

} // namespace

double QuickAccessController::previewPixelsPerPoint() const
{
    double scale = 1;
    for (const Display& d : displays())
        scale = std::max(scale, d.pixelScale);
    return scale;
}

EncodedImage QuickAccessController::keptImage(const QImage& pixels, const std::optional<EncodedImage::PNGTask>& png) const
{
    if (png)
        return EncodedImage(pixels, png);
    return EncodedImage(pixels, m_env.encodePNG ? std::optional(m_env.encodePNG(pixels)) : std::nullopt);
}

std::shared_ptr<CaptureCard> QuickAccessController::makeCard(
    const QUuid& id, const CaptureResult& result, const std::optional<CaptureResult>& baseResult,
    const AnnotationList& annotations, const std::optional<QString>& savedURL, bool didCopyToClipboard,
    const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG, const std::optional<QFuture<QImage>>& pendingFull)
{
    const std::optional<QImage> preview =
        ImageExtensions::downsampled(result.image, previewCovers, InterpolationQuality::high, previewPixelsPerPoint());
    const bool needsBackdrop = ImageExtensions::hasVisibleTransparency(preview ? *preview : result.image);
    const bool transparent = preview ? ImageExtensions::hasVisibleTransparency(result.image) : needsBackdrop;
    const QDateTime date = result.date;
    const double scale = result.pixelScale;
    const QUuid historyID = result.id;

    // No closure keeps the pixels: they stay only until their PNG bytes are there (the
    // capture's one encoding, which is of the full image: a quick image keeps its pixels until
    // the full one replaces it).
    CardCapture held;
    held.result = withoutPixels(result);
    held.image = pendingFull ? EncodedImage(result.image) : keptImage(result.image, sharedPNG);
    if (baseResult) {
        held.base = withoutPixels(*baseResult);
        held.baseImage = baseResult->image.cacheKey() == result.image.cacheKey() ? held.image : keptImage(baseResult->image, std::nullopt);
    }
    held.annotations = annotations;
    const EncodedImage image = held.image;

    QPointer<QuickAccessController> self(this);
    CaptureCard::Actions actions;
    const auto editFrom = [self, id, annotations = held.annotations](const CaptureResult& base) {
        if (self)
            self->beginEditing(id, base, annotations);
    };
    actions.onEdit = [self, held, pendingFull, editFrom] {
        if (!self)
            return;
        if (!pendingFull) {
            held.restoreEditBase(self, editFrom);
            return;
        }
        // The editor gets the final picture once it is there (the first one, should none come).
        Platform::whenFinished<QImage>(*pendingFull, self, [self, held, editFrom](const std::optional<QImage>& full) {
            if (!self)
                return;
            if (full && !full->isNull())
                editFrom(CardCapture::withImage(held.base.value_or(held.result), *full));
            else
                held.restoreEditBase(self, editFrom);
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
                copy(EncodedImage(full));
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
                self->saveCard(id, EncodedImage(full), date, scale, historyID);
        });
    };
    actions.onPin = [self, id, image, scale] {
        if (!self)
            return;
        const HostPtr host = self->hostHolding(id);
        const auto on = host ? self->displayOf(*host) : self->primaryDisplay();
        const std::optional<DisplayId> display = on ? std::optional(on->id) : std::nullopt;
        // The pin opens once the card has gone, with the pixels decoded.
        self->remove(id, [pin = self->m_env.pin, image, scale, display] {
            if (!pin)
                return;
            image.withPixels(QCoreApplication::instance(), [pin, scale, display](const QImage& pixels) { pin(pixels, scale, display); });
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
        // A cancelled or failed recognition, or pixels that cannot be had, give nothing.
        auto text = std::make_shared<QPromise<std::optional<OCR::OCRResult>>>();
        text->start();
        const auto give = [text](const std::optional<OCR::OCRResult>& result) {
            text->addResult(result);
            text->finish();
        };
        Platform::whenFinished<QImage>(image.pixels(), QCoreApplication::instance(), [recognize, give](const std::optional<QImage>& pixels) {
            if (!pixels || pixels->isNull()) {
                give(std::nullopt);
                return;
            }
            Platform::whenFinished<OCR::OCRResult>(recognize(*pixels), QCoreApplication::instance(), give);
        });
        return text->future();
    };
    actions.openWithOCR = [self, editors = m_env.editors, held](const OCR::OCRResult& text) {
        if (!self)
            return;
        held.image.withPixels(self, [editors, result = held.result, text](const QImage& pixels) {
            // An editor of its own: tied to no card, it reports nothing back.
            EditorViewModel* model =
                editors ? editors->open(CardCapture::withImage(result, pixels), {}, std::nullopt, std::nullopt, EditorCallbacks{}) : nullptr;
            if (!model)
                return;
            model->setOcrResult(text);
            model->setShowLiveText(true);
        });
    };

    // A PNG drag file is the capture's own bytes (a quick image's are the full image's); any
    // other format is encoded from the pixels.
    const std::optional<EncodedImage::PNGTask> dragPNG = pendingFull ? sharedPNG : image.png();
    const bool pngFile = dragPNG && (m_env.resolvedFormat ? m_env.resolvedFormat(image.size(), transparent) : ImageFormat::png) == ImageFormat::png;
    const auto cache = std::make_shared<DragURLCache>(m_env.removeTempFile);
    actions.dragFileURL = [cache, write = m_env.writeTempImage, writeFile = m_env.writeTempFile, pngFile, image,
                           date]() -> std::optional<QString> {
        if (!cache->url) {
            // Asked as the drag starts: it cannot wait for a worker.
            if (const auto bytes = image.bytes(); bytes && writeFile && pngFile)
                cache->url = writeFile(*bytes, QStringLiteral("png"), date);
            else
                cache->url = write ? write(image.pixelsNow(), date) : std::nullopt;
        }
        cache->handedOut = cache->handedOut || cache->url;
        return cache->url;
    };
    actions.silentSave = [save = m_env.saveToDefaultLocation, record = m_env.setHistorySavedPath, image, date, scale,
                          historyID] {
        CaptureCard::SaveOutcome outcome;
        if (!save)
            return outcome;
        // Its callers need the answer now: the pixels are decoded here.
        outcome = save(image.pixelsNow(), date, scale, image.bytes());
        if (outcome.file && record)
            record(*outcome.file, historyID);
        return outcome;
    };
    // The menu's items act on the capture as this card holds it.
    actions.contextMenu = [self, id, held]() -> QMenu* { return self ? self->quickActionsMenu(id, held) : nullptr; };

    auto card = std::make_shared<CaptureCard>(id, image, scale, date, needsBackdrop, didCopyToClipboard, std::move(actions));
    card->savedURL = savedURL;
    card->visiblyTransparent = transparent;
    // A face that the bytes will stand for is drawn from a copy of its own.
    card->previewImage = preview ? preview : (image.png() ? std::optional(result.image) : std::nullopt);

    // The drag file, written ahead so that a drag starts at once.
    m_env.scheduler->after(dragFileDelay, [self, id, held = std::weak_ptr(cache), image, date, pngFile, dragPNG] {
        if (!self || !self->m_env.inBackground || !self->liveCardIDs().contains(id))
            return;
        const CardEnvironment& env = self->m_env;
        auto work = [writeFile = env.writeTempFile, writeImage = env.writeTempImage, image, date, pngFile,
                     dragPNG]() -> std::optional<QString> {
            if (pngFile && writeFile) {
                CaptureWorkers::waitFor(*dragPNG);
                if (const std::optional<QByteArray> data = Platform::resultOf(*dragPNG).value_or(std::nullopt))
                    return writeFile(*data, QStringLiteral("png"), date);
            }
            return writeImage ? writeImage(image.pixelsNow(), date) : std::nullopt;
        };
        Platform::whenReady<std::optional<QString>>(
            env.inBackground(std::move(work)), self, [held, remove = env.removeTempFile](const std::optional<QString>& url) {
                if (!url)
                    return;
                // A drag that came first keeps the file it wrote; this one, like one written for a
                // card that went meanwhile, nobody is handed.
                if (const auto cache = held.lock(); cache && !cache->url)
                    cache->url = url;
                else if (remove)
                    remove(*url);
            });
    });
    return card;
}
