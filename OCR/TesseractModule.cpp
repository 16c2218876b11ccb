#include "OCR/TesseractTextRecognizer.h"
#include "OCR/TextRecognizerModule.h"

#include <QtGlobal>

// A C entry point cannot hand over a smart pointer: the caller owns the result at once.
extern "C" Q_DECL_EXPORT OCR::TextRecognitionBackend* morvexCreateTextRecognizer()
{
    return new OCR::TesseractTextRecognizer();
}
