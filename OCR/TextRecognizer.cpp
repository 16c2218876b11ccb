/*
 * Passes each recognition unchanged to the shared engine, through one instance that is built on
 * first use and holds no state.
 */
#include "OCR/TextRecognizer.h"

namespace OCR {

TextRecognizer& TextRecognizer::shared()
{
    static TextRecognizer recognizer;
    return recognizer;
}

QFuture<OCRResult> TextRecognizer::recognize(const QImage& image, std::shared_ptr<VisionOCREngine::Token> token,
                                             VisionOCREngine::Progress progress)
{
    return VisionOCREngine::shared().recognize(image, std::move(token), std::move(progress));
}

} // namespace OCR
