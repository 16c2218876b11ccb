#pragma once

#include "Capture/Selection/PickableWindow.h"
#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionOverlayInterface.h"
#include "Capture/Selection/SelectionOverlayView.h"
#include "Capture/Selection/SelectionSessionKeys.h"
#include "Platform/GlobalKeys.h"
#include "Platform/WindowServer.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class SelectionOverlayWindow;
namespace Platform {
class ActiveDesktop;
}

// One selection session at a time over every display: an overlay panel per display (built
// once and reused), the marquee mirrored on every display it touches, window picking with the
// candidates re-read as the pointer moves, Space to switch between area and window picking or
// to move a drag, Esc to cancel and Return to commit, all through system-wide keys that exist
// only while the session is live, since the panels never take the keyboard. A desktop switch
// re-raises the panels and takes the stills again. Main thread only.
//
// Without a compositor the panels cannot be see-through: a session then takes a still of each
// display before its panels show and keeps it under the marquee in both modes; an area then
// comes with those stills as its frozen screens, as if freezing were on.
class SelectionOverlayController : public QObject, public SelectionOverlayInterface {
public:
    static constexpr Platform::GlobalKeys::Owner signature = Platform::GlobalKeys::owner("MVSL");
    static constexpr std::uint32_t escKey = SelectionSessionKeys::escKey;
    static constexpr std::uint32_t returnKey = SelectionSessionKeys::returnKey;
    static constexpr std::uint32_t keypadEnterKey = SelectionSessionKeys::keypadEnterKey;
    static constexpr std::uint32_t spaceKey = SelectionSessionKeys::spaceKey;

    explicit SelectionOverlayController(QObject* parent = nullptr);
    // A live session ends without its completion: whoever waits for it is going away too.
    ~SelectionOverlayController() override;

    void prewarm() override;
    // Ends a session still live with a cancellation first, so every begin gets its completion.
    void begin(SelectionMode mode, std::function<void(const SelectionResult&)> completion) override;
    void cancel() override;
    void applyFrozenImages() override;
    std::optional<Platform::Rect> currentSelection() const override { return m_currentSelection; }
    QList<SelectionCapture::FrozenScreen> takeFrozenScreens() override;
    void setOnModeChanged(std::function<void(SelectionMode)> callback) override;
    void setOnSelectionChanged(std::function<void()> callback) override;

    bool isLive() const { return !m_active.empty(); }
    SelectionMode mode() const { return m_mode; }
    const QList<SelectionCapture::FrozenScreen>& frozenScreens() const override { return m_frozenScreens; }
    const QList<PickableWindow>& windowCandidates() const { return m_windowCandidates; }
    const std::optional<PickableWindow>& hoveredWindow() const { return m_hoveredWindow; }
    bool spaceIsDown() const { return m_spaceIsDown; }
    // The panels and views of the live session, in display order; empty between sessions.
    QList<SelectionOverlayWindow*> activeWindows() const;
    QList<SelectionOverlayView*> activeViews() const;
    // Panels built so far, one per display id ever seen.
    int poolSize() const { return int(m_pool.size()); }

private:
    struct Overlay {
        std::unique_ptr<SelectionOverlayWindow> window;
        SelectionOverlayView* view = nullptr; // owned by the window
    };
    struct Active {
        Platform::DisplayInfo screen;
        SelectionOverlayWindow* window = nullptr;
        SelectionOverlayView* view = nullptr;
    };

    Overlay buildOverlay(const Platform::DisplayInfo& screen, double primaryHeight);
    SelectionOverlayView::Geometry geometry(const Platform::DisplayInfo& screen) const;
    QList<Platform::DisplayInfo> activeScreens() const;
    void wire(SelectionOverlayView& view);
    void showOverlays();

    void finish(const SelectionResult& result);
    void dismiss(bool keepingFrozenScreens);
    void mirrorSelection(const std::optional<Platform::Rect>& rect);
    void pointerMoved();
    void reloadCandidates();
    void refreshHover();
    void toggleMode();
    void takeStills();
    void applyStills();

    void observeSpaceChanges();
    void stopObservingSpaceChanges();
    void handleSpaceChange();
    void reassertSession();

    void registerSessionKeys();
    void unregisterSessionKeys();
    void handleSessionKey(std::uint32_t keyCode, bool pressed);

    std::map<Platform::DisplayId, Overlay> m_pool;
    std::vector<Active> m_active;
    std::function<void(const SelectionResult&)> m_completion;
    SelectionMode m_mode = SelectionMode::area;
    std::optional<Platform::Rect> m_currentSelection;
    QList<PickableWindow> m_windowCandidates;
    std::optional<PickableWindow> m_hoveredWindow;
    QList<SelectionCapture::FrozenScreen> m_frozenScreens;
    int m_freezeToken = 0;
    bool m_freezeEnabled = false;
    std::function<void(SelectionMode)> m_onModeChanged;
    std::function<void()> m_onSelectionChanged;
    QElapsedTimer m_candidatesLoadedAt;
    double m_primaryHeight = 0;

    // Stills of the displays where the panels cannot be see-through.
    bool m_needsStills = false;
    bool m_showPending = false; // the panels wait for their stills
    QList<SelectionCapture::FrozenScreen> m_stills;
    int m_stillsToken = 0;

    std::shared_ptr<Platform::ActiveDesktop> m_desktop;
    int m_spaceObserver = 0;
    int m_spaceChangeToken = 0;

    std::shared_ptr<Platform::GlobalKeys> m_keys; // the service the handlers and keys are on
    std::vector<std::uint32_t> m_sessionKeyRefs;
    // Keys whose registration failure has been logged: a chord the window manager holds fails
    // at every capture, and says so once.
    std::set<std::uint32_t> m_reportedKeyFailures;
    bool m_spaceIsDown = false;
};
