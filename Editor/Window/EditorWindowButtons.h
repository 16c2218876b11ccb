#pragma once

#include <QWidget>

#include <optional>

// The editor window's own close, minimise and maximise buttons, drawn as three small circles
// in the top bar's leading space, centred 26 points below the window's top edge. Their glyphs
// show while the pointer is over the group.
class EditorWindowButtons : public QWidget {
    Q_OBJECT
public:
    enum class Button { close, minimize, maximize };

    explicit EditorWindowButtons(QWidget* window);

    // Where a button lies in this widget, and which one is at a point.
    QRectF buttonRect(Button button) const;
    std::optional<Button> buttonAt(QPointF point) const;

    static constexpr double diameter = 12;
    static constexpr double spacing = 8;
    static constexpr double leading = 14;
    // The vertical centre of the buttons below the window's top edge.
    static constexpr double centreY = 26;

    // Puts the group in place in its window.
    void align();

signals:
    void triggered(EditorWindowButtons::Button button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_hovered = false;
    std::optional<Button> m_pressed;
    std::optional<Button> m_under;
};
