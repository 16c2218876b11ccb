#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The look of a first-use hint card, painted behind the card's content at its frame: the soft
// design shadow, a blurred black backdrop 10 points lower, the raised-surface fill and a
// hairline border whose colour runs from white at the top to the separator at the bottom. It
// paints only, outside the card too, and never changes the card's size.
class HintCardSurface {
public:
    static constexpr double cornerRadius = 14;

    void paint(QPainter& painter, const QRectF& card);

private:
    // Both shadows, blurred once per card size.
    QImage m_shadows;
    QSizeF m_shadowsFor;
    double m_shadowsRatio = 0;
};
