#pragma once

#include "Platform/Rect.h"
#include "Platform/ScreenSpace.h"
#include "QuickAccess/ToastInterface.h"
#include "QuickAccess/Toasts/ToastEnvironment.h"
#include "QuickAccess/Toasts/ToastModel.h"
#include "QuickAccess/Toasts/ToastPlacement.h"

#include <QObject>
#include <QSizeF>

#include <memory>
#include <optional>

class ToastPanel;

// The one notice panel of the application: a card that slides into the top-right corner of a
// screen, lingers for a time that depends on what it says, holds while the pointer rests on it
// and slides out again. One toast at a time; a new one replaces the shown one at once, but for
// a failure that comes while a failure shows: it is named in the shown one, so that neither
// is missed. Main thread only.
class ToastController : public QObject, public ToastInterface {
    Q_OBJECT
public:
    using Content = ToastContent;
    using Action = ToastAction;
    using DetailStyle = ToastDetailStyle;
    using Model = ToastModel;
    // Names one presented toast; 0 is none.
    using ToastID = quint64;

    explicit ToastController(ToastEnvironment environment, QObject* parent = nullptr);
    ~ToastController() override;

    // The application's instance, over the real environment; made on first use.
    static ToastController& shared();
    ToastEnvironment& environment() { return m_env; }

    // Shows a new toast on the display (none or unknown: the primary screen).
    void present(const Content& content, std::optional<DisplayId> display, bool sound) override;
    void dismiss(bool animated) override;
    // (Re)arms the auto-dismiss after `seconds`, or the content's linger time.
    void armCountdown(std::optional<double> seconds = std::nullopt);
    // The content as shown: every button also closes the toast after its action.
    Content displayContent(const Content& content);
    // Replaces the shown toast's content in place, or presents it when no toast shows. Given
    // `own`, only that toast is resolved: when another toast has replaced it, nothing changes.
    void resolveInPlace(const Content& content, bool sound, std::optional<ToastID> own = std::nullopt);
    void updateInPlace(const Content& content, bool sound) override { resolveInPlace(content, sound); }
    void setHiddenForCapture(bool hidden) override;
    // Builds an invisible toast once, so the first real one shows without delay.
    void prewarm();
    // "Saved" with the file's path, and a button that shows it in the file manager.
    void showSaved(const QString& path, std::optional<DisplayId> display);
    // "Capture not saved", with why (when known) as its detail.
    static Content saveFailure(const QString& why);
    // A capture's stored annotations refused, with why; the capture opens without them.
    static Content annotationsRefused(const QString& why);
    // The shown failure with the next one named in its detail (nothing added when it already
    // names it), and the next one's buttons after its own.
    static Content joinedFailures(const Content& shown, const Content& next);

    // An "Open link" button for an http or https link; none for anything else.
    static std::optional<Action> openLink(const QString& payload);
    static QString qrMessage(int count);
    static std::optional<QString> qrDetail(const QStringList& payloads);
    // The path with the home folder written as "~".
    static QString abbreviatingHome(const QString& path, const QString& home);

    // State, for the in-place updates of other parts and for tests.
    ToastPanel* panel() const { return m_panel.get(); }
    ToastPanel* exitingPanel() const { return m_exitingPanel.get(); }
    ToastID currentToast() const { return m_panel ? m_toastID : 0; }
    const std::shared_ptr<Model>& model() const { return m_model; }
    bool autoDismiss() const { return m_autoDismiss; }
    void setAutoDismiss(bool on) { m_autoDismiss = on; }
    bool resolvedInPlace() const { return m_resolvedInPlace; }
    void setResolvedInPlace(bool on) { m_resolvedInPlace = on; }
    std::optional<DisplayId> lastScreen() const { return m_lastScreen; }
    bool isSettled() const { return m_settled; }
    bool isHiddenForCapture() const { return m_hiddenForCapture; }
    bool isCountingDown() const { return m_dismissWork != nullptr; }
    const Platform::Rect& cardScreenRect() const { return m_cardScreenRect; }
    // The placement of the toast on a screen, converted to root coordinates.
    struct RootPlacement {
        QRectF panelFrame;
        ToastPlacement place;
    };
    static RootPlacement placement(const ToastScreen& screen, const Platform::ScreenSpace& space);

    static constexpr QSizeF toastSize{ToastPlacement::cardWidth, ToastPlacement::cardHeight};
    static constexpr double lingerWithActions = 5;
    static constexpr double lingerWithDetail = 3.5;
    static constexpr double lingerPlain = 2.5;
    static constexpr double reLingerSeconds = 2;
    static constexpr double reducedSettle = 0.15;
    static constexpr double hideFade = 0.12;
    static constexpr double showFade = 0.16;

private:
    struct PanelRetirer {
        void operator()(ToastPanel* panel) const;
    };
    // At quit no event loop is left to run a later deletion: the panels go at once.
    void retireAllNow();
    using PanelPtr = std::unique_ptr<ToastPanel, PanelRetirer>;

    std::optional<ToastScreen> targetScreen(std::optional<DisplayId> display) const;
    PanelPtr makePanel(const std::shared_ptr<Model>& model, const ToastScreen& screen,
                       std::function<void(const QRectF&)> onFrames, std::function<void()> onClose) const;
    void cardFrameReported(ToastID toast, const QRectF& frame);
    void refreshPointerState();
    Platform::GlobalPointer* pointer() const;
    void installPointerMonitor();
    void removePointerMonitor();
    void playSoundIfEnabled() const;
    bool reduceMotion() const;
    Platform::WindowRoles& windowRoles() const;

    ToastEnvironment m_env;
    PanelPtr m_panel;
    PanelPtr m_exitingPanel;
    PanelPtr m_prewarmPanel;
    std::shared_ptr<ToastScheduler::Work> m_dismissWork;
    int m_pointerObserver = 0;
    double m_travel = 0;
    std::shared_ptr<Model> m_model;
    Content m_shown; // the content as it was given, its buttons not yet wrapped
    bool m_autoDismiss = true;
    bool m_resolvedInPlace = false;
    bool m_didHover = false;
    std::optional<DisplayId> m_lastScreen;
    Platform::Rect m_panelFrame;
    Platform::Rect m_cardScreenRect;
    Platform::ScreenSpace m_space{QRectF()};
    bool m_settled = false;
    bool m_hiddenForCapture = false;
    ToastID m_toastID = 0;
};
