#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

class PinHoverModel;

// Takes every pointer event of a pin window (the drawn content below it sees none): a press
// on a title-bar button runs it at once, a press in an edge or corner zone resizes the window
// keeping the image area's proportions, and a press anywhere else moves the window with the
// pointer. Widget coordinates, y down; the title bar is the top 34 points.
class PinResizeView : public QWidget {
    Q_OBJECT
public:
    enum class Zone { none, top, bottom, left, right, tl, tr, bl, br };
    enum class Button { none, close, minimize, edit };

    struct Actions {
        std::function<void()> onClose;
        std::function<void()> onMinimize;
        std::function<void()> onEdit;
    };

    PinResizeView(double imageAspect, double minImageWidth, PinHoverModel& hover, Actions actions, QWidget* parent);

    static Zone zone(QPointF p, QSizeF size);
    // In the 2-point overlap of minimize and edit, minimize.
    static Button button(QPointF p, QSizeF size);
    // The pin's frame (root coordinates, y down) after the pointer moved by `delta` since a
    // resize from `zone` began on `start`.
    static QRectF resized(Zone zone, const QRectF& start, QPointF delta, double aspect, double minImageWidth);
    static Qt::CursorShape cursor(Zone zone);

    Zone dragZone() const { return m_dragZone; }

    static constexpr double chromeHeight = 34;
    static constexpr double edge = 10;
    // Along the top the edge zone lies in the title bar, where a press moves the pin: only a
    // thin band there resizes.
    static constexpr double topEdge = 4;
    static constexpr double corner = 18;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateHover(QPointF p);

    double m_aspect;
    double m_minImageWidth;
    PinHoverModel& m_hover;
    Actions m_actions;
    Zone m_dragZone = Zone::none;
    // The pin's frame (root coordinates) when the press began, and the window around it.
    QRectF m_startFrame;
    QPoint m_startWindow;
    QMargins m_room;
    QPointF m_startMouse;
    // A move from the press to the release.
    bool m_moving = false;
};
