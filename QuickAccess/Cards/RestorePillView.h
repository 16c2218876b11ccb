#pragma once

#include "QuickAccess/Cards/CardTween.h"

#include <QTimer>
#include <QWidget>

#include <functional>

// The tab a hidden pile leaves at the screen edge of its corner: a chevron pointing back into
// the screen, in a dark glass tab open towards the edge. It grows 4 points away from the edge
// under the pointer, and a click brings the piles back.
class RestorePillView : public QWidget {
    Q_OBJECT
public:
    RestorePillView(bool pointsUp, bool compositor, std::function<void()> onRestore, QWidget* parent = nullptr);

    bool pointsUp() const { return m_pointsUp; }
    bool isHovering() const { return m_hovering; }
    // The tab as drawn now, in this view; its shape takes the clicks.
    QRectF tabRect() const;
    QPainterPath tabShape() const;

    static constexpr double width = 96;
    static constexpr double baseHeight = 28;
    static constexpr double radius = 13;
    static constexpr double hoverGrowth = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    double now() const;

    bool m_pointsUp;
    bool m_compositor;
    std::function<void()> m_onRestore;
    bool m_hovering = false;
    bool m_pressed = false;
    CardTween m_hover;
    QTimer m_ticker;
};
