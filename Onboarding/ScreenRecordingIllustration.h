#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// A drawn settings window granting Morvex screen access, shown on the first-run permission step
// so the user recognises the switch to turn on. A static picture: a window 532 points wide in a
// design space 600 wide, scaled as a whole to the widget's width over a wallpaper drawn at the
// widget's real size. Each size is painted once and cached.
class ScreenRecordingIllustration : public QWidget {
    Q_OBJECT

public:
    explicit ScreenRecordingIllustration(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static constexpr double designWidth = 600;

    // The scale of the design space and the window's height in design points for a host size:
    // the window runs 20 points past the bottom edge, between 240 and 560 high.
    struct Scaling {
        double scale;
        double windowHeight;
    };
    static Scaling scaling(const QSizeF& host);

    // Where Morvex's switch lies in a host of that size.
    static QRectF morvexSwitchRect(const QSizeF& host);

    // The picture for a host of `size` at `devicePixelRatio`; null for an empty size.
    static QImage render(const QSize& size, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
};
