/*
 * Paints the application's icon into a fixed square that ignores the mouse. The square is made of
 * two nested widgets of equal size: the inner one paints and carries the soft shadow, the outer
 * one carries the accent glow.
 */
#include "Onboarding/AppLogoView.h"

#include "DesignSystem/AppIcon.h"
#include "DesignSystem/MorvexShadow.h"
#include "DesignSystem/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The logo itself; its holder casts the second shadow.
class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With no window icon set, the project's own icon is painted instead.
        const QIcon icon = QApplication::windowIcon().isNull() ? AppIcon::applicationIcon() : QApplication::windowIcon();
        const QPixmap pixmap = icon.pixmap(size(), devicePixelRatioF());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The pixmap may come back smaller than asked or not square, so it is scaled and centred:
        // a 64 by 32 one in a 96 square becomes 96 by 48, starting 24 down.
        QSizeF fitted = QSizeF(pixmap.deviceIndependentSize()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
};

} // namespace

AppLogoView::AppLogoView(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* logo = new Logo(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(logo);
    morvexShadow(*logo, Theme::Shadow::soft());
    QColor glow = Theme::Colors::accent().dark();
    glow.setAlphaF(0.55F);
    morvexShadow(*this, {glow, 2 * 20, 0, 0}); // Qt's blur spreads about half as far as the design's radius
}
