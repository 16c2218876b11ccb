#pragma once

#include "Models/CaptureResult.h"
#include "Platform/ScreenSpace.h"
#include "Platform/WindowServer.h"

#include <QDateTime>
#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EditorWindowManagerInterface;
class PinPanel;
class QuickAccessInterface;

namespace Platform {
class WindowRoles;
}

// Keeps captures floating above every window until closed: each pin opens at the top right of
// its display's visible frame, sized by that display's scale. A pin's minimize turns it
// back into a preview card on the display it was opened for; its edit records the image in
// the history and opens the editor. Pins are not kept across runs. Main thread only.
class PinController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QList<Platform::DisplayInfo>()> displays;
        std::function<Platform::ScreenSpace()> screenSpace;
        // Null: the one in the platform registry.
        std::shared_ptr<Platform::WindowRoles> windowRoles;
        std::function<void(QWidget&)> registerOwnWindow;
        std::function<QDateTime()> now;
        QuickAccessInterface* quickAccess = nullptr;
        EditorWindowManagerInterface* editors = nullptr;
        std::function<void(const CaptureResult&)> recordHistory;

        // What the libraries below offer; the neighbours above start empty.
        static Environment system();
    };

    explicit PinController(Environment environment, QObject* parent = nullptr);
    ~PinController() override;

    // On the display (none, or one that is gone: the primary one).
    void pin(const QImage& image, double pixelScale, std::optional<DisplayId> display);
    // The scale a pin is sized by when there is no display at all.
    static constexpr double noScreenScale = 2.0;

    // Open pins, oldest first.
    std::vector<PinPanel*> panels() const;

    // How long a pin rests after a move before one that no screen shows is brought back.
    static constexpr int keepOnScreenMilliseconds = 400;

private:
    struct Retirer {
        void operator()(PinPanel* panel) const;
    };
    using PanelPtr = std::unique_ptr<PinPanel, Retirer>;

    std::optional<Platform::DisplayInfo> displayFor(std::optional<DisplayId> id) const;
    void close(PinPanel* panel);
    void keepOnScreen(PinPanel& panel) const;
    void keepAllOnScreen() const;
    CaptureResult resultOf(const QImage& image, double pixelScale, std::optional<DisplayId> display) const;

    Environment m_env;
    std::vector<PanelPtr> m_panels;
};
