/*
 * Produces the pixels of a selected area, from stills taken earlier or from new display images. A
 * freeze runs on the thread pool and hands its stills back through the main loop; a later grab
 * matches them to the touched displays by id and frame, and fetches what is missing if allowed.
 * One touched display leads to a crop, several to a stitch. Our own windows are kept out of the
 * images for as long as they are being taken.
 */
#include "Capture/Selection/SelectionCapture.h"

#include "Capture/CaptureChrome.h"
#include "Capture/CaptureEngine.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/MultiDisplayStitcher.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Platform/FutureWatch.h"
#include "Platform/Services.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>

using Platform::DisplayInfo;
using Platform::Rect;

namespace {

// The pixels used for one touched display, either a matching still or a fresh image, so that
// cropping and stitching need not know which.
struct Source {
    QImage image; // the whole display
    Rect frame;
    double scale = 1;
};

std::shared_ptr<Platform::WindowServer> windowServer()
{
    return Platform::services().find<Platform::WindowServer>();
}

// Pixels per point of a whole-display image; the display's own scale when its frame is empty.
double imageScale(const QImage& image, const Rect& frame, double backing)
{
    return frame.width() > 0 ? image.width() / frame.width() : backing;
}

// An area of most of the display reads the display's own pixels rather than a copy of them: the
// still of a large display is a hundred megabytes and more, and a copy beside it doubles that
// while the area is read. A smaller area is copied, so that it does not keep the whole still.
QImage croppedOrShared(const QImage& image, const QRect& area)
{
    if (area == image.rect())
        return image;
    const int depth = image.depth();
    // Sharing needs whole bytes per pixel, since the start of the area is a byte address, and at
    // least half of the display's pixels. On 2560 × 1440, an area of 2000 × 1000 is shared
    // (4,000,000 against 3,686,400), while one of 1000 × 1000 is copied.
    if (depth % 8 != 0 || qint64(area.width()) * area.height() * 2 < qint64(image.width()) * image.height())
        return image.copy(area);
    // Read-only over the still's rows, which it keeps until the last copy of the area goes; a
    // write to the area detaches it into pixels of its own.
    auto kept = std::make_unique<QImage>(image);
    // The start address skips the rows above and the pixels to the left; the still's own row
    // length is passed on below, so each step down lands in the same column.
    const uchar* first = kept->constScanLine(area.top()) + qsizetype(area.left()) * (depth / 8);
    QImage shared(first, area.width(), area.height(), kept->bytesPerLine(), kept->format(),
                  [](void* still) { std::unique_ptr<QImage>(static_cast<QImage*>(still)); }, kept.get());
    // The cleanup has not been handed over when no image could be made, so `kept` still frees the
    // still here.
    if (shared.isNull())
        return image.copy(area);
    kept.release(); // the cleanup owns it now
    // An image built over raw memory starts without these properties, while a copy would carry
    // them; both routes must return the same kind of image.
    shared.setColorSpace(image.colorSpace());
    shared.setDevicePixelRatio(image.devicePixelRatio());
    shared.setDotsPerMeterX(image.dotsPerMeterX());
    shared.setDotsPerMeterY(image.dotsPerMeterY());
    return shared;
}

// Maps an area in global points, y up, to pixels counted from the top left of one display. Nothing
// comes back when less than one pixel of the area lies on the image.
std::optional<SelectionCapture::Grab> cropOne(const Rect& globalRect, const DisplayInfo& screen, const Source& source)
{
    const Rect& f = source.frame;
    const double s = source.scale;
    const Rect local = globalRect.offsetBy(-f.minX(), -f.minY());
    // On a display 900 points high, an area whose local top edge is at y 700 starts 200 points
    // from the top, which is pixel row 400 at scale 2.
    const double top = f.height() - local.maxY();
    // The intersection keeps the area inside the image, which the raw row address in
    // `croppedOrShared` relies on.
    const Rect pixels = Rect(local.minX() * s, top * s, local.width() * s, local.height() * s)
                            .integral()
                            .intersected(Rect(0, 0, source.image.width(), source.image.height()));
    if (pixels.isNull() || pixels.width() < 1 || pixels.height() < 1)
        return std::nullopt;
    const QImage crop = croppedOrShared(source.image, pixels.toQRectF().toRect());
    if (crop.isNull())
        return std::nullopt;
    return SelectionCapture::Grab{crop, screen, s};
}

std::optional<SelectionCapture::Grab> stitch(const Rect& globalRect, const QList<DisplayInfo>& screens,
                                             const QMap<int, Source>& sources)
{
    QList<MultiDisplayStitcher::ScreenGeometry> geometry;
    // The list covers all the displays, not just the touched ones, so that its indices match
    // `screens`, the images below and the plan's dominant index. A display without a source
    // contributes its own scale.
    for (int i = 0; i < screens.size(); ++i)
        geometry.append({screens[i].frame, sources.contains(i) ? sources[i].scale : screens[i].pixelScale});
    const std::optional<MultiDisplayStitcher::Plan> plan = MultiDisplayStitcher::plan(globalRect, geometry);
    if (!plan)
        return std::nullopt;
    bool anyImage = false;
    QList<QImage> images;
    for (int i = 0; i < screens.size(); ++i) {
        // A placeholder holds the position of a display without pixels, so the lists stay aligned.
        const bool has = sources.contains(i) && !sources[i].image.isNull();
        anyImage = anyImage || has;
        images.append(has ? sources[i].image : MultiDisplayStitcher::placeholderImage());
    }
    // Placeholders alone would give an empty picture that looks like a success.
    if (!anyImage)
        return std::nullopt;
    const std::optional<QImage> image = MultiDisplayStitcher::render(*plan, geometry, images);
    if (!image)
        return std::nullopt;
    return SelectionCapture::Grab{*image, screens[plan->dominantScreenIndex()], plan->scale};
}

bool g_didWarm = false;

} // namespace

void SelectionCapture::freeze(const QList<DisplayInfo>& screens, QObject* context,
                              std::function<void(QList<FrozenScreen>)> then)
{
    // Set before the work is queued, so that no display is read while our windows could still show
    // in it.
    CaptureChrome::setHiddenFromCaptures(true);
    const auto server = windowServer();
    QFuture<QList<FrozenScreen>> images = QtConcurrent::run(QThreadPool::globalInstance(), [screens, server] {
        QList<FrozenScreen> frozen;
        if (!server)
            return frozen;
        for (const DisplayInfo& d : screens) {
            QImage image = server->displayImage(d.id);
            // A display that fails is left out, so the result can be shorter than `screens` and
            // must be matched by id, not by index.
            if (image.isNull())
                continue;
            const double scale = imageScale(image, d.frame, d.pixelScale);
            frozen.append({d.id, std::move(image), d.frame, scale});
        }
        return frozen;
    });
    // The pointer turns null when the context is destroyed. The flag is needed to tell that case
    // from a caller that passed no context at all, whose callback must still run.
    const QPointer<QObject> receiver = context;
    const bool guarded = context != nullptr;
    // The wait is tied to the application rather than to `context`; otherwise a context destroyed
    // meanwhile would take the handler with it and leave our windows hidden from captures.
    Platform::whenReady<QList<FrozenScreen>>(
        images, QCoreApplication::instance(),
        [receiver, guarded, then = std::move(then)](const QList<FrozenScreen>& frozen) {
            // Lifted before the callback and outside its condition, so it happens even when the
            // callback is dropped.
            CaptureChrome::setHiddenFromCaptures(false);
            if (then && (!guarded || receiver))
                then(frozen);
        });
}

void SelectionCapture::prewarm()
{
    if (g_didWarm)
        return;
    // Set before the server and permission checks, so a first call that finds either missing is
    // not tried again in this process.
    g_didWarm = true;
    const auto server = windowServer();
    if (!server)
        return;
    QThreadPool::globalInstance()->start([server] {
        if (!CaptureEngine::shared().hasPermission())
            return;
        if (const std::optional<DisplayInfo> main = DisplayHelpers::mainScreen())
            server->rootImage(QRect(main->nativeGeometry.topLeft(), QSize(8, 8)));
    });
}

std::optional<SelectionCapture::Grab> SelectionCapture::grab(const Rect& globalRect, const QList<DisplayInfo>& screens,
                                                             const QList<FrozenScreen>& frozen)
{
    return grab(globalRect, screens, frozen, true);
}

std::optional<SelectionCapture::Grab> SelectionCapture::grabFromStills(const Rect& globalRect, const QList<DisplayInfo>& screens,
                                                                       const QList<FrozenScreen>& frozen)
{
    return grab(globalRect, screens, frozen, false);
}

// Sorts the touched displays into those with a usable still and those needing a fresh image, then
// crops or stitches. `freshAllowed` is the one difference between the two public entry points.
std::optional<SelectionCapture::Grab> SelectionCapture::grab(const Rect& globalRect, const QList<DisplayInfo>& screens,
                                                             const QList<FrozenScreen>& frozen, bool freshAllowed)
{
    QList<Rect> frames;
    for (const DisplayInfo& d : screens)
        frames.append(d.frame);
    const QList<int> touched = SelectionGeometry::touchedIndices(globalRect, frames);
    if (touched.isEmpty())
        return std::nullopt;

    QMap<int, Source> sources;
    QList<int> fresh;
    for (int i : touched) {
        const auto match = std::find_if(frozen.begin(), frozen.end(),
                                        [&](const FrozenScreen& f) { return f.displayID == screens[i].id; });
        // A display moved or resized since the freeze no longer matches its still.
        if (match != frozen.end() && match->frame == screens[i].frame && !match->image.isNull())
            sources.insert(i, {match->image, match->frame, match->scale});
        else
            fresh.append(i);
    }
    // One unmatched display is enough to refuse; a partial result from the stills would leave part
    // of the area clear without telling the caller.
    if (!fresh.isEmpty() && !freshAllowed)
        return std::nullopt;
    if (!fresh.isEmpty()) {
        if (const auto server = windowServer()) {
            CaptureChrome::excludedFromCapture([&] {
                for (int i : fresh) {
                    QImage image = server->displayImage(screens[i].id);
                    // The display stays out of `sources`: a single-display grab then returns
                    // nothing, while a stitch goes on with the others.
                    if (image.isNull())
                        continue;
                    const double scale = imageScale(image, screens[i].frame, screens[i].pixelScale);
                    sources.insert(i, {std::move(image), screens[i].frame, scale});
                }
            });
        }
    }

    // The usual case avoids the stitcher, and can share the still's pixels instead of rendering a
    // new image.
    if (touched.size() == 1) {
        const int t = touched.front();
        if (!sources.contains(t))
            return std::nullopt;
        return cropOne(globalRect, screens[t], sources[t]);
    }
    return stitch(globalRect, screens, sources);
}
