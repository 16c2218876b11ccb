#pragma once

#include <QString>

#include <stdexcept>

namespace OCR {

// How a recognition fails: the caller was cancelled before its turn, or the recogniser failed.
class OCRError : public std::runtime_error {
public:
    enum class Kind { Cancelled, Recognizer };

    OCRError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}

    static OCRError cancelled() { return {Kind::Cancelled, QStringLiteral("Recognition was cancelled")}; }

    Kind kind() const { return m_kind; }
    bool isCancellation() const { return m_kind == Kind::Cancelled; }

private:
    Kind m_kind;
};

} // namespace OCR
