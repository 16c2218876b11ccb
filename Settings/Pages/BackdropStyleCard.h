#pragma once

#include "Models/WindowBackdropStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QFuture>
#include <QImage>

#include <functional>

// One background style for window shots, as a small picture of the result above its title:
// the wallpaper (the desktop's own, else the gradient window shots fall back to), a
// checkerboard, the solid colour, or the window alone. The chosen card has the accent ring.
class BackdropStyleCard : public QAbstractButton {
    Q_OBJECT
public:
    // `wallpaper` fetches the desktop picture for the wallpaper card; the others never ask.
    BackdropStyleCard(WindowBackdropStyle style, std::function<QFuture<QImage>(int maxPixelSize)> wallpaper,
                      QWidget* parent = nullptr);

    WindowBackdropStyle style() const { return m_style; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setSolidColor(const QColor& color);
    QImage wallpaperPreview() const { return m_wallpaper; }

    static QString title(WindowBackdropStyle style);
    // Where the picture is drawn.
    static QRect thumbnailRect() { return {0, 0, thumbnailWidth, thumbnailHeight}; }
    // The checkerboard of the transparent card: 6-point squares, grey where row + column is even.
    static void drawCheckerboard(QPainter& painter, const QRectF& area);

    QSize sizeHint() const override;

    static constexpr int thumbnailWidth = 64;
    static constexpr int thumbnailHeight = 46;
    static constexpr int wallpaperPixels = 480;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawThumbnail(QPainter& painter, bool dark) const;

    WindowBackdropStyle m_style;
    std::function<QFuture<QImage>(int)> m_fetchWallpaper;
    bool m_selected = false;
    bool m_asked = false;
    QColor m_solid = Qt::white;
    QImage m_wallpaper;
};
