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

// The tooltips of the floating panels (preview cards, the history strip). Those never hold the
// focus, and the desktop's tooltips show only for the active window, so Morvex draws its own:
// the editor's bubble and timing (its tooltip controller), in a small window of its own next to
// the control on the screen, which takes no input and never the focus. A panel reports the
// pointer coming onto it and leaving it, and the control under the pointer; or it lets this
// object watch its widgets, each with a toolTip() a control. Main thread only.
class FloatingTooltip : public QObject {
    Q_OBJECT
public:
    struct Tip {
        QUuid id;         // the control's, the same while it is the same control
        QString label;
        QRect globalRect; // where the control is on the screen
    };

    // `registerWindow` learns of the bubble's window when it is made.
    FloatingTooltip(EditorTooltipController& controller, bool compositor,
                    std::function<void(QWidget&)> registerWindow = {}, QObject* parent = nullptr);
    ~FloatingTooltip() override;

    // The pointer came onto (true) or left the panel whose controls these are.
    void areaHoverChanged(bool inside);
    // The control under the pointer now; none: no control is.
    void hover(const std::optional<Tip>& tip);
    // The widgets under `root` with a toolTip() are controls, `root` their panel; the
    // desktop's own tooltips are held back for them.
    void watch(QWidget& root);

    // The label of the bubble on the screen; none while none shows.
    std::optional<QString> shownLabel() const;
    // The bubble's window; null until a bubble first shows.
    QWidget* bubbleWindow() const;

    static constexpr int shadowMargin = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reevaluate();
    void showBubble(const Tip& tip);
    void hideBubble();
    QUuid idOf(QWidget* control);
    QWidget* watchedRootOf(const QWidget* widget) const;

    EditorTooltipController& m_controller;
    bool m_compositor;
    std::function<void(QWidget&)> m_registerWindow;
    bool m_insideArea = false;
    std::optional<Tip> m_hovered;
    std::optional<Tip> m_shown;
    QPointer<QWidget> m_window;
    std::shared_ptr<ToastScheduler::Work> m_clearWork;
    QList<QPointer<QWidget>> m_roots;
    QHash<QObject*, QUuid> m_ids;
};
