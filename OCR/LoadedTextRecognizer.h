#pragma once

#include "OCR/TextRecognitionBackend.h"
#include "OCR/TextRecognizerModule.h"
#include "Platform/LoadableModule.h"

#include <memory>

namespace OCR {

// The Tesseract recogniser reached through its module, which the first recognition loads (on
// the thread that recognises), so that launch does not load Tesseract and its libraries. A
// module that cannot be loaded fails each recognition with an OCRError that says why.
class LoadedTextRecognizer final : public TextRecognitionBackend {
public:
    explicit LoadedTextRecognizer(QString moduleFile = QString::fromLatin1(textRecognizerModuleFile));

    std::vector<Observation> recognize(const QImage& image, const Run& run) override;
    void release() override;

private:
    Platform::LoadableModule m_module;
    std::unique_ptr<TextRecognitionBackend> m_backend;
};

} // namespace OCR
