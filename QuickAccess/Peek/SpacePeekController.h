#pragma once

#include "App/Services/SpaceKeyRegistration.h"
#include "Platform/ScreenSpace.h"
#include "QuickAccess/SpacePeekInterface.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/SpacePeekSource.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class PeekBackdropView;
class SpacePeekView;

namespace Platform {
class DefaultsStore;
}

// The one Space-bar peek of the process: the Space key (held only while a source is armed or
// a peek shows, and never while captures run), the full-display peek panel with its content,
// and the hint counter. Sources decide what to show; a press asks the armed source, a release
// closes the peek however it was opened. Main thread only.
class SpacePeekController : public QObject, public SpacePeekInterface, public SpacePeekPresenter {
    Q_OBJECT
public:
    struct Environment {
        // Null: the one in the platform registry.
        Platform::DefaultsStore* defaults = nullptr;
        std::function<Platform::ScreenSpace()> screenSpace;
        std::function<bool()> compositorPresent;
        // The display's pixels, taken before the panel shows, for a backdrop without a compositor.
        std::function<QImage(const Platform::DisplayInfo&)> still;
        std::function<void(QWidget&)> registerOwnWindow;
        std::function<bool()> reduceMotion;

        static Environment system();
    };

    explicit SpacePeekController(Environment environment, QObject* parent = nullptr);
    ~SpacePeekController() override;

    // The process's one peek, over the system's services; made on first use.
    static SpacePeekController& shared();

    // The capture road.
    void setSuspended(bool suspended) override;
    void dismiss() override;
    bool isArmed() const override { return m_armed != nullptr; }
    bool hasSpaceKey() const override { return m_space.isRegistered(); }
    void unregisterSpaceKey() override { m_space.unregisterKey(); }
    bool registerSpaceKey() override;

    // The sources.
    void arm(SpacePeekSource& source) override;
    void disarm(SpacePeekSource& source) override;
    void show(const SpacePeekContent& content, const Platform::DisplayInfo& display, SpacePeekSource& source,
              bool spaceDriven) override;
    void swap(const SpacePeekContent& content) override;
    bool isShowing() const override;
    void dismiss(SpacePeekSource& ifPresentedBy) override;
    void forget(SpacePeekSource& source) override;

    const SpacePeekSource* presentingSource() const override { return m_presenting; }
    bool isSpaceDown() const override { return m_spaceDown && m_space.isRegistered(); }
    bool isPeekWindow(const QWindow* window) const override;
    bool isPeekWindow(const QWidget* window) const;
    bool isSuspended() const { return m_suspended; }
    bool showingHint() const { return m_showingHint; }
    bool spaceDriven() const { return m_spaceDriven; }
    PeekBackdropView* panel() const;
    SpacePeekView* view() const;

    static constexpr int hintedPeeks = 3;

private:
    std::optional<QString> hintText() const;
    Platform::DefaultsStore& defaults() const;
    void spacePressed();

    Environment m_env;
    SpaceKeyRegistration m_space;
    SpacePeekSource* m_armed = nullptr;
    SpacePeekSource* m_presenting = nullptr;
    QPointer<PeekBackdropView> m_panel;
    QPointer<SpacePeekView> m_view;
    bool m_suspended = false;
    bool m_spaceDriven = true;
    bool m_showingHint = false;
    bool m_spaceDown = false; // a release no longer registered is never heard: see isSpaceDown
};
