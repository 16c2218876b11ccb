#pragma once

#include "OCR/OCRResult.h"
#include "OCR/TextRecognitionBackend.h"

#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace OCR {

// Turns one image into an OCRResult on one serial worker thread, one image at a time in
// submission order. A request cancelled before its turn fails with a cancellation OCRError.
class VisionOCREngine {
public:
    // Shared between a caller and its queued work; read once when the work starts.
    class Token {
    public:
        void cancel();
        bool isCancelled() const;

    private:
        mutable std::mutex m_lock;
        bool m_cancelled = false;
    };

    struct Geometry {
        std::optional<OCRQuad> quad;
        double tilt = 0;  // degrees from the horizontal, 0 to 90; upside down counts as level
    };

    explicit VisionOCREngine(std::unique_ptr<TextRecognitionBackend> backend);
    ~VisionOCREngine();
    VisionOCREngine(const VisionOCREngine&) = delete;
    VisionOCREngine& operator=(const VisionOCREngine&) = delete;

    // The engine over Tesseract, created on first use and kept for the life of the process.
    static VisionOCREngine& shared();

    // Fails with OCRError: cancelled (token set before the work started) or the recogniser's error.
    QFuture<OCRResult> recognize(const QImage& image, std::shared_ptr<Token> token = {});

    // Queues one recognition of a small built-in image so the first real one starts warm.
    void prewarm();

    // Drops the queued work, waits for the running one and releases the recogniser on its own
    // thread. The shared engine does this when the application quits: the recogniser's own
    // static caches are destroyed at exit, possibly while a late warm-up still loads them.
    // Requests made afterwards fail.
    void shutdown();

    // 48 x 24 grey, white with one black bar.
    static const QImage& warmupImage();

    static Geometry geometry(const TextRecognitionBackend::Observation& observation);
    static std::vector<double> characterCenters(const TextRecognitionBackend::Candidate& candidate,
                                                const QString& text);
    static void fillUnanchoredGaps(std::vector<double>& centers, const std::vector<bool>& anchored);

private:
    OCRResult run(const QImage& image);

    std::unique_ptr<TextRecognitionBackend> m_backend;
    std::atomic<bool> m_stopping = false;
    QThreadPool m_queue;  // declared last: its threads finish before the backend goes
};

} // namespace OCR
