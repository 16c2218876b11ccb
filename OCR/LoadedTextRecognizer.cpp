#include "OCR/LoadedTextRecognizer.h"

#include "OCR/OCRError.h"

namespace OCR {

LoadedTextRecognizer::LoadedTextRecognizer(QString moduleFile) : m_module(std::move(moduleFile)) {}

std::vector<TextRecognitionBackend::Observation> LoadedTextRecognizer::recognize(const QImage& image, const Run& run)
{
    if (!m_backend) {
        const auto create = reinterpret_cast<CreateTextRecognizer>(m_module.resolve(textRecognizerEntry));
        if (!create)
            throw OCRError(OCRError::Kind::Recognizer,
                           QStringLiteral("Text recognition is not available: %1").arg(m_module.error()));
        m_backend.reset(create());
    }
    return m_backend->recognize(image, run);
}

void LoadedTextRecognizer::release()
{
    if (!m_backend)
        return;
    m_backend->release();
    // Tesseract and the tens of libraries behind it stay loaded, but not resident, while idle.
    m_module.releaseCode();
}

} // namespace OCR
