/*
 * Hands out recognisers whose answers wait in two queues of promises, one for text and one for QR
 * codes. Each call starts a promise, queues it and returns its future; finish() takes the front of
 * both queues and completes them, so the n-th text run is paired with the n-th QR run.
 */
#include "FakeRecognition.h"

#include "OCR/OCRError.h"

#include <QCoreApplication>
#include <QEventLoop>

EditorViewModel::TextServices FakeRecognition::services(std::shared_ptr<const LiveTextGeometryInterface> geometry)
{
    EditorViewModel::TextServices services;
    services.recognize = [this](const QImage&, std::shared_ptr<OCR::VisionOCREngine::Token> token) {
        ++recognitions;
        lastToken = std::move(token);
        auto promise = std::make_shared<QPromise<OCR::OCRResult>>();
        promise->start();
        m_texts.push_back(promise);
        return promise->future();
    };
    services.detectQRCodes = [this](const QImage&) {
        auto promise = std::make_shared<QPromise<std::vector<OCR::QRCodeDetector::QRCode>>>();
        promise->start();
        m_codes.push_back(promise);
        return promise->future();
    };
    services.geometry = std::move(geometry);
    return services;
}

void FakeRecognition::finish(const std::optional<OCR::OCRResult>& text, const std::vector<OCR::QRCodeDetector::QRCode>& codes)
{
    // Both halves must have been requested; otherwise nothing is taken and the queues stay in
    // step.
    if (m_texts.empty() || m_codes.empty())
        return;
    const auto textPromise = m_texts.front();
    const auto codePromise = m_codes.front();
    m_texts.pop_front();
    m_codes.pop_front();
    if (text)
        textPromise->addResult(*text);
    else
        textPromise->setException(std::make_exception_ptr(OCR::OCRError(OCR::OCRError::Kind::Recognizer, QStringLiteral("failed"))));
    textPromise->finish();
    codePromise->addResult(codes);
    codePromise->finish();
    // Handling one event may post another, so several passes are made for a chain of queued
    // deliveries to run through.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

OCR::OCRResult FakeRecognition::result(const QStringList& lines)
{
    OCR::OCRResult r;
    r.fullText = lines.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        OCR::OCRLine line;
        line.text = lines[i];
        line.confidence = 1;
        // The y values run 0.8, 0.6, 0.4 and so on; a sixth line would lie at -0.2, outside the
        // image.
        line.boundingBox = {0.1, 0.8 - 0.2 * double(i), 0.8, 0.1};
        r.lines.push_back(line);
    }
    return r;
}
