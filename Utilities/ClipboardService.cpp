#include "Utilities/ClipboardService.h"

#include "Capture/Imaging/ImageExtensions.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

int generation = 0;

const QString tiffMimeType = QStringLiteral("image/tiff");
const QString pngMimeType = QStringLiteral("image/png");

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

void ClipboardService::copyInBackground(const QImage& image, const std::optional<QFuture<std::optional<QByteArray>>>& png)
{
    assertMainThread();
    const int request = ++generation;
    // TIFF as the one picture every reader of the pasteboard format knows, and PNG beside it,
    // which is what most Linux applications paste.
    struct Encoded {
        std::optional<QByteArray> tiff, png;
    };
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [image, png] {
                          Encoded bytes{tiffData(image), std::nullopt};
                          if (png) {
                              QFuture<std::optional<QByteArray>> shared = *png;
                              bytes.png = shared.result();
                          } else {
                              bytes.png = ImageExtensions::encoded(image, ImageFormat::png, 1.0);
                          }
                          return bytes;
                      })
        .then(QCoreApplication::instance(), [request](const Encoded& bytes) {
            if (!bytes.tiff || request != generation)
                return;
            auto data = std::make_unique<QMimeData>();
            if (bytes.png)
                data->setData(pngMimeType, *bytes.png);
            data->setData(tiffMimeType, *bytes.tiff);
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
