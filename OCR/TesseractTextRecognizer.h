#pragma once

#include "OCR/ReadLine.h"
#include "OCR/TextRecognitionBackend.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace OCR {

struct ScreenTextImage;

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
    struct Line {
        ReadLine read;
        double angle = 0;  // radians, y up; 0 for level text
    };

    void ensureInitialised();
    std::vector<Line> read(const ScreenTextImage& prepared);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace OCR
