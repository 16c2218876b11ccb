#pragma once

#include "History/HistoryEntry.h"
#include "Models/CaptureResult.h"

#include <QFuture>
#include <QImage>

#include <optional>
#include <vector>

// What the capture road asks of the capture history.
class CaptureHistoryInterface {
public:
    virtual ~CaptureHistoryInterface() = default;
    // Most recently used first.
    virtual std::vector<HistoryEntry> entries() const = 0;
    // The entry's image as last edited, or nothing (a null image), read off the main thread.
    virtual QFuture<QImage> fullImage(const HistoryEntry& entry) const = 0;
    // The entry's unannotated image, or nothing, read off the main thread.
    virtual QFuture<QImage> baseImage(const HistoryEntry& entry) const = 0;
    // The history folder; each entry's annotations file is "<UUID>_annotations.json" in it.
    virtual QString directory() const = 0;
    // Adds the capture in the background when history is on; returns at once.
    virtual void record(const CaptureResult& result, const std::optional<QString>& savedFile,
                        const std::optional<QFuture<std::optional<QByteArray>>>& pngData) = 0;
};
