#pragma once

#include "OCR/OCRResult.h"
#include "OCR/VisionOCREngine.h"

#include <QFuture>
#include <QImage>

#include <memory>

namespace OCR {

// The entry through which the capture pipeline, the editor and the preview cards reach recognition.
class TextRecognizer {
public:
    static TextRecognizer& shared();

    // Exactly the engine's recognition of the image, result and failure alike.
    QFuture<OCRResult> recognize(const QImage& image, std::shared_ptr<VisionOCREngine::Token> token = {},
                                 VisionOCREngine::Progress progress = {});

private:
    TextRecognizer() = default;
};

} // namespace OCR
