#pragma once

#include "OCR/TextRecognitionBackend.h"

#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace OCR {

struct ScreenTextImage;

// Tesseract (LSTM; the Latin-script model where installed, English otherwise, then the other
// installed languages; "Morvex" as a user word) on an image prepared for screen text, its level
// lines corrected against the image (LineCorrections). Screen text is read at its own size,
// and where the recogniser was unsure of a word, read again at a smaller size (CrossReading).
// Each reading cuts the image into bands between its lines and reads them side by side, a
// recogniser for each; a screenshot is read part by part (TextPart), each part the text between
// rows and columns of one level, so that what it costs follows its text, not its pixels. Initialised on
// first use, on the thread that recognises; released on request, then initialised again by the
// next recognition.
class TesseractTextRecognizer final : public TextRecognitionBackend {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    std::vector<Observation> recognize(const QImage& image, const Run& run) override;
    void release() override;

private:
    // One part of the image, its observations normalised to the part.
    std::vector<Observation> recognizePart(const QImage& part, const Run& run);

    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> m_recognisers;
};

} // namespace OCR
