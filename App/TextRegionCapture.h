#pragma once

#include "OCR/OCRResult.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/VisionOCREngine.h"
#include "QuickAccess/ToastContent.h"

#include <QFuture>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaptureRunHost;

// The text of a captured region instead of its picture: recognition and QR detection side by
// side, the result on the clipboard as text, and one toast that first shows a spinner and then
// what was copied. A new extraction cancels the one before it. Main thread.
class TextRegionCapture : public QObject {
    Q_OBJECT
public:
    struct Engines {
        std::function<QFuture<OCR::OCRResult>(const QImage&, std::shared_ptr<OCR::VisionOCREngine::Token>,
                                              OCR::VisionOCREngine::Progress)>
            recognize;
        std::function<QFuture<std::vector<OCR::QRCodeDetector::QRCode>>(const QImage&)> detectQRCodes;
        std::function<void(const QString&)> copyText;
        std::function<void()> prewarm;  // loads the recogniser ahead of the first image
        // The PNG the toast keeps of the capture for "Open editor" instead of its pixels;
        // without one it keeps the pixels.
        std::function<QFuture<std::optional<QByteArray>>(const QImage&)> encodePNG;
    };

    explicit TextRegionCapture(Engines engines, QObject* parent = nullptr);

    // A text capture has begun over displays of `displayPixels` in all: the recogniser, released
    // while idle, loads while the user aims, unless the displays are so large that their stills
    // and the overlay's pixels are already most of what the capture may hold; it then loads
    // once the overlay has given its pixels back, with the capture's own.
    void prepare(double displayPixels);

    // Beyond this many display pixels (three 4K displays) the recogniser waits for the overlay
    // to end: the stills and the overlay's pixels come to 8 bytes a pixel, near 200 MB here.
    static constexpr double mostPixelsToLoadBeside = 3.0 * 3840 * 2160;

    void runOCR(CaptureRunHost& host, const QImage& image, double pixelScale);

    // Starts reading `image` while the selection is still being made (the hand rests on it); the
    // capture that follows with the same pixels takes the reading over, any other abandons it.
    void readAhead(const QImage& image);
    // Abandons the reading begun ahead, if any: the selection moved on or ended without text.
    void dropAhead();

    // A reading ahead is for areas a reading takes a fraction of a second over: a larger one
    // would copy its pixels on the main thread while the user drags.
    static constexpr double mostPixelsToReadAhead = 2.0 * 1000 * 1000;

    // What the recognition gave: its result, or why it failed (nothing when it was cancelled).
    struct Recognition {
        std::optional<OCR::OCRResult> result;
        QString failure;
    };

    // The toast for a finished extraction; `openEditor` is the "Open editor" button's work.
    static ToastContent resultContent(const Recognition& ocr, const std::vector<OCR::QRCodeDetector::QRCode>& codes,
                                      std::function<void()> openEditor);
    static ToastContent spinnerContent();

private:
    struct Reading {
        std::shared_ptr<OCR::VisionOCREngine::Token> token;
        QFuture<OCR::OCRResult> text;
        QFuture<std::vector<OCR::QRCodeDetector::QRCode>> codes;
    };
    Reading startReading(const QImage& image);

    Engines m_engines;
    std::shared_ptr<OCR::VisionOCREngine::Token> m_token;
    std::optional<std::pair<QImage, Reading>> m_ahead;
    quint64 m_extraction = 0;
};
