/*
 * Keeps a picture as pixels until its PNG encoding yields bytes, then drops the pixels and decodes
 * the bytes on demand. The constructor arranges for settle() to run when the encoding ends, or
 * runs it at once if it already has. Readers look for the pixels under the lock and turn to the
 * bytes when they are gone. Since settle() drops pixels only after finding usable bytes, one of
 * the two remains available.
 */
#include "Capture/Imaging/EncodedImage.h"

#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageDecoder.h"
#include "Platform/FutureWatch.h"

#include <QCoreApplication>

#include <mutex>

namespace {

// Finished is tested first because result() would otherwise block. An encoding that was cancelled,
// gave no result or gave an empty array counts as having no bytes.
std::optional<QByteArray> bytesOf(const EncodedImage::PNGTask& png)
{
    if (!png.isFinished() || png.isCanceled() || png.resultCount() == 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = png.result();
    if (bytes && bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

QImage decoded(const std::optional<QByteArray>& bytes)
{
    return bytes ? ImageDecoder::decode(*bytes).value_or(QImage()) : QImage();
}

} // namespace

struct EncodedImage::State {
    mutable std::mutex mutex;
    QImage pixels; // null once the bytes stand for them
    std::optional<PNGTask> png;
    QSize size;

    // Bytes at hand: the pixels go.
    void settle()
    {
        std::lock_guard lock(mutex);
        // After a failed encoding the pixels are the only copy, so they stay.
        if (png && bytesOf(*png))
            pixels = QImage();
    }
};

EncodedImage::EncodedImage(const QImage& pixels, std::optional<PNGTask> png) : m_state(std::make_shared<State>())
{
    m_state->pixels = pixels;
    m_state->size = pixels.size();
    m_state->png = std::move(png);
    if (!m_state->png)
        return;
    if (m_state->png->isFinished()) {
        m_state->settle();
        return;
    }
    // A watcher rather than a continuation: the encoding is shared, and a future keeps only one.
    std::weak_ptr<State> weak = m_state;
    // The weak pointer lets the state go with its last EncodedImage; a strong one would hold the
    // pixels until the encoding ended.
    Platform::whenFinished<std::optional<QByteArray>>(*m_state->png, QCoreApplication::instance(),
                                                      [weak](const std::optional<std::optional<QByteArray>>&) {
                                                          if (const auto state = weak.lock())
                                                              state->settle();
                                                      });
}

QSize EncodedImage::size() const { return m_state ? m_state->size : QSize(); }

bool EncodedImage::holdsPixels() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return !m_state->pixels.isNull();
}

QFuture<QImage> EncodedImage::pixels() const
{
    if (!m_state)
        return QtFuture::makeReadyFuture(QImage());
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->pixels.isNull())
            return QtFuture::makeReadyFuture(m_state->pixels);
    }
    // The job captures the bytes and not this object, which may be gone by the time a worker runs
    // it.
    return CaptureWorkers::shared().run([bytes = this->bytes()] { return decoded(bytes); });
}

QImage EncodedImage::pixelsNow() const
{
    if (!m_state)
        return {};
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->pixels.isNull())
            return m_state->pixels;
    }
    // The lock is released by now: bytes() takes the same mutex, and a slow decode would hold up
    // other users.
    return decoded(bytes());
}

void EncodedImage::withPixels(QObject* context, std::function<void(const QImage&)> use, std::function<void()> failed) const
{
    const auto give = [use = std::move(use), failed = std::move(failed)](const std::optional<QImage>& image) {
        // An absent image and a null one are both failures, and `failed` may be left out.
        if (image && !image->isNull())
            use(*image);
        else if (failed)
            failed();
    };
    Platform::whenFinishedOrNow<QImage>(pixels(), context, give);
}

std::optional<EncodedImage::PNGTask> EncodedImage::png() const
{
    if (!m_state)
        return std::nullopt;
    std::lock_guard lock(m_state->mutex);
    return m_state->png;
}

std::optional<QByteArray> EncodedImage::bytes() const
{
    const std::optional<PNGTask> task = png();
    return task ? bytesOf(*task) : std::nullopt;
}
