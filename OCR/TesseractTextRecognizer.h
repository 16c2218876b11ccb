#pragma once

#include "OCR/Corrections/ReadLine.h"
#include "OCR/TextRecognitionBackend.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace OCR {

struct ScreenTextImage;

// Tesseract (LSTM; the Latin-script model where installed, English otherwise, then the other
// installed languages; "Morvex" as a user word) on an image prepared for screen text, its level
// lines corrected against the image (LineCorrections); screen text is read at two sizes side by
// side (CrossReading), the second stopped where the first was sure of every word. Each reading
// cuts the image into bands between its lines and reads them side by side, a recogniser for
// each. Initialised on first use, on the thread that recognises; released on request, then
// initialised again by the next recognition.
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
    // The recognisers of one reading, one for each band.
    using Recognisers = std::vector<std::unique_ptr<tesseract::TessBaseAPI>>;

    // None once `stop` is set, which ends the reading at its next word.
    static std::vector<Line> read(tesseract::TessBaseAPI& api, const ScreenTextImage& prepared,
                                  const std::atomic<bool>& stop);
    // The lines of every band, in order, their boxes in `prepared`'s pixels; a failure of one
    // band stops the others and is thrown once they have ended.
    static std::vector<Line> readBands(Recognisers& recognisers, const ScreenTextImage& prepared,
                                       std::atomic<bool>& stop);
    // The level lines of `image` read again at a smaller size, their boxes in `prepared`'s
    // pixels; none when that size is the same or once `stop` is set. Runs on a thread of its
    // own, with the second reading's recognisers.
    std::vector<ReadLine> readSmaller(const QImage& image, const ScreenTextImage& prepared,
                                      std::atomic<bool>& stop);

    Recognisers m_first;
    Recognisers m_second;
};

} // namespace OCR
