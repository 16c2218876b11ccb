#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

// One of the editor's two bars: the toolbar colour behind its controls. A click on an empty
// part of it clears the annotation selection (through `onEmptyClick`); the top bar also moves
// the window when dragged from an empty part and maximises or restores it on a double click.
// Its controls keep their own clicks.
class EditorBar : public QWidget {
    Q_OBJECT
public:
    enum class Role { top, action };

    EditorBar(Role role, QWidget* parent = nullptr);

    Role role() const { return m_role; }

    std::function<void()> onEmptyClick;
    std::function<void()> onDoubleClick;

    // How far a press may move and still be a click.
    static constexpr double dragThreshold = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Role m_role;
    std::optional<QPointF> m_pressAt; // global, while a press may still become a click
    std::optional<QPoint> m_movingFrom; // the window's place when a move of our own began
    bool m_moving = false;
};
