#pragma once

#include "OCR/OCRResult.h"
#include "OCR/QRCodeDetector.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace OCR {

// The texts that leave recognition: the notice preview, the pasteboard text and the merged result.
namespace OCRComposer {

// The words on one line, cut to 160 user-perceived characters; absent when there is no word.
std::optional<QString> preview(const QString& text);

QString clipboardText(const QString& text, const QStringList& qrPayloads);

OCRResult merged(const std::optional<OCRResult>& ocr, const std::vector<QRCodeDetector::QRCode>& qrCodes);

} // namespace OCRComposer

} // namespace OCR
