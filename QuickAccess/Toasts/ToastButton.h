#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

// A capsule button of the toast; a click runs its action.
class ToastButton : public QWidget {
    Q_OBJECT
public:
    ToastButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);

    QString m_title;
    std::function<void()> m_action;
    bool m_hovering = false;
    bool m_pressed = false;
    double m_highlight = 0; // 0 normal, 1 hovered
    QVariantAnimation* m_highlightAnimation;
};
