#pragma once

#include "Editor/EditorViewModel.h"

#include <QPromise>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Recognition engines that answer when the test says so, runs finishing in the order they
// started. Keep it alive longer than the view models it serves.
class FakeRecognition {
public:
    EditorViewModel::TextServices services(std::shared_ptr<const LiveTextGeometryInterface> geometry = {});

    // Finishes the oldest run: its text (nothing: the recognition fails) and QR codes; then lets
    // the results reach the main thread.
    void finish(const std::optional<OCR::OCRResult>& text, const std::vector<OCR::QRCodeDetector::QRCode>& codes = {});
    qsizetype running() const { return qsizetype(m_texts.size()); }

    int recognitions = 0;
    std::shared_ptr<OCR::VisionOCREngine::Token> lastToken;

    // A result of one line per text, stacked down the image in normalised space.
    static OCR::OCRResult result(const QStringList& lines);

private:
    std::deque<std::shared_ptr<QPromise<OCR::OCRResult>>> m_texts;
    std::deque<std::shared_ptr<QPromise<std::vector<OCR::QRCodeDetector::QRCode>>>> m_codes;
};
