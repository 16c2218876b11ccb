#pragma once

#include "Capture/Imaging/EncodedImage.h"
#include "Editor/AnnotationList.h"
#include "Models/CaptureResult.h"

#include <functional>
#include <optional>

class QObject;

// What a card's actions work on: its capture and the base of its edits, each without its
// pixels, which `image` and `baseImage` keep as PNG bytes and decode again for an action that
// needs them.
struct CardCapture {
    CaptureResult result; // its image is null: `image` holds it
    EncodedImage image;
    std::optional<CaptureResult> base; // likewise, with `baseImage`
    EncodedImage baseImage;
    AnnotationList annotations;

    // The result and the base with their pixels: at once while they are held, else on
    // `context`'s thread once decoded; `failed` instead when they cannot be had.
    void restore(QObject* context, std::function<void(const CaptureResult& result, const std::optional<CaptureResult>& base)> use,
                 std::function<void()> failed = {}) const;
    // What an edit starts from: the base when there is one, else the result.
    void restoreEditBase(QObject* context, std::function<void(const CaptureResult&)> use) const;

    static CaptureResult withImage(CaptureResult result, const QImage& image);
};
