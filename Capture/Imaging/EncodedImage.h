#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>

class QObject;

#include <functional>
#include <memory>
#include <optional>

// A capture's picture as what shows it keeps it: the pixels only until their PNG encoding has
// given bytes, then only the bytes, decoded again whenever something needs the pixels. Copies
// share one state. Safe from any thread; made on the main thread (the encoding's end is heard
// there).
class EncodedImage {
public:
    using PNGTask = QFuture<std::optional<QByteArray>>;

    EncodedImage() = default; // null
    // `png` is an encoding of exactly these pixels; without one the pixels stay.
    explicit EncodedImage(const QImage& pixels, std::optional<PNGTask> png = std::nullopt);

    bool isNull() const { return !m_state; }
    QSize size() const;
    // Whether the pixels are still in memory (the encoding has given no bytes yet, or none).
    bool holdsPixels() const;
    // The pixels: at once while held, else decoded on the capture workers. Null when the bytes
    // do not decode; cancelled once the workers take no more work.
    QFuture<QImage> pixels() const;
    // The same, decoded on the calling thread, for a caller that needs the answer now.
    QImage pixelsNow() const;
    // Runs `use` with the pixels: at once while they are held, else on `context`'s thread once
    // decoded. When they cannot be had `failed` runs instead; neither when `context` goes first.
    void withPixels(QObject* context, std::function<void(const QImage&)> use, std::function<void()> failed = {}) const;
    // The encoding, when there is one.
    std::optional<PNGTask> png() const;
    // The bytes, once the encoding has given them.
    std::optional<QByteArray> bytes() const;
    bool isSameAs(const EncodedImage& other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};
