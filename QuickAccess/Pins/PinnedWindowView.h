#pragma once

#include <QImage>
#include <QWidget>

class PinHoverModel;

// What a pin shows: a rounded dark card with the 34-point title bar (pin glyph, "Pinned", the
// close, minimize and edit buttons as the hover model lights them) above the image, which
// fills the rest, cropped evenly where the pin's minimum sizes changed its proportions. It
// takes no pointer events.
class PinnedWindowView : public QWidget {
    Q_OBJECT
public:
    PinnedWindowView(QImage image, PinHoverModel& hover, bool compositor, QWidget* parent);

    static constexpr double chromeHeight = 34;
    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTitleBar(QPainter& painter, const QRectF& bar) const;

    QImage m_image;
    PinHoverModel& m_hover;
    bool m_compositor;
};
