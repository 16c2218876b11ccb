#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// The peek panel itself: an override-redirect window over a whole display, above everything,
// never focused. With a compositor it is clear and the desktop shows through the scrim;
// without one nothing can be translucent, so it paints a still of the display taken before it
// showed. A right click anywhere calls `onRightClick` (and goes no further).
class PeekBackdropView : public QWidget {
    Q_OBJECT
public:
    PeekBackdropView(bool compositor, QImage still);

    std::function<void()> onRightClick;
    bool isTranslucent() const { return m_compositor; }
    const QImage& still() const { return m_still; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_compositor;
    QImage m_still;
};
