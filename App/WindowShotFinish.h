#pragma once

#include "Capture/WindowBackdropCompositor.h"
#include "Models/WindowBackdropStyle.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

class CaptureRunHost;

// Sets a picked window on the chosen backdrop and hands it to the coordinator's finish: a card
// first gets a composite of a copy at most 1600 pixels on its longer side, and the full-size
// composite follows in the background; the editor waits for the full one.
class WindowShotFinish : public QObject {
    Q_OBJECT
public:
    using WallpaperFetch = std::function<QFuture<QImage>(Platform::DisplayId, int maxPixelSize)>;

    explicit WindowShotFinish(WallpaperFetch fetch, QObject* parent = nullptr);

    // `done` runs once finish has been called, or at once when there is no display at all.
    void finishWindowPick(CaptureRunHost& host, const QImage& window,
                          const std::optional<QFuture<QImage>>& wallpaperPrewarm,
                          std::optional<Platform::DisplayId> prewarmedDisplay, std::function<void()> done);

    // The longer side of the wallpaper asked for a display: its longer side in points times its scale.
    static int wallpaperPixelSize(const Platform::DisplayInfo& display);

    // The window on the backdrop of `style`, falling back from the wallpaper to the desktop's
    // picture file, then the gradient, then the bare window. Safe off the main thread.
    static QImage composed(const QImage& window, WindowBackdropStyle style, const QColor& color,
                           const QImage& wallpaper, const std::function<std::optional<QString>()>& desktopPictureFile);

    // The copy the quick composite is made from.
    static QImage quickCopy(const QImage& window);
    static constexpr int quickBound = 1600;

    // Waits for the composites started so far (for tests and shutdown).
    void waitForComposites() { m_pool.waitForDone(); }

private:
    WallpaperFetch m_fetch;
    QThreadPool m_pool;
};
