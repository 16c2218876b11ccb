#pragma once

#include "QuickAccess/Pins/PinGeometry.h"
#include "QuickAccess/Pins/PinResizeView.h"

#include <QImage>
#include <QMargins>
#include <QWidget>

class PinHoverModel;
class PinnedWindowView;

namespace Platform {
class WindowRoles;
}

// One pin's window: frameless, above every window on every desktop, out of the taskbar, never
// taking the focus. Its content is the resize view over the drawn pin. Under a compositor the
// window keeps room around the pin for the pin's shadow, which lets clicks through; without one
// the window cannot be clear at its rounded corners, so it is cut to the pin's shape.
class PinPanel : public QWidget {
    Q_OBJECT
public:
    PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles, bool compositor,
             PinResizeView::Actions actions);

    PinResizeView& resizeView() const { return *m_resize; }
    PinnedWindowView& content() const { return *m_content; }
    PinHoverModel& hover() const { return *m_hover; }

    // The room a window keeps around its pin for the shadow under a compositor.
    static QMargins shadowRoom();
    // This window's: the shadow room, none without a compositor.
    QMargins shadowMargins() const { return m_margins; }
    // Places the window so that the pin's top left is at `pin` (root coordinates).
    void movePin(QPoint pin) { move(pin - QPoint(m_margins.left(), m_margins.top())); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Platform::WindowRoles& m_roles;
    bool m_compositor;
    QMargins m_margins;
    PinHoverModel* m_hover;
    PinResizeView* m_resize;
    PinnedWindowView* m_content;
    // The shadow as last drawn, for the pin's size then.
    QImage m_shadow;
};
