#pragma once

#include "OCR/TextRecognitionBackend.h"

namespace OCR {

// The module that holds the Tesseract recogniser, and its one entry point: it makes a recogniser
// the caller then owns.
inline constexpr char textRecognizerModuleFile[] = "morvex-tesseract.so";
inline constexpr char textRecognizerEntry[] = "morvexCreateTextRecognizer";
using CreateTextRecognizer = TextRecognitionBackend* (*)();

} // namespace OCR
