#pragma once

#include "DesignSystem/FloatingPanel.h"
#include "QuickAccess/Pins/PinGeometry.h"
#include "QuickAccess/Pins/PinResizeView.h"

#include <QImage>
#include <QMargins>

class PinHoverModel;
class PinnedWindowView;

// One pin's window, a floating notice. Its content is the resize view over the drawn pin. Under
// a compositor the window keeps room around the pin for the pin's shadow, which lets clicks
// through; without one the window cannot be clear at its rounded corners, so it is cut to the
// pin's shape. A compositor that comes or goes changes the room, the pin staying where it is.
class PinPanel : public FloatingPanel {
    Q_OBJECT
public:
    PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles, PinResizeView::Actions actions);

    PinResizeView& resizeView() const { return *m_resize; }
    PinnedWindowView& content() const { return *m_content; }
    PinHoverModel& hover() const { return *m_hover; }

    // The room a window keeps around its pin for the shadow under a compositor.
    static QMargins shadowRoom();
    // This window's: the shadow room, none without a compositor.
    QMargins shadowMargins() const { return m_margins; }
    // Places the window so that the pin's top left is at `pin` (root coordinates).
    void movePin(QPoint pin) { move(pin - QPoint(m_margins.left(), m_margins.top())); }
    // The pin on the screen (root coordinates), without the shadow room.
    QRect pinFrame() const { return geometry().marginsRemoved(m_margins); }

signals:
    // The window moved: dragged, placed or put back.
    void moved();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setMargins(const QMargins& margins);

    QMargins m_margins;
    PinHoverModel* m_hover;
    PinResizeView* m_resize;
    PinnedWindowView* m_content;
    // The shadow as last drawn, for the pin's size then.
    QImage m_shadow;
};
