#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

// The small round close button over the card's top-left corner; it shows and takes clicks
// only while the pointer is over the toast.
class CloseAffordance : public QWidget {
    Q_OBJECT
public:
    CloseAffordance(std::function<void()> action, bool reduceMotion, QWidget* parent = nullptr);

    void setVisibleAffordance(bool visible);
    bool isVisibleAffordance() const { return m_visible; }
    double opacity() const { return m_opacity; }
    bool isHot() const { return m_hot; }

    static constexpr int side = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHot(bool hot);

    std::function<void()> m_action;
    bool m_reduceMotion;
    bool m_visible = false;
    bool m_hot = false;
    bool m_pressed = false;
    double m_opacity = 0;
    double m_highlight = 0;
    QVariantAnimation* m_fade;
    QVariantAnimation* m_hotAnimation;
};
