/*
 * Places images and text on the clipboard and settles which copy wins when encoding takes time.
 * Each copy advances one counter; a background copy remembers its number and writes only if no
 * later copy has moved the counter on. The counter has no lock, so the methods that touch it must
 * stay on the main thread, while tiffData uses no shared state.
 */
#include "Utilities/ClipboardService.h"

#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/FutureWatch.h"
#include "Utilities/ClipboardImageData.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QThread>

#include <memory>

namespace {

int generation = 0;

void assertMainThread()
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

void ClipboardService::copy(const QImage& image)
{
    assertMainThread();
    ++generation;
    QImage onePointPerPixel = image;
    // Set on a copy, so the caller's image keeps its own ratio.
    onePointPerPixel.setDevicePixelRatio(1.0);
    QGuiApplication::clipboard()->setImage(onePointPerPixel);
}

void ClipboardService::copyText(const QString& text)
{
    assertMainThread();
    ++generation;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void ClipboardService::setPrimarySelection(const QString& text)
{
    assertMainThread();
    // The counter is left alone here, so a background copy under way still reaches the clipboard.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

void ClipboardService::copyInBackground(const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png)
{
    assertMainThread();
    const int request = ++generation;
    // The capture's one PNG goes on the clipboard as it is; other types are made from it only
    // when a reader asks (ClipboardImageData). Without a shared encoding, or when it gave
    // nothing, the PNG is encoded here.
    const auto bytesOf = [](const QFuture<std::optional<QByteArray>>& shared) -> std::optional<QByteArray> {
        // A future can finish without a result, and result() must not be called then.
        if (shared.isCanceled() || shared.resultCount() == 0)
            return std::nullopt;
        return shared.result();
    };
    const auto place = [](const QByteArray& bytes) {
        auto data = std::make_unique<ClipboardImageData>(bytes);
        QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
    };
    if (png && png->isFinished()) {
        if (const auto bytes = bytesOf(*png); bytes && !bytes->isEmpty()) {
            place(*bytes); // there already: no need to wait a turn
            return;
        }
    }
    // The image and the future are captured by value because this call returns before the worker
    // is done. Waiting for the shared encoding happens on the worker, so the main thread is not
    // held up.
    const QFuture<std::optional<QByteArray>> bytes = CaptureWorkers::shared().run([image, png, bytesOf]() -> std::optional<QByteArray> {
        if (png) {
            CaptureWorkers::waitFor(*png);
            if (auto bytes = bytesOf(*png); bytes && !bytes->isEmpty())
                return bytes;
        }
        return ImageExtensions::encoded(image, ImageFormat::png, 1.0);
    });
    // If this is request 4 and copyText runs meanwhile, the counter reads 5 and the late bytes are
    // dropped.
    Platform::whenReady<std::optional<QByteArray>>(bytes, QCoreApplication::instance(), [request, place](const std::optional<QByteArray>& data) {
        if (data && request == generation)
            place(*data);
    });
}

std::optional<QByteArray> ClipboardService::tiffData(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "tiff");
    if (!writer.write(image))
        return std::nullopt;
    buffer.close();
    return bytes;
}

int ClipboardService::copyGeneration()
{
    assertMainThread();
    return generation;
}
