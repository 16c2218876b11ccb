/*
 * Puts a picked window onto its backdrop and hands the image to the host's finish().
 * finishWindowPick() reads the style and the screen under the mouse, waits for a wallpaper, then
 * composes on m_pool and continues in callbacks. When the after-capture actions lack the editor, a
 * reduced image goes out first with the full one as a future; otherwise the full image is awaited.
 * Each branch ends by calling done(), also when the host has gone.
 */
#include "App/WindowShotFinish.h"

#include "App/CaptureRunHost.h"
#include "Capture/CaptureTrace.h"
#include "Capture/DisplayHelpers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "DesignSystem/ColorHex.h"
#include "Models/AfterCaptureActions.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QPointer>
#include <QtConcurrent>

#include <cmath>

namespace {

std::optional<QString> desktopPictureFromWorkspace()
{
    if (const auto workspace = Platform::services().find<Platform::Workspace>())
        return workspace->desktopPictureFile();
    return std::nullopt;
}

} // namespace

WindowShotFinish::WindowShotFinish(WallpaperFetch fetch, QObject* parent) : QObject(parent), m_fetch(std::move(fetch)) {}

int WindowShotFinish::wallpaperPixelSize(const Platform::DisplayInfo& display)
{
    // The longer side in device pixels: a 1920 x 1080 frame at scale 2 gives 3840.
    return int(std::lround(std::max(display.frame.width(), display.frame.height()) * display.pixelScale));
}

// Shrinks the longer side to quickBound and keeps the proportions. A smaller window is returned as
// it is, and so is one whose resizing fails.
QImage WindowShotFinish::quickCopy(const QImage& window)
{
    const int longer = std::max(window.width(), window.height());
    if (longer <= quickBound)
        return window;
    return ImageExtensions::resized(window, double(quickBound) / longer, InterpolationQuality::low).value_or(window);
}

// Composes without touching any member, so it can run on a pool thread. A null result at the end,
// from trimShadow or from a failed composition, gives back the bare window, so the caller still
// has a picture to deliver.
QImage WindowShotFinish::composed(const QImage& window, WindowBackdropStyle style, const QColor& color,
                                  const QImage& wallpaper, const std::function<std::optional<QString>()>& desktopPictureFile)
{
    using Background = WindowBackdropCompositor::Background;
    QImage out;
    switch (style) {
    case WindowBackdropStyle::wallpaper:
        if (!wallpaper.isNull())
            out = WindowBackdropCompositor::composite(window, Background::wallpaper(wallpaper));
        // The desktop picture's file is looked up only when the given wallpaper is missing or
        // could not be composed; the gradient follows if that fails too.
        if (out.isNull()) {
            const QImage picture = WindowBackdropCompositor::cachedWallpaper(desktopPictureFile ? desktopPictureFile() : std::nullopt);
            if (!picture.isNull())
                out = WindowBackdropCompositor::composite(window, Background::wallpaper(picture));
        }
        if (out.isNull())
            out = WindowBackdropCompositor::composite(window, Background::gradient());
        break;
    case WindowBackdropStyle::transparent:
        out = WindowBackdropCompositor::composite(window, Background::transparent());
        break;
    case WindowBackdropStyle::solidColor:
        out = WindowBackdropCompositor::composite(window, Background::filled(color));
        break;
    case WindowBackdropStyle::trimShadow:
        break;
    }
    return out.isNull() ? window : out;
}

void WindowShotFinish::finishWindowPick(CaptureRunHost& host, const QImage& window,
                                        const std::optional<QFuture<QImage>>& wallpaperPrewarm,
                                        std::optional<Platform::DisplayId> prewarmedDisplay, std::function<void()> done)
{
    Platform::DefaultsStore* defaults = host.defaults();
    const WindowBackdropStyle style = defaults ? Preferences(*defaults).windowBackdropStyle() : WindowBackdropStyle::wallpaper;
    const std::optional<Platform::DisplayInfo> screen = DisplayHelpers::screenUnderMouse();
    // Without a screen there is no display or scale to finish with, so the pick ends here with
    // done() alone.
    if (!screen) {
        done();
        return;
    }
    const QString hex = (defaults ? defaults->string(PreferenceKeys::windowBackdropColorHex) : std::nullopt)
                            .value_or(QStringLiteral("#FFFFFF"));
    const QColor color = ColorHex::color(hex);
    const double scale = screen->pixelScale;
    // A wallpaper prewarmed for another display would be the wrong picture, so the displays must
    // match.
    const bool usable = wallpaperPrewarm && prewarmedDisplay && *prewarmedDisplay == screen->id;

    // Styles that need no wallpaper, or a missing fetch, keep this ready null image and so take
    // the same path below without waiting.
    QFuture<QImage> wallpaper = QtFuture::makeReadyFuture(QImage());
    if (style == WindowBackdropStyle::wallpaper && usable)
        wallpaper = *wallpaperPrewarm;
    else if (style == WindowBackdropStyle::wallpaper && m_fetch)
        wallpaper = m_fetch(screen->id, wallpaperPixelSize(*screen));

    QPointer<CaptureRunHost> target(&host);
    const Platform::DisplayId display = screen->id;
    Platform::whenReady<QImage>(wallpaper, this, [this, target, window, style, color, usable, display, scale, done](const QImage& paper) {
        CaptureTrace::mark([&] {
            return QStringLiteral("t4b wallpaper ready (prewarm ") + (usable ? QStringLiteral("HIT") : QStringLiteral("MISS")) + QLatin1Char(')');
        });
        if (!target) {
            done();
            return;
        }
        // Read after the wallpaper has arrived, so a setting changed during the wait counts.
        // Without a store the value is 1.
        const AfterCaptureActions actions(target->defaults() ? target->defaults()->integer(PreferenceKeys::afterCaptureActions) : 1);
        // Nothing is drawn behind the window in this style, so it goes to the host directly,
        // without a pool job.
        if (style == WindowBackdropStyle::trimShadow) {
            target->finish(window, CaptureMode::window, display, scale);
            done();
            return;
        }
        // Holds its inputs by value, since it runs on a pool thread after this callback may have
        // returned.
        auto full = [window, style, color, paper] { return composed(window, style, color, paper, desktopPictureFromWorkspace); };
        if (!actions.contains(AfterCaptureActions::openEditor())) {
            const QFuture<QImage> quick = QtConcurrent::run(&m_pool, [window, style, color, paper] {
                return composed(quickCopy(window), style, color, paper, desktopPictureFromWorkspace);
            });
            Platform::whenReady<QImage>(quick, this, [this, target, full, display, scale, done](const QImage& quickImage) {
                // The full composition starts only here, once the quick one is done and the host
                // is still there; finish() receives it as a future and need not wait for it.
                if (target)
                    target->finish(quickImage, CaptureMode::window, display, scale, QtConcurrent::run(&m_pool, full));
                done();
            });
        } else {
            // With the editor among the actions no reduced image is sent: the host gets the full
            // one, later but final.
            Platform::whenReady<QImage>(QtConcurrent::run(&m_pool, full), this, [target, display, scale, done](const QImage& image) {
                if (target)
                    target->finish(image, CaptureMode::window, display, scale);
                done();
            });
        }
    });
}
