#pragma once

#include "QuickAccess/Pins/PinGeometry.h"
#include "QuickAccess/Pins/PinResizeView.h"

#include <QImage>
#include <QWidget>

class PinHoverModel;
class PinnedWindowView;

namespace Platform {
class WindowRoles;
}

// One pin's window: frameless, above every window on every desktop, out of the taskbar, never
// taking the focus. Its content is the resize view over the drawn pin. Without a compositor the
// window cannot be clear at its rounded corners, so it is cut to its shape.
class PinPanel : public QWidget {
    Q_OBJECT
public:
    PinPanel(const QImage& image, const PinGeometry& geometry, Platform::WindowRoles& roles, bool compositor,
             PinResizeView::Actions actions);

    PinResizeView& resizeView() const { return *m_resize; }
    PinnedWindowView& content() const { return *m_content; }
    PinHoverModel& hover() const { return *m_hover; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_compositor;
    PinHoverModel* m_hover;
    PinResizeView* m_resize;
    PinnedWindowView* m_content;
};
