/*
 * Turns recognised text and QR payloads into what is shown, copied and passed on. merged builds
 * its full text through clipboardText, so both follow the same layout, while preview works
 * separately on whatever text it is given.
 */
#include "OCR/OCRComposer.h"

#include "OCR/Graphemes.h"

namespace OCR::OCRComposer {

namespace {

constexpr std::size_t kPreviewCharacters = 160;

// Judges a whole grapheme by its first code point, joining a surrogate pair before the test.
bool isWhiteSpaceCharacter(const QString& text, qsizetype start)
{
    const char32_t first = text.at(start).isHighSurrogate() && start + 1 < text.size()
        ? QChar::surrogateToUcs4(text.at(start), text.at(start + 1))
        : char32_t(text.at(start).unicode());
    return QChar::isSpace(first);
}

} // namespace

std::optional<QString> preview(const QString& text)
{
    // Graphemes are walked whole so that a cut never splits one.
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    bool pendingBlank = false;
    for (const auto& [start, length] : graphemeRanges(text)) {
        if (isWhiteSpaceCharacter(text, start)) {
            // A blank is only noted here and written once a word follows, so a run becomes one
            // space and blanks at either end vanish: "  a \n b " gives "a b".
            pendingBlank = !kept.empty();
            continue;
        }
        if (pendingBlank) {
            // A start of -1 stands for a space that has no place in the source text.
            kept.emplace_back(-1, 0);
            pendingBlank = false;
        }
        kept.emplace_back(start, length);
        if (kept.size() == kPreviewCharacters)
            break;
    }
    if (kept.empty())
        return std::nullopt;
    QString joined;
    for (const auto& [start, length] : kept)
        joined += start < 0 ? QStringLiteral(" ") : text.mid(start, length);
    return joined;
}

QString clipboardText(const QString& text, const QStringList& qrPayloads)
{
    const QString trimmed = text.trimmed();
    if (qrPayloads.isEmpty())
        return trimmed;
    // Payloads are labelled only beside recognised text: "Hi" with payload "x" gives "Hi", an
    // empty line, then "QR code: x", but "x" alone stays bare.
    if (trimmed.isEmpty())
        return qrPayloads.join(QLatin1Char('\n'));
    QStringList lines;
    for (const QString& payload : qrPayloads)
        lines << QStringLiteral("QR code: ") + payload;
    return trimmed + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

OCRResult merged(const std::optional<OCRResult>& ocr, const std::vector<QRCodeDetector::QRCode>& qrCodes)
{
    QStringList payloads;
    for (const QRCodeDetector::QRCode& code : qrCodes)
        payloads << code.payload;

    OCRResult result;
    result.fullText = clipboardText(ocr ? ocr->fullText : QString(), payloads);
    if (ocr)
        result.lines = ocr->lines;
    // QR lines come after the recognised ones and carry the bare payload, without the label used
    // in the full text.
    for (const QRCodeDetector::QRCode& code : qrCodes)
        result.lines.push_back({code.payload, 1.0f, code.boundingBox, {}, true, std::nullopt});
    result.isOriented = ocr && ocr->isOriented;
    return result;
}

} // namespace OCR::OCRComposer
