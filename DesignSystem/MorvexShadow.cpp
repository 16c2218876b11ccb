#include "DesignSystem/MorvexShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

void morvexShadow(QWidget& widget, const Theme::ShadowStyle& style)
{
    auto* effect = new QGraphicsDropShadowEffect(&widget);
    effect->setColor(style.color);
    effect->setBlurRadius(style.radius);
    effect->setOffset(style.x, style.y);
    widget.setGraphicsEffect(effect); // the widget owns it and deletes the one it replaces
}
