#pragma once

#include "DesignSystem/ShadowStyle.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QTransform>

#include <memory>

// A piece of the picture painted apart at the target's pixel resolution, so that it can be
// clipped with smooth edges, faded or made to cast a shadow as a whole. Shadows are blurred once
// here; the finished picture is cached, so no blur runs when it is shown.
class IllustrationLayer {
public:
    // `bounds` is the piece's extent in the target painter's current coordinates; nothing
    // outside it is kept.
    IllustrationLayer(QPainter& target, const QRectF& bounds);
    ~IllustrationLayer();

    IllustrationLayer(const IllustrationLayer&) = delete;
    IllustrationLayer& operator=(const IllustrationLayer&) = delete;

    // Paints in the same coordinates as the target did when the layer was made.
    QPainter& painter() { return *m_painter; }

    // Keeps only what lies inside `shape` (in the painter's coordinates), with antialiased edges.
    void clipTo(const QPainterPath& shape);

    // Puts the piece over its own silhouette, blurred, tinted and offset as `shadow` says (radius
    // and offset in the painter's units); a second shadow is cast by the piece and the first.
    void addShadow(const Theme::ShadowStyle& shadow);

    // Blurs the piece itself by `radius` (in the painter's units), within its bounds.
    void blur(double radius);

    // Draws the piece onto the target at `opacity`; the layer paints nothing after this.
    void composite(double opacity = 1);

private:
    void beginPainting(const QTransform& transform);
    void endPainting();

    QPainter& m_target;
    QTransform m_transform; // target coordinates to the target's pixels
    QPoint m_origin;        // the image's top-left among the target's pixels
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};
