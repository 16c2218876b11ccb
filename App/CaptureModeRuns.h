#pragma once

#include "App/CaptureRuns.h"
#include "App/TextRegionCapture.h"
#include "App/WindowShotFinish.h"
#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionOverlayInterface.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

// The run of every capture mode: area and text region over the selection overlay, window
// picking, full screen, last area and the self-timer. Pixels come from the window server with
// our own windows hidden, and only when that yields nothing from the screenshot tool.
class CaptureModeRuns : public QObject, public CaptureRuns {
    Q_OBJECT
public:
    struct Environment {
        std::function<void()> playShutter;
        std::function<QFuture<QImage>(const Platform::Rect& topLeftGlobalRect, bool showCursor)> fallbackDisplayRect;
        std::function<QFuture<QImage>(Platform::WindowId)> fallbackWindow;
        WindowShotFinish::WallpaperFetch captureWallpaper;
        TextRegionCapture::Engines text;
        int tickMilliseconds = 1000;

        // The real ones: the shutter sound, `import`, the root background, Tesseract, ZXing.
        static Environment standard();
    };

    explicit CaptureModeRuns(Environment environment, QObject* parent = nullptr);

    void run(CaptureMode mode, int generation, CaptureRunHost& host, std::function<void()> done) override;
    void prewarmWindowBackdrop(CaptureRunHost& host) override;

    WindowShotFinish& windowShots() { return m_windowShots; }

private:
    using Done = std::function<void()>;
    using GrabHandler = std::function<void(std::optional<SelectionCapture::Grab>)>;

    void runAreaSelection(CaptureRunHost& c, int generation, bool ocrOnly, Done done);
    void runWindowSelection(CaptureRunHost& c, int generation, Done done);
    void runFullScreen(CaptureRunHost& c, std::optional<Platform::DisplayInfo> on, std::optional<int> restoringChrome, Done done);
    void runLastArea(CaptureRunHost& c, int generation, Done done);
    void runTimed(CaptureRunHost& c, int generation, Done done);
    void tick(CaptureRunHost& c, int generation, int seconds, int n, std::optional<Platform::DisplayInfo> display, Done done);

    void waitForOverlay(CaptureRunHost& c, int generation, SelectionMode mode,
                        std::function<void(const SelectionResult&)> resume);
    // The area's pixels: frozen where frozen, else fresh; `snapped` gets the pixel-true rectangle.
    std::optional<SelectionCapture::Grab> areaPixels(CaptureRunHost& c, const Platform::Rect& area, Platform::Rect* snapped);
    void fallbackAreaGrab(const Platform::Rect& area, GrabHandler then);
    void afterAreaGrab(CaptureRunHost& c, std::optional<SelectionCapture::Grab> grab, const Platform::Rect& snapped,
                       CaptureMode mode, bool ocrOnly, Done done);
    void windowPicked(CaptureRunHost& c, int generation, const PickableWindow& window, bool ocrOnly,
                      const std::optional<QFuture<QImage>>& prewarm, std::optional<Platform::DisplayId> prewarmed, Done done);
    std::optional<QFuture<QImage>> wallpaperPrewarm(const Platform::DisplayInfo& display);
    void shutter();
    // Reads the text selection's pixels while the hand rests on it, before the button is let go.
    void readAhead();

    Environment m_env;
    WindowShotFinish m_windowShots;
    TextRegionCapture m_text;
    QTimer m_aimRest;                    // runs while a text selection keeps still
    QPointer<CaptureRunHost> m_aiming;  // the host of the text selection being made
};
