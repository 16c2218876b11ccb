#pragma once

#include "OCR/TextRecognitionBackend.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace OCR {

// Tesseract (LSTM; the Latin-script model where installed, English otherwise, then the other
// installed languages; "Morvex" as a user word) on an image prepared for screen text, its level
// lines corrected against the image (LineCorrections). Initialised on first use, on the thread
// that recognises; released on request, then initialised again by the next recognition.
class TesseractTextRecognizer final : public TextRecognitionBackend {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    std::vector<Observation> recognize(const QImage& image) override;
    void release() override;

private:
    void ensureInitialised();

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace OCR
