/*
 * Builds a larger picture around a window shot by painting the background, a blurred shadow and
 * the window, in that order, and supplies wallpapers from two caches. Padding and shadow are
 * derived from the window's pixel size. The desktop cache keeps one still per display and ages it
 * by a monotonic clock, while the file cache keeps just the last picture decoded. Each cache has
 * its own lock, since captures run on Qt's thread pool while callers may be elsewhere.
 */
#include "Capture/WindowBackdropCompositor.h"

#include "Platform/Services.h"

#include <QColorSpace>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <cmath>

// Qt's own exponential blur, the one behind its drop-shadow effect.
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed);

namespace {

const QColor kGradientStart(0x16, 0x29, 0x7C);
const QColor kGradientEnd(0x7A, 0x3D, 0xE8);
constexpr qint64 kDesktopLifetimeMs = 60 * 1000;

struct DesktopEntry {
    QImage image;
    // The limit that was asked for, not the image's own size; a lookup with a different limit
    // misses.
    int pixelSize = 0;
    qint64 at = 0; // monotonic ms
};

QMutex g_desktopLock;
QHash<Platform::DisplayId, DesktopEntry> g_desktopCache;

struct FileEntry {
    QString path;
    QDateTime modified;
    QImage image;
};
QMutex g_fileLock;
std::optional<FileEntry> g_fileCache;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int longerSide(const QImage& image) { return std::max(image.width(), image.height()); }

// The window's silhouette in black at 45 %, blurred, on a canvas `margin` larger on each side.
QImage shadowImage(const QImage& window, double blur, int margin)
{
    // The extra margin gives the blur room to spread beyond the window's edges.
    QImage silhouette(window.width() + 2 * margin, window.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        // The block ends this painter before the image becomes the source of the blur.
        QPainter p(&silhouette);
        p.drawImage(margin, margin, window);
        // SourceIn keeps the window's alpha and replaces its colour, so rounded corners shape the
        // shadow too. An opaque pixel ends up with alpha 115, from 0.45 * 255 = 114.75.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(silhouette.rect(), QColor(0, 0, 0, int(std::lround(0.45 * 255))));
    }
    QImage blurred(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it is cleared before the blur is blended onto
    // it.
    blurred.fill(Qt::transparent);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, silhouette, blur, true, true, 0);
    }
    return blurred;
}

} // namespace

int WindowBackdropCompositor::canvasPadding(const QImage& window)
{
    // A longer side of 1000 gives 70 pixels on each side; at 600 the computed 42 gives way to 48.
    return std::max(48, int(std::lround(0.07 * longerSide(window))));
}

WindowBackdropCompositor::Shadow WindowBackdropCompositor::shadow(const QImage& window)
{
    const double l = longerSide(window);
    // A longer side of 1000 gives offset 12 and blur 50. At 200 both rest on their lower bounds, 4
    // and 12; at 2000 they have reached 24 and 72.
    return {std::clamp(0.012 * l, 4.0, 24.0), std::clamp(0.05 * l, 12.0, 72.0)};
}

QImage WindowBackdropCompositor::composite(const QImage& window, const Background& background)
{
    if (window.isNull())
        return {};
    const int p = canvasPadding(window);
    QImage canvas(window.width() + 2 * p, window.height() + 2 * p, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    // This only tags the canvas and converts no pixels, so the window's values keep their meaning.
    // A window without a valid colour space is treated as sRGB.
    canvas.setColorSpace(window.colorSpace().isValid() ? window.colorSpace() : QColorSpace(QColorSpace::SRgb));
    const QRectF whole(0, 0, canvas.width(), canvas.height());

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (background.kind) {
    case Background::Kind::color:
        painter.fillRect(whole, background.color);
        break;
    case Background::Kind::wallpaper:
        drawScaledToFill(background.image, whole, painter);
        break;
    case Background::Kind::gradient:
        drawFallbackGradient(whole, painter);
        break;
    case Background::Kind::transparent:
        break;
    }

    const Shadow s = shadow(window);
    // For a longer side of 1000 the margin is 100 and the padding 70, so the shadow image starts
    // at x = -30 and the canvas clips the overhang.
    const int margin = int(std::ceil(s.blur * 2));
    painter.drawImage(QPointF(p - margin, p - margin + s.offset), shadowImage(window, s.blur, margin));
    painter.drawImage(QPoint(p, p), window);
    // The painter outlives the return statement, so it is ended here to let go of the canvas
    // first.
    painter.end();
    return canvas;
}

void WindowBackdropCompositor::drawScaledToFill(const QImage& image, const QRectF& target, QPainter& painter)
{
    // Guards the divisions below; with an empty picture the target stays as it was.
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // The larger ratio covers both axes. A 1600 by 900 picture on a 1000 by 1000 target is scaled
    // by 1.11 to about 1778 wide and loses about 389 on each side.
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    QRectF drawn(0, 0, image.width() * scale, image.height() * scale);
    drawn.moveCenter(target.center());
    painter.save();
    painter.setClipRect(target);
    painter.drawImage(drawn, image);
    painter.restore();
}

void WindowBackdropCompositor::drawFallbackGradient(const QRectF& target, QPainter& painter)
{
    QLinearGradient gradient(target.topLeft(), target.bottomRight());
    gradient.setColorAt(0, kGradientStart);
    gradient.setColorAt(1, kGradientEnd);
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(target, gradient);
}

std::optional<QImage> WindowBackdropCompositor::cachedDesktop(Platform::DisplayId display, int pixelSize)
{
    QMutexLocker lock(&g_desktopLock);
    const auto it = g_desktopCache.constFind(display);
    if (it == g_desktopCache.constEnd() || it->pixelSize != pixelSize || monotonicMs() - it->at >= kDesktopLifetimeMs)
        return std::nullopt;
    return it->image;
}

QFuture<QImage> WindowBackdropCompositor::captureWallpaper(Platform::DisplayId display, int maxPixelSize)
{
    return QtConcurrent::run([display, maxPixelSize]() -> QImage {
        // The lock is not held from this lookup to the insert, so two simultaneous calls may both
        // fetch the picture; the later insert replaces the earlier.
        if (const auto cached = cachedDesktop(display, maxPixelSize))
            return *cached;
        const auto server = Platform::services().find<Platform::WindowServer>();
        if (!server || server->captureAccess() != Platform::CaptureAccess::granted)
            return {};
        std::optional<Platform::DisplayInfo> info;
        for (const Platform::DisplayInfo& d : server->displays()) {
            if (d.id == display)
                info = d;
        }
        if (!info)
            return {};
        const QImage picture = server->desktopBackground(display);
        if (picture.isNull())
            return {};
        const double longer = std::max(info->frame.width(), info->frame.height());
        // Pixels per point, held to 3 and to the limit. A 1440 by 900 display with a limit of 2880
        // gets 2; with 6000, the computed 4.17 is cut to 3, giving 4320 by 2700.
        const double s = longer > 0 ? std::min(3.0, maxPixelSize / longer) : 1.0;
        const QSize size(std::max(1, int(std::lround(info->frame.width() * s))),
                         std::max(1, int(std::lround(info->frame.height() * s))));
        const QImage still = picture.size() == size ? picture
                                                    : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QMutexLocker lock(&g_desktopLock);
        g_desktopCache.insert(display, {still, maxPixelSize, monotonicMs()});
        return still;
    });
}

QImage WindowBackdropCompositor::cachedWallpaper(const std::optional<QString>& file)
{
    if (!file || file->isEmpty())
        return {};
    // Held through the decode, so simultaneous callers for one file wait for a single decode
    // instead of repeating it.
    QMutexLocker lock(&g_fileLock);
    const QDateTime modified = QFileInfo(*file).lastModified();
    if (g_fileCache && g_fileCache->path == *file && g_fileCache->modified == modified)
        return g_fileCache->image;
    QImageReader reader(*file);
    // Applies the orientation stored in the file, which the reader ignores by default.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A failed read leaves the earlier entry in place and is tried again on the next call.
    if (image.isNull())
        return {};
    g_fileCache = FileEntry{*file, modified, image};
    return image;
}

void WindowBackdropCompositor::resetCachesForTesting()
{
    {
        QMutexLocker lock(&g_desktopLock);
        g_desktopCache.clear();
    }
    QMutexLocker lock(&g_fileLock);
    g_fileCache.reset();
}
