#pragma once

#include "Platform/Point.h"
#include "Platform/Rect.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace OCR {

// The text recogniser the engine drives. Everything it reports is in normalised image space
// (fractions of the image, origin bottom left, y up). Used from one thread at a time.
class TextRecognitionBackend {
public:
    struct Candidate {
        QString string;
        float confidence = 0;
        // Box of a range of `string` (UTF-16 start and length); none when the range was not located.
        std::function<std::optional<Platform::Rect>(qsizetype start, qsizetype length)> boundingBox;
    };

    struct Observation {
        Platform::Rect boundingBox;
        Platform::Point bottomLeft;
        Platform::Point bottomRight;
        Platform::Point topLeft;
        std::optional<Candidate> topCandidate;
    };

    // What one recognition is given beside its image: two stops (the engine's and the
    // request's own), either of which once set ends it soon with the cancellation OCRError, and
    // whom it tells of each stage it has come through (on the thread that came through it).
    struct Run {
        const std::atomic<bool>* stop = nullptr;
        std::function<void(const QString& stage)> reached;
        const std::atomic<bool>* abandoned = nullptr;

        bool stopped() const { return (stop && stop->load()) || (abandoned && abandoned->load()); }
        void tell(const QString& stage) const
        {
            if (reached)
                reached(stage);
        }
    };

    virtual ~TextRecognitionBackend() = default;

    // The lines of the image in the recogniser's order. Throws OCRError when recognition fails
    // or is stopped.
    virtual std::vector<Observation> recognize(const QImage& image, const Run& run) = 0;

    // Frees what recognising loaded (models, caches); the next recognition loads it again.
    virtual void release() {}
};

} // namespace OCR
