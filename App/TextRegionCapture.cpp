/*
 * Copies the text and QR payloads found in an image to the clipboard and reports the outcome in a
 * toast. A reading may start early through readAhead(); runOCR() takes it over when the pixels are
 * the same, or else starts its own, then waits for the text and the codes in turn. The state
 * shared between calls is the token of the current reading, the one reading held ahead and a
 * running extraction number, which tells a finished reading whether it is still the latest. The
 * host may go away while work runs, so the callbacks check for it before they use it.
 */
#include "App/TextRegionCapture.h"

#include "App/CaptureRunHost.h"
#include "Capture/Imaging/EncodedImage.h"
#include "Capture/CaptureTrace.h"
#include "Capture/DisplayHelpers.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "OCR/OCRComposer.h"
#include "OCR/OCRError.h"
#include "Platform/FutureWatch.h"
#include "Platform/Log.h"
#include "QuickAccess/Toasts/ToastController.h"

#include <QPointer>

namespace {

// Whitespace alone does not count, so a recognition that returns only blanks or line breaks is
// treated as having found no text.
bool hasText(const QString& text) { return !text.trimmed().isEmpty(); }

} // namespace

TextRegionCapture::TextRegionCapture(Engines engines, QObject* parent) : QObject(parent), m_engines(std::move(engines)) {}

ToastContent TextRegionCapture::spinnerContent()
{
    ToastContent content;
    content.message = QStringLiteral("Extracting text…");
    content.icon = QStringLiteral("checkmark");
    content.iconTint = Theme::Colors::success().current();
    content.showsSpinner = true;
    return content;
}

// Picks the toast from three facts in a fixed order: text without codes, then any codes, then a
// failure, then nothing found. A failed recognition beside a found QR code is therefore shown as a
// copied code, and its failure text appears only in the log. The last two cases clear `copied` and
// offer no editor button.
ToastContent TextRegionCapture::resultContent(const Recognition& ocr, const std::vector<OCR::QRCodeDetector::QRCode>& codes,
                                              std::function<void()> openEditor)
{
    QStringList payloads;
    for (const auto& code : codes)
        payloads << code.payload;
    const QString fullText = ocr.result ? ocr.result->fullText : QString();
    const bool textFound = hasText(fullText);

    ToastAction editor;
    editor.title = QStringLiteral("Open editor");
    editor.handler = std::move(openEditor);
    std::optional<ToastAction> link;
    // Stops at the first payload that openLink() turns into an action, so a capture with several
    // links gets one link button, placed before the editor's.
    for (const QString& payload : payloads) {
        if ((link = ToastController::openLink(payload)))
            break;
    }

    ToastContent content;
    content.copied = true;
    if (textFound && payloads.isEmpty()) {
        content.message = QStringLiteral("Text copied to the clipboard");
        content.detail = OCR::OCRComposer::preview(fullText);
        content.icon = QStringLiteral("doc.on.clipboard.fill");
        content.iconTint = Theme::Colors::success().current();
        content.actions = {editor};
        content.detailStyle = ToastDetailStyle::preview;
    } else if (!payloads.isEmpty()) {
        content.message = textFound ? QStringLiteral("Text and QR code copied") : ToastController::qrMessage(int(payloads.size()));
        content.detail = ToastController::qrDetail(payloads);
        content.icon = textFound ? QStringLiteral("doc.on.clipboard.fill") : QStringLiteral("qrcode");
        content.iconTint = textFound ? Theme::Colors::success().current() : Theme::Colors::accent().current();
        if (link)
            content.actions.push_back(*link);
        content.actions.push_back(editor);
    } else if (!ocr.failure.isEmpty()) {
        // A recognition that failed is not an area without text: the user is told, and why.
        content.message = QStringLiteral("Text could not be extracted");
        content.detail = ocr.failure;
        content.icon = QStringLiteral("exclamationmark.triangle.fill");
        content.iconTint = QColor(0xFF, 0x6B, 0x6B); // toasts are always dark
        content.copied = false;
        content.failure = true;
    } else {
        content.message = QStringLiteral("No text found in the capture");
        content.icon = QStringLiteral("text.viewfinder");
        content.iconTint = Theme::Colors::textSecondary().current();
        content.copied = false;
    }
    return content;
}

void TextRegionCapture::prepare(double displayPixels)
{
    // The limit is 3 x 3840 x 2160 = 24,883,200 pixels and is inclusive: three 4K displays still
    // prewarm, a fourth brings 33,177,600 and does not.
    if (m_engines.prewarm && displayPixels <= mostPixelsToLoadBeside)
        m_engines.prewarm();
}

// Starts both engines before either result is waited for. The token is given to the recogniser
// alone, so cancelling or abandoning it does not reach the QR detection.
TextRegionCapture::Reading TextRegionCapture::startReading(const QImage& image)
{
    const auto trace = [](const QString& stage) { CaptureTrace::mark([&] { return QStringLiteral("text ") + stage; }); };
    auto token = std::make_shared<OCR::VisionOCREngine::Token>();
    QFuture<OCR::OCRResult> text = m_engines.recognize(image, token, trace);
    return {std::move(token), std::move(text), m_engines.detectQRCodes(image)};
}

void TextRegionCapture::readAhead(const QImage& image)
{
    // One reading ahead is held at a time; the earlier one is abandoned before the new one takes
    // its place.
    dropAhead();
    CaptureTrace::mark([&] { return QStringLiteral("text reading ahead (%1 x %2)").arg(image.width()).arg(image.height()); });
    // The image is kept beside its reading because runOCR() compares it with the captured one to
    // decide whether the reading still applies.
    m_ahead.emplace(image, startReading(image));
}

void TextRegionCapture::dropAhead()
{
    // The token must be told before the reset, which gives up this object's hold on it.
    if (m_ahead)
        m_ahead->second.token->abandon();
    m_ahead.reset();
}

// Runs one extraction from pixels to clipboard and toast. It returns once the work is started and
// the spinner shown; the rest happens in the callbacks, which carry the image, the record and the
// extraction number by value.
void TextRegionCapture::runOCR(CaptureRunHost& host, const QImage& image, double pixelScale)
{
    CaptureTrace::mark([&] { return QStringLiteral("text pixels in hand (%1 x %2)").arg(image.width()).arg(image.height()); });
    // The record's pixels are kept apart, as the toast keeps them (encoded).
    const CaptureResult record{QUuid::createUuid(), QImage(), CaptureMode::ocrRegion, std::nullopt, QDateTime::currentDateTime(), pixelScale};
    // The previous extraction's recognition is told to stop. Its callbacks may still arrive, which
    // is what the extraction number below guards against.
    if (m_token)
        m_token->cancel();
    // Both start now and run side by side, unless the same pixels were read ahead while the hand
    // rested on them.
    std::optional<Reading> reading;
    // QImage compares contents, not identity, so a separate copy with equal pixels matches too.
    // The exchange empties m_ahead as it takes the reading out.
    if (m_ahead && m_ahead->first == image)
        reading = std::exchange(m_ahead, std::nullopt)->second;
    // Reaches only a reading of other pixels. A matching one has already been moved out, so its
    // token is not abandoned while this extraction depends on it.
    dropAhead();
    if (!reading)
        reading = startReading(image);
    m_token = reading->token;
    // Each extraction keeps its own number. If number 1 finishes after number 2 has begun, 1 no
    // longer equals m_extraction and its result is dropped.
    const quint64 extraction = ++m_extraction;

    // A recognition cancelled, with the cancellation error or without one (the engine's queued
    // work at quit), gives no text; one that failed says why. The cancellation is handled first,
    // since a failure handler would read its missing result.
    QFuture<Recognition> recognition =
        reading->text
            .then([](const OCR::OCRResult& result) { return Recognition{result, {}}; })
            .onCanceled([] { return Recognition{}; })
            .onFailed([](const OCR::OCRError& error) {
                // A cancellation becomes an empty Recognition, with neither result nor failure
                // text, so it is not logged or shown as an error.
                return error.isCancellation() ? Recognition{} : Recognition{std::nullopt, QString::fromStdString(error.what())};
            })
            .onFailed([](const std::exception& error) { return Recognition{std::nullopt, QString::fromStdString(error.what())}; })
            .onFailed([] { return Recognition{std::nullopt, QStringLiteral("The recogniser failed.")}; });
    const QFuture<std::vector<OCR::QRCodeDetector::QRCode>> codes = reading->codes;

    // The spinner shows while they run: showing its window first would only hold them back.
    if (ToastInterface* toasts = host.toasts()) {
        // The toast is asked for on the screen under the mouse; without such a screen no display
        // is named.
        const auto screen = DisplayHelpers::screenUnderMouse();
        toasts->present(spinnerContent(), screen ? std::optional(screen->id) : std::nullopt, true);
    }

    // The callbacks outlive this call, so they hold the host weakly instead of through the
    // reference.
    QPointer<CaptureRunHost> target(&host);
    // The codes are waited for only after the text, but both have been running since
    // startReading(), so the total wait is that of the slower one, not the sum.
    Platform::whenReady<Recognition>(recognition, this, [this, target, codes, extraction, record, image](const Recognition& ocr) {
        CaptureTrace::mark([] { return QStringLiteral("text recognised"); });
        Platform::whenReady<std::vector<OCR::QRCodeDetector::QRCode>>(codes, this, [this, target, ocr, extraction, record, image](const std::vector<OCR::QRCodeDetector::QRCode>& found) {
            // Checked before the clipboard and the toast are touched, so a late result cannot
            // overwrite those of a newer extraction.
            if (extraction != m_extraction || !target)
                return; // a newer extraction took over
            QStringList payloads;
            for (const auto& code : found)
                payloads << code.payload;
            if (!ocr.failure.isEmpty())
                Platform::logFailure(QStringLiteral("Text recognition failed: ") + ocr.failure);
            const QString clipboard = OCR::OCRComposer::clipboardText(ocr.result ? ocr.result->fullText : QString(), payloads);
            CaptureTrace::mark([] { return QStringLiteral("text composed"); });
            // When the composed text is empty, the clipboard keeps what it held before.
            if (!clipboard.isEmpty() && m_engines.copyText) {
                m_engines.copyText(clipboard);
                CaptureTrace::mark([] { return QStringLiteral("text clipboard owned"); });
            }

            // The editor shows what was found as selectable text at once; with nothing found
            // it recognises the picture itself. Until then the toast keeps the picture as its
            // PNG, not its pixels: those of a large screen are a hundred megabytes and more.
            const EncodedImage picture(image, m_engines.encodePNG ? std::optional(m_engines.encodePNG(image)) : std::nullopt);
            // The button may be pressed long after these callbacks have returned, so the work
            // holds its data by value. The text and the codes are merged now, once, and not at the
            // press.
            auto openEditor = [target, record, picture, merged = OCR::OCRComposer::merged(ocr.result, found)] {
                if (!target)
                    return;
                // The pixels come back through a callback, and the host may go in between, so it
                // is checked again there.
                picture.withPixels(target, [target, record, merged](const QImage& pixels) {
                    if (!target || !target->editorManager())
                        return;
                    // The record was made with an empty image; the pixels go into a copy, which
                    // leaves the captured record as it was.
                    CaptureResult shown = record;
                    shown.image = pixels;
                    EditorViewModel* vm = target->editorManager()->open(shown, {}, std::nullopt, std::nullopt, {});
                    if (!vm)
                        return;
                    if (hasText(merged.fullText)) {
                        vm->setOcrResult(merged);
                        vm->setShowLiveText(true);
                    } else {
                        vm->runOCR(true);
                    }
                });
            };
            // Replaces the spinner's content in the toast already presented, so one extraction
            // does not show two toasts.
            if (ToastInterface* toasts = target->toasts())
                toasts->updateInPlace(resultContent(ocr, found, openEditor), true);
        });
    });
}
