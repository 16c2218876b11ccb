#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;

// The floating panel of a style control, opened below its button. It closes on Escape and on
// a click outside it, and then says so; the arrow cursor shows over it whatever the canvas
// below would show.
class EditorStylePopover : public QWidget {
    Q_OBJECT
public:
    explicit EditorStylePopover(QWidget* owner);

    // Sets the content, which the panel wraps.
    void setContent(QWidget* content);
    void showBelow(QWidget& button);

    // Keys the popover's content takes (true: taken) before Escape closes it.
    std::function<bool(QKeyEvent*)> keyHandler;

    static constexpr int arrowGap = 6;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_owner;
    bool m_announced = false;
};
