#pragma once

#include "Editor/Window/FloatingTooltip.h"
#include "History/Strip/HistoryStripPeek.h"
#include "History/Strip/HistoryStripView.h"

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <QTimer>

#include <functional>
#include <optional>

class QWindow;
class SpacePeekPresenter;

// Owns the history strip's panel for the life of the process: opens it along the bottom of the
// display under the pointer and slides it in, closes it on Esc, when it loses the keyboard
// (a click in another window or application) or when the desktop switches, turns the left and
// right arrows into paging, and, while previews follow the pointer, moves the open strip to the
// display the pointer rests on. X11 has no keys for a window that is not active, so the strip
// takes the focus while it is open. Main thread.
class HistoryWindowController : public QObject {
    Q_OBJECT
public:
    using Display = HistoryStripPeek::StripDisplay;

    struct Environment {
        HistoryStripView::Environment view;
        std::function<QList<Display>()> displays; // the primary first
        // Root coordinates; none when it cannot be read.
        std::function<std::optional<QPointF>()> pointer;
        // Calls `moved` soon after the pointer moved; returns an id for the removal.
        std::function<int(std::function<void()> moved)> observePointer;
        std::function<void(int)> stopObservingPointer;
        std::function<int(std::function<void()> switched)> observeDesktop;
        std::function<void(int)> stopObservingDesktop;
        std::function<bool()> followsPointer;
        std::function<bool()> reduceMotion;
        std::function<void(QWidget&)> registerOwnWindow;
        // Keeps the panel out of the taskbar and pager (it floats above normal windows on
        // every desktop, and takes the focus while open). Called before it first shows.
        std::function<void(QWidget&)> makeFloatingPanel;
        // The window holding the keyboard focus as the server has it (a grab leaves it where it
        // was); 0 when none or unknown.
        std::function<quint32()> keyboardFocus;
        SpacePeekPresenter* peekPresenter = nullptr;
        // For the peek: the store's entries and images.
        std::function<std::vector<HistoryEntry>()> entries;
        std::function<QFuture<QImage>(const HistoryEntry&)> fullImage;
    };

    static constexpr int stripHeight = 252;
    static constexpr int sideInset = 12;
    static constexpr int followDwellMilliseconds = 120;
    static constexpr int slideInMilliseconds = 280;
    static constexpr int exitMilliseconds = 180;

    explicit HistoryWindowController(Environment environment, QObject* parent = nullptr);
    ~HistoryWindowController() override;

    // The strip's frame on a display: the full width less 12 on each side, standing on the
    // visible frame's bottom.
    static QRect stripFrame(const Display& display);

    bool isOpen() const { return m_open; }
    void present();
    void dismiss(bool animated);
    // The menus' and the hot key's toggle.
    void toggle();

    // Made by the first opening and kept.
    QWidget* panel() const { return m_panel; }
    HistoryStripView* view() const { return m_view; }
    HistoryStripPeek& peek() { return m_peek; }
    // The tooltips of the strip's controls; made with the panel.
    FloatingTooltip* tooltips() const { return m_tooltips; }
    std::optional<Display> stripDisplay() const;
    std::optional<DisplayId> currentDisplay() const { return m_currentDisplay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePanel();
    std::optional<Display> displayUnderPointer() const;
    void afterSlide();
    void pointerMoved();
    void relocate(const Display& display);
    void focusChanged(QWindow* now);
    bool isOurs(const QWindow* window) const;
    bool keyboardStaysWithUs() const;
    void stopWatching();

    Environment m_env;
    HistoryStripPeek m_peek;
    QPointer<QWidget> m_panel;
    QPointer<HistoryStripView> m_view;
    QPointer<FloatingTooltip> m_tooltips;
    QPointer<QPropertyAnimation> m_slide;
    bool m_open = false;
    bool m_hadFocus = false;
    std::optional<DisplayId> m_currentDisplay;
    int m_pointerObserver = 0;
    int m_desktopObserver = 0;
    QMetaObject::Connection m_focusWatch;
    QTimer m_dwell;
    std::optional<DisplayId> m_pendingDisplay;
};
