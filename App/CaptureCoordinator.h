#pragma once

#include "App/CaptureRunHost.h"
#include "Capture/CaptureRequestInterface.h"
#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Selection/SelectionOverlayInterface.h"
#include "Editor/AnnotationList.h"
#include "History/HistoryEntry.h"
#include "Models/CaptureMode.h"
#include "Models/CaptureResult.h"
#include "Platform/Rect.h"

#include <QFuture>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class CaptureHistoryInterface;
class CaptureRuns;
class EditorWindowManagerInterface;
class FirstRunWindowsInterface;
class QuickAccessInterface;
class SpacePeekInterface;
class ToastInterface;
namespace Platform {
class DefaultsStore;
}

// What a save into the save folder gave: the file, or why there is none.
struct CaptureSaveOutcome {
    std::optional<QString> file;
    QString error;
};

// Owns every capture from the request to the finished result: one capture at a time (the
// newest further request waits), run generations so that a late capture never disturbs a newer
// one, the finishing work (encode once, show, copy, save in capture order, record), and
// reopening closed captures. Main thread only.
class CaptureCoordinator : public CaptureRunHost, public CaptureRequestInterface {
    Q_OBJECT
public:
    // Everything the coordinator talks to. Interfaces are not owned; each must outlive it.
    struct Services {
        QuickAccessInterface* quickAccess = nullptr;
        ToastInterface* toasts = nullptr;
        SpacePeekInterface* peek = nullptr;
        EditorWindowManagerInterface* editors = nullptr;
        CaptureHistoryInterface* history = nullptr;
        FirstRunWindowsInterface* firstRun = nullptr;
        SelectionOverlayInterface* selectionOverlay = nullptr;
        CaptureRuns* runs = nullptr;
        Platform::DefaultsStore* defaults = nullptr;

        std::function<bool()> hasScreenAccess;
        std::function<void()> prewarmEffects;
        std::function<std::optional<DisplayId>()> displayUnderPointer;
        // Called off the main thread.
        std::function<std::optional<QByteArray>(const QImage&)> encodePNG;
        // Called off the main thread, one save at a time, in capture order.
        std::function<CaptureSaveOutcome(const QImage&, const QDateTime&, double pixelScale,
                                         const std::optional<QByteArray>& png)>
            saveToDefaultLocation;
        // The copy may take its PNG from the capture's one encoding, when there is one.
        std::function<void(const QImage&, const std::optional<QFuture<std::optional<QByteArray>>>& png)> copyInBackground;
        // A capture's work is handed on (or pixels were dropped): freed memory may go back.
        std::function<void()> captureSettled;
    };

    explicit CaptureCoordinator(Services services, QObject* parent = nullptr);
    ~CaptureCoordinator() override;

    void capture(CaptureMode mode) override;
    // The newest closed capture as a card again. The history's images and stored annotations it
    // comes back with are read off the main thread; a press meanwhile follows once that
    // reopening is done.
    void reopenClosedCapture();
    // A reopening waits for the history's images or its stored annotations.
    bool isReopening() const { return m_reopening; }
    void noteEdit(const QUuid& captureID, const QImage& image, const std::optional<QImage>& base,
                  const AnnotationList& annotations, const std::optional<QString>& savedFile);

    bool isCapturing() const { return m_isCapturing; }
    std::optional<CaptureMode> queuedCapture() const { return m_queuedCapture; }
    int runGeneration() const { return m_runGeneration; }
    int activeRuns() const { return m_activeRuns; }
    QuickAccessInterface* quickAccess() const override { return m_s.quickAccess; }
    EditorWindowManagerInterface* editorManager() const override { return m_s.editors; }
    SelectionOverlayInterface* selectionOverlay() const override { return m_s.selectionOverlay; }
    ToastInterface* toasts() const override { return m_s.toasts; }
    Platform::DefaultsStore* defaults() const override { return m_s.defaults; }
    std::optional<Platform::Rect> lastAreaRect() const override { return m_lastAreaRect; }

    // --- for the runs of each mode (CaptureRunHost) ---
    void overlayShown() override;
    void takingPixels() override;
    void hideChromeForCapture(int generation, bool toastToo) override;
    void restoreChrome(int generation) override;
    void selectionEnded(int generation, const std::optional<Platform::Rect>& areaRect) override;
    void armOverlayModeTracking(SelectionMode initial, bool isOCR) override;
    SelectionMode overlayMode() const { return m_overlayMode; }
    void setWindowModePrewarm(const QFuture<QImage>& wallpaper, DisplayId display) override;
    const std::optional<QFuture<QImage>>& windowModeWallpaperPrewarm() const override { return m_windowModeWallpaperPrewarm; }
    std::optional<DisplayId> windowModePrewarmedDisplayID() const override { return m_windowModePrewarmedDisplayID; }
    void finish(const QImage& image, CaptureMode mode, std::optional<DisplayId> display, double pixelScale,
                std::optional<QFuture<QImage>> pendingFullImage = std::nullopt) override;
    // Work that brings a window forward, held until no capture runs.
    void deferForeground(std::function<void()> work);
    void flushDeferredForeground();

    using PNGTask = QFuture<std::optional<QByteArray>>;
    // A capture shown as a card, for reopening. Its images are kept only as the PNG bytes of
    // their encodings (the capture's one shared encoding where it can be, which its card keeps
    // too) and decoded again when the capture is reopened; a capture as it came, once the
    // history holds it, keeps nothing and comes back from the history's file.
    struct ReopenableCapture {
        CaptureResult result; // its image is null while only `png` (or the history) holds it
        std::optional<QString> savedFile;
        std::optional<CaptureResult> baseResult; // likewise with `basePNG`
        AnnotationList annotations;
        std::optional<PNGTask> png;     // an encoding of result.image
        std::optional<PNGTask> basePNG; // an encoding of baseResult->image
        bool edited = false;            // noteEdit changed it: the history's file may differ
        bool inHistory = false;         // its pixels are the history's file of the capture
        // The pixels last decoded for reopening (QImage::cacheKey): an edit that comes back
        // with them keeps their encoding.
        qint64 handedOut = 0;
        qint64 baseHandedOut = 0;
    };
    const std::vector<ReopenableCapture>& reopenable() const { return m_reopenable; }
    static constexpr int maxReopenable = 12;

    // Waits (running events) until every save and encoding started so far has ended. For tests.
    void waitForBackgroundWork();
    // At quit, with the event loop over: no capture starts any more and the one in progress is
    // given up. Every save started so far ends, and each finished capture is handed to the
    // history as its save and its full image would have handed it, with the saved file.
    void finishBeforeQuit();

    // Drops the pixels of the remembered captures once their PNG bytes are at hand, and of those
    // the history holds; encodes those that have none yet.
    void releaseRememberedPixels();

private:
    // A finished capture on its way to the history: it goes there once its full image (and
    // its save, when it is saved) has come.
    struct PendingRecord {
        CaptureResult result;
        QFuture<QImage> full;
        std::optional<PNGTask> png;
        std::optional<QFuture<CaptureSaveOutcome>> saved;
    };
    std::optional<PendingRecord> takePendingRecord(const QUuid& id);

    bool ensurePermission();
    void run(CaptureMode mode, int generation);
    void endOfRun(int generation);
    void rememberReopenable(const CaptureResult& result, const std::optional<QString>& savedFile,
                            const std::optional<PNGTask>& png);
    void upgradeReopenable(const QUuid& captureID, const CaptureResult& result, const std::optional<PNGTask>& png);
    bool releasePixels(QImage& image, std::optional<PNGTask>& png);
    bool releasePixels(ReopenableCapture& record);
    // The record's pixels from its own bytes; false when they cannot be had from them.
    bool restorePixels(ReopenableCapture& record) const;
    std::optional<HistoryEntry> historyEntry(const QUuid& id) const;
    ReopenableCapture* reopenableRecord(const QUuid& id);
    void settled();
    void reopenSkipping(const QSet<QUuid>& skipped);
    // Presents the remembered capture as it was, its pixels from its bytes or the history; one
    // whose pixels cannot be had gives way to the one before it.
    void presentRemembered(const QUuid& id, std::optional<DisplayId> display, const QSet<QUuid>& skipped);
    void reopenFromHistory(std::optional<DisplayId> display, const QSet<QUuid>& passed);
    // Marks the reopening busy until the work has ended, then runs `then` with its result (none
    // when it gave none) and a press that came meanwhile.
    template <class T>
    void whileReopening(const QFuture<T>& work, std::function<void(const std::optional<T>&)> then);
    QString annotationsFile(const QUuid& id) const;
    void withStoredAnnotations(const QString& file, const QImage& base, std::optional<DisplayId> display,
                               std::function<void(const AnnotationList&)> then);
    void presentReopened(const CaptureResult& result, const std::optional<QString>& savedFile,
                         const std::optional<CaptureResult>& base, const AnnotationList& annotations,
                         std::optional<DisplayId> display, const std::optional<PNGTask>& png = std::nullopt);
    void showNothingToReopen();
    void showSaveFailure(const QString& error);

    Services m_s;
    bool m_isCapturing = false;
    std::optional<CaptureMode> m_queuedCapture;
    bool m_selectionUIDone = false;
    int m_runGeneration = 0;
    int m_activeRuns = 0;
    bool m_overlayIsUp = false;
    std::vector<std::function<void()>> m_deferredForeground;
    SelectionMode m_overlayMode = SelectionMode::area;
    bool m_overlaySessionIsOCR = false;
    std::vector<ReopenableCapture> m_reopenable;
    std::vector<PendingRecord> m_pendingRecords; // in capture order
    bool m_stopping = false;                     // quitting: no capture starts
    bool m_reopening = false;
    int m_reopensWaiting = 0;
    std::optional<Platform::Rect> m_lastAreaRect;
    std::optional<int> m_chromeHiddenBy;
    std::optional<QFuture<QImage>> m_windowModeWallpaperPrewarm;
    std::optional<DisplayId> m_windowModePrewarmedDisplayID;

    CaptureWorkers::Tasks m_encodes;                                          // PNG encodings
    CaptureWorkers::Tasks m_saves{CaptureWorkers::Tasks::Order::serial}; // saves land in capture order
};
