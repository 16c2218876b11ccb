#pragma once

#include "OCR/TextRecognitionBackend.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace OCR {

// Tesseract (LSTM, all installed languages, English first, "Morvex" as a user word) on an image
// prepared for screen text. Initialised on first use, on the thread that recognises.
class TesseractTextRecognizer final : public TextRecognitionBackend {
public:
    // Off, the image goes to Tesseract as it is: the comparison the benchmark draws.
    enum class Preparation { ScreenText, None };

    explicit TesseractTextRecognizer(Preparation preparation = Preparation::ScreenText);
    ~TesseractTextRecognizer() override;

    std::vector<Observation> recognize(const QImage& image) override;

private:
    void ensureInitialised();

    Preparation m_preparation;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace OCR
