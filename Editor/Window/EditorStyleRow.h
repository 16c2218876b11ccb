#pragma once

#include <QWidget>

#include <functional>

class EditorViewModel;
class QPainter;

// One row of a style popover's list: the value in force keeps an accent tint and a check mark
// at its trailing end, the row under the pointer a light tint. Entering it reports the hover;
// a click runs its action.
class EditorStyleRow : public QWidget {
    Q_OBJECT
public:
    struct Behaviour {
        // Paints the row's content into the given rectangle (the check mark lies beyond it).
        std::function<void(QPainter&, const QRectF&)> paint;
        std::function<bool()> isActive;
        std::function<void(bool inside)> onHover;
        std::function<void()> onClick;
    };

    EditorStyleRow(int height, Behaviour behaviour, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    bool isActive() const { return m_behaviour.isActive && m_behaviour.isActive(); }
    // Runs the row's click, as a click or its key does.
    void activate();

    // A row's hover: entering begins a preview (harmless while one runs) and shows the row's
    // value; leaving the row does nothing by itself, so the next row's value replaces it.
    static std::function<void(bool)> previewOnEnter(EditorViewModel& vm, std::function<void(EditorViewModel&)> preview);

    // The check mark of the value in force, its right edge at `right`.
    static void drawCheckmark(QPainter& painter, double right, double centreY);
    static constexpr double checkmarkWidth = 9;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Behaviour m_behaviour;
    bool m_hovered = false;
    bool m_pressed = false;
};
