#include "Utilities/ClipboardService.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/FutureWatch.h"
#include "Utilities/ClipboardImageData.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

void ClipboardService::copyInBackground(const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png)
{
    assertMainThread();
    const int request = ++generation;
    // The capture's one PNG goes on the clipboard as it is; other types are made from it only
    // when a reader asks (ClipboardImageData). Without a shared encoding, or when it gave
    // nothing, the PNG is encoded here.
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [image, png]() -> std::optional<QByteArray> {
                          // An encoding that was cancelled gives nothing: this one is made here.
                          if (png) {
                              if (auto bytes = Platform::resultOf(*png).value_or(std::nullopt))
                                  return bytes;
                          }
                          return ImageExtensions::encoded(image, ImageFormat::png, 1.0);
                      })
        .then(QCoreApplication::instance(), [request](const std::optional<QByteArray>& bytes) {
            if (!bytes || request != generation)
                return;
            auto data = std::make_unique<ClipboardImageData>(*bytes);
            QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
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
