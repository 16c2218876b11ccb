#pragma once

#include "DesignSystem/FloatingPanel.h"

#include <QImage>

#include <functional>

// The peek panel itself: a floating overlay over a whole display, above everything, never
// focused. With a compositor it is clear and the desktop shows through the scrim;
// without one nothing can be translucent, so it paints a still of the display taken before it
// showed. A right click anywhere calls `onRightClick` (and goes no further).
class PeekBackdropView : public FloatingPanel {
    Q_OBJECT
public:
    PeekBackdropView(Platform::WindowRoles& roles, QImage still);

    std::function<void()> onRightClick;
    bool isTranslucent() const { return hasCompositor(); }
    const QImage& still() const { return m_still; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_still;
};
