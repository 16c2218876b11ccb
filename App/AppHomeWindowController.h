#pragma once

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class AppHomeWindow;
class QWidget;

// Owns the home window: makes it on first use, brings it forward later, puts it back where
// the user left it (for this run), holds a Dock-icon claim while it exists, and shows the
// notice of a new version on it. Main thread only.
class AppHomeWindowController : public QObject {
    Q_OBJECT
public:
    explicit AppHomeWindowController(QObject* parent = nullptr);
    ~AppHomeWindowController() override;

    // The one instance of the application, made on first use.
    static AppHomeWindowController& shared();

    void show();
    // show(), then a window-modal "Morvex has been updated" notice naming the version.
    void presentUpdatedNotice(const QString& version);

    // The window while it exists.
    AppHomeWindow* window() const { return m_window.get(); }
    // Where the window was when it last moved or closed.
    std::optional<QRect> lastFrame() const { return m_lastFrame; }

    // What the window shows below its title strip; made afresh for every new window and
    // owned by it. Until the settings pages are given, an empty page.
    using PageFactory = std::function<QWidget*()>;
    void setPageFactory(PageFactory factory) { m_pageFactory = std::move(factory); }

    // The Dock-icon claim taken when a window is made and given back when it closes.
    void setDockIconClaim(std::function<void()> acquire, std::function<void()> release);

    static inline const QString brandIdentifier = QStringLiteral("morvexTitlebarBrand");

private:
    void addBrandAccessory(AppHomeWindow& window);
    void bringForward();
    void windowClosing();

    std::unique_ptr<AppHomeWindow> m_window;
    std::optional<QRect> m_lastFrame;
    PageFactory m_pageFactory;
    std::function<void()> m_acquireDockIcon;
    std::function<void()> m_releaseDockIcon;
};
