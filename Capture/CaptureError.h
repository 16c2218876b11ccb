/*
 * Carries a failure out of a worker thread: QFuture keeps a clone() and raises it where the result
 * is read.
 */
#pragma once

#include <QException>
#include <QString>

// The one failure of the shareable-content query.
class CaptureError : public QException {
public:
    enum class Code { noContent };

    explicit CaptureError(Code code = Code::noContent) : m_code(code) {}

    Code code() const { return m_code; }
    QString description() const;
    const char* what() const noexcept override;

    // Throws the derived type, so that catching CaptureError works.
    void raise() const override { throw *this; }
    CaptureError* clone() const override { return new CaptureError(*this); }

    friend bool operator==(const CaptureError& a, const CaptureError& b) { return a.m_code == b.m_code; }

private:
    Code m_code;
};
