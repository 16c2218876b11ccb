#pragma once

#include "OCR/OCRResult.h"
#include "OCR/TextRecognitionBackend.h"

#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace OCR {

// Turns one image into an OCRResult on one serial worker thread, one image at a time in
// submission order. A request cancelled before its turn fails with a cancellation OCRError.
// The recogniser is released on that thread once no work has come for a while (its models are
// tens of megabytes a tray program should not hold while idle); the next work loads it again.
class VisionOCREngine {
public:
    // Shared between a caller and its queued work; read once when the work starts.
    class Token {
    public:
        void cancel();
        bool isCancelled() const;
        // Cancels, and stops the work even while it runs: for a reading begun before it was
        // known to be wanted.
        void abandon();
        bool isAbandoned() const { return m_abandoned; }

    private:
        friend class VisionOCREngine;
        mutable std::mutex m_lock;
        bool m_cancelled = false;
        std::atomic<bool> m_abandoned = false;
    };

    struct Geometry {
        std::optional<OCRQuad> quad;
        double tilt = 0;  // degrees from the horizontal, 0 to 90; upside down counts as level
    };

    // Loading the recogniser takes a fraction of a second; a text capture asks for the warm-up
    // when it begins, so the load runs while the user aims.
    static constexpr std::chrono::milliseconds kIdleRelease{2000};

    explicit VisionOCREngine(std::unique_ptr<TextRecognitionBackend> backend,
                             std::chrono::milliseconds idleRelease = kIdleRelease);
    ~VisionOCREngine();
    VisionOCREngine(const VisionOCREngine&) = delete;
    VisionOCREngine& operator=(const VisionOCREngine&) = delete;

    // The engine over Tesseract, created on first use and kept for the life of the process.
    static VisionOCREngine& shared();

    // Hears the stages a recognition comes through, on the threads that come through them.
    using Progress = std::function<void(const QString& stage)>;

    // Fails with OCRError: cancelled (token set before the work started, abandoned, or the
    // engine shut down while it ran) or the recogniser's error.
    QFuture<OCRResult> recognize(const QImage& image, std::shared_ptr<Token> token = {}, Progress progress = {});

    // Queues one recognition of a small built-in image so the next real one starts warm.
    void prewarm(Progress progress = {});

    // Drops the queued work, stops the running one, waits for it to end and releases the
    // recogniser on its own thread. The shared engine does this when the application quits: the
    // recogniser's own static caches are destroyed at exit, possibly while a late warm-up still
    // loads them, and a large area would hold the quit for as long as it takes to read.
    // Requests made afterwards fail.
    void shutdown();

    // 48 x 24 grey, white with one black bar.
    static const QImage& warmupImage();

    static Geometry geometry(const TextRecognitionBackend::Observation& observation);
    static std::vector<double> characterCenters(const TextRecognitionBackend::Candidate& candidate,
                                                const QString& text);
    static void fillUnanchoredGaps(std::vector<double>& centers, const std::vector<bool>& anchored);

private:
    OCRResult run(const QImage& image, const Progress& progress, const std::atomic<bool>* abandoned);
    void queue(std::function<void()> work);
    void watchIdle(std::stop_token stop);
    void stopWatchingIdle();

    std::unique_ptr<TextRecognitionBackend> m_backend;
    std::atomic<bool> m_stopping = false;
    const std::chrono::milliseconds m_idleRelease;

    std::mutex m_idleLock;  // guards the two below
    int m_queued = 0;       // work queued or running, the release included
    std::optional<std::chrono::steady_clock::time_point> m_releaseAt;  // set when the last work ended
    std::condition_variable_any m_idleChanged;
    std::jthread m_idleWatch;

    QThreadPool m_queue;  // declared last: its threads finish before the backend goes
};

} // namespace OCR
