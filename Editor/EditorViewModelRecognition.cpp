// Recognising the text and QR codes of the open image, and the selectable text layer.

#include "Editor/EditorViewModel.h"

#include "OCR/OCRComposer.h"
#include "Platform/FutureWatch.h"
#include "Utilities/ClipboardService.h"

using Platform::Size;
using QRCodes = std::vector<OCR::QRCodeDetector::QRCode>;

namespace {

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// Text wholly redacted leaves the clipboard as it was.
void copyText(const QString& text)
{
    if (!isBlank(text))
        ClipboardService::copyText(text);
}

} // namespace

void EditorViewModel::runOCR(bool showOverlay)
{
    if (m_isRunningOCR) {
        // A request to see the text is not dropped: the running recognition shows it.
        if (showOverlay) {
            pendingShowLiveText = true;
            setExtractingText(true);
        }
        return;
    }
    setRunningOCR(true);
    if (showOverlay) {
        setExtractingText(true);
        setSelectedID(std::nullopt);
        setTool(EditorTool::select);
    }
    const QImage image = m_baseImage;
    const Size size = m_displaySize;

    // Both run side by side off the main thread. A failed or cancelled recognition counts as no
    // text, so the run always ends (cancellation is caught first: a failure handler cannot read
    // a cancelled future). The watchers die with this view model, and the result with them.
    m_ocrToken = std::make_shared<OCR::VisionOCREngine::Token>();
    const QFuture<std::optional<OCR::OCRResult>> text =
        (m_services.recognize ? m_services.recognize(image, m_ocrToken) : QtFuture::makeReadyFuture(OCR::OCRResult()))
            .then([](const OCR::OCRResult& result) { return std::optional<OCR::OCRResult>(result); })
            .onCanceled([] { return std::optional<OCR::OCRResult>(); })
            .onFailed([] { return std::optional<OCR::OCRResult>(); });
    const QFuture<QRCodes> codes = (m_services.detectQRCodes ? m_services.detectQRCodes(image) : QtFuture::makeReadyFuture(QRCodes()))
                                       .onCanceled([] { return QRCodes(); })
                                       .onFailed([] { return QRCodes(); });
    Platform::whenReady<std::optional<OCR::OCRResult>>(text, this, [this, codes, showOverlay, image, size](const std::optional<OCR::OCRResult>& found) {
        Platform::whenReady<QRCodes>(codes, this, [this, found, showOverlay, image, size](const QRCodes& qr) {
            finishOCR(showOverlay, image, size, found, qr);
        });
    });
}

void EditorViewModel::finishOCR(bool showOverlay, const QImage& image, Size size, const std::optional<OCR::OCRResult>& text,
                                const QRCodes& codes)
{
    const OCR::OCRResult merged = OCR::OCRComposer::merged(text, codes);
    setRunningOCR(false);
    setExtractingText(false);
    if (m_baseImage.cacheKey() != image.cacheKey() || m_displaySize != size) {
        pendingShowLiveText = false; // it described another image
        return;
    }
    didAttemptHighlighterOCR = true;
    if (isBlank(merged.fullText)) {
        pendingShowLiveText = false;
        return;
    }
    setOcrResult(merged);
    if (showOverlay || pendingShowLiveText) {
        if (showOverlay)
            setShowLiveText(true); // the tool went to select when the run began
        else
            showTextLayerSelecting();
        copyText(visibleText()->fullText);
    }
    pendingShowLiveText = false;
    resnapFreehandHighlights();
}

void EditorViewModel::showTextLayerSelecting()
{
    setShowLiveText(true);
    setSelectedID(std::nullopt);
    setTool(EditorTool::select);
}

void EditorViewModel::toggleLiveText()
{
    if (m_ocrResult) {
        if (m_showLiveText)
            setShowLiveText(false);
        else
            showTextLayerSelecting();
        return;
    }
    runOCR(true); // while one runs, that one shows its result
}

void EditorViewModel::copyAllOCRText()
{
    if (const auto& text = visibleText())
        copyText(text->fullText);
}
