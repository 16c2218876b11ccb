#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

#include "QuickAccess/Toasts/ToastScheduler.h"

class EditorTooltipController;
class QWidget;

namespace Platform {
class WindowRoles;
}

// The tooltips of the floating panels (preview cards, the history strip). Those never hold the
// focus, and the desktop's tooltips show only for the active window, so Morvex draws its own:
// the editor's bubble and timing (its tooltip controller), in a small floating window of its own
// next to the control on the screen, which never takes the pointer (clicks and hover go to what
// is below it) nor the focus. A panel reports the pointer coming onto it and leaving it, and the
// control under the pointer; or it lets this object watch its widgets, each with a toolTip() a
// control. The bubble goes at once when its control goes, hides or moves, and when its panel
// leaves (withdraw()). Main thread only.
class FloatingTooltip : public QObject {
    Q_OBJECT
public:
    struct Tip {
        QUuid id;         // the control's, the same while it is the same control
        QString label;
        QRect globalRect; // where the control is on the screen
    };

    // `registerWindow` learns of the bubble's window when it is made.
    FloatingTooltip(EditorTooltipController& controller, Platform::WindowRoles& roles,
                    std::function<void(QWidget&)> registerWindow = {}, QObject* parent = nullptr);
    ~FloatingTooltip() override;

    // The pointer came onto (true) or left the panel whose controls these are.
    void areaHoverChanged(bool inside);
    // The control under the pointer now; none: no control is.
    void hover(const std::optional<Tip>& tip);
    // The control under the pointer is going (its card leaves, say): no control is, and its
    // bubble goes now rather than after the pause that lets the next control's take its place.
    void withdraw();
    // The widgets under `root` with a toolTip() are controls, `root` their panel; the
    // desktop's own tooltips are held back for them.
    void watch(QWidget& root);

    // The label of the bubble on the screen; none while none shows.
    std::optional<QString> shownLabel() const;
    // The bubble's window; null until a bubble first shows.
    QWidget* bubbleWindow() const;

    // The room for the bubble's shadow under a compositor.
    static constexpr int shadowMargin = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reevaluate();
    void showBubble(const Tip& tip);
    void hideBubble();
    QUuid idOf(QWidget* control);
    // The watched control of an id; null for a panel's own (reported) controls.
    QWidget* controlOf(const QUuid& id) const;
    QWidget* watchedRootOf(const QWidget* widget) const;

    EditorTooltipController& m_controller;
    Platform::WindowRoles& m_roles;
    std::function<void(QWidget&)> m_registerWindow;
    bool m_insideArea = false;
    std::optional<Tip> m_hovered;
    std::optional<Tip> m_shown;
    QPointer<QWidget> m_window;
    std::shared_ptr<ToastScheduler::Work> m_clearWork;
    QList<QPointer<QWidget>> m_roots;
    QHash<QObject*, QUuid> m_ids;
};
