#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

// A painted button that lights up under the pointer: its highlight eases from 0 to 1 (the
// design's quick motion) while the pointer is over it and back when it leaves, and a left
// press released on it runs the action. Subclasses paint it from highlight().
class HoverButton : public QWidget {
    Q_OBJECT
public:
    explicit HoverButton(std::function<void()> action, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    // 0 normal, 1 hovered, in between while it eases.
    double highlight() const { return m_highlight; }

protected:
    // Whether a press and release at `point` count; the whole rectangle unless overridden.
    virtual bool hits(const QPointF& point) const;
    // While false the button neither lights up nor takes clicks.
    virtual bool isArmed() const { return true; }
    void setHovering(bool hovering);

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_action;
    bool m_hovering = false;
    bool m_pressed = false;
    double m_highlight = 0;
    QVariantAnimation* m_highlightAnimation;
};
