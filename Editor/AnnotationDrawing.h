#pragma once

#include "Editor/Annotation.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QTransform>
#include <QUuid>

#include <optional>

class QPainter;

// Draws annotations for the canvas and the export alike. The painter's transform must map
// drawing space to the device with y up (flipToDrawingSpace); every routine takes the scale s
// from annotation space to drawing space and draws a model point p at p * s.
namespace AnnotationDrawing {

// Turns a painter on a y-down device `height` units tall to y-up drawing space.
void flipToDrawingSpace(QPainter& painter, double height);

// A whole list: spotlight shade, highlighter layer, every other kind in list order, steps last.
// `blurredFull` and `pixelatedFull` are the whole base image already filtered (null: regions
// of that kind stay undrawn); `fullRect` is the base image in drawing space; the shade covers
// `shadeRect` (default `fullRect`); `excludingTextID` names a text the canvas edits in place.
// With a clip set on the painter, annotations whose inkBounds miss it are passed over, so a
// canvas that repaints only the area of an edit pays only for what lies there. Drawing into an
// image from outside the global thread pool runs on a free pool thread while the caller waits.
void drawAll(QPainter& painter, const QList<Annotation>& annotations, double scale, const QImage& blurredFull,
             const QImage& pixelatedFull, const Platform::Rect& fullRect,
             const std::optional<Platform::Rect>& shadeRect = std::nullopt,
             const std::optional<QUuid>& excludingTextID = std::nullopt);

// drawAll into an image in horizontal bands on the global pool, for the redraw of a whole
// layer; `toTarget` maps drawing space to the image's (device-independent) pixels, as the
// painter's transform would for drawAll.
void drawAllInBands(QImage& target, const QTransform& toTarget, const QList<Annotation>& annotations, double scale,
                    const QImage& blurredFull, const QImage& pixelatedFull, const Platform::Rect& fullRect,
                    const std::optional<Platform::Rect>& shadeRect = std::nullopt,
                    const std::optional<QUuid>& excludingTextID = std::nullopt);

// One annotation on its own.
void draw(QPainter& painter, const Annotation& annotation, double scale, const QImage& blurredFull,
          const QImage& pixelatedFull, const Platform::Rect& fullRect);

// Where an annotation can put ink, in drawing space, a little generously; a spotlight reaches
// the whole image through its shade. A canvas repaints the old and new bounds of an edit.
Platform::Rect inkBounds(const Annotation& annotation, double scale, const Platform::Rect& fullRect);

// Where a text's wrapped lines lie in model space, unrotated; they can spill out of a box too
// narrow for them. Null for empty text.
Platform::Rect textLinesRect(const Annotation& annotation);

// The label badge of a ruler in drawing space; nothing without a label or points.
std::optional<Platform::Rect> measureBadgeRect(const Annotation& annotation, double scale, const Platform::Rect& fullRect);

// The filled outline of an arrow (non-zero rule) from its tail to its tip, straight or bent
// through `control`; `lineWidth` and `scale` are in the caller's space.
QPainterPath arrowInkPath(Platform::Point from, Platform::Point to, std::optional<Platform::Point> control,
                          double lineWidth, double scale);

// The chip of a text annotation (and a bubble's tail and shadow) in `color`; the painter must
// be in model space, already turned by the annotation's rotation.
void fillTextChip(QPainter& painter, const Annotation& annotation, const QColor& color);

// The outline of a speech bubble's tail from `chip` toward `tip`; nothing when the tip is on
// or too close to the chip.
std::optional<QPainterPath> leaderInk(const Platform::Rect& chip, Platform::Point tip, double fontSize, double cornerRadius);

// The nearest point of the rounded outline for a point outside the inner rectangle; a point
// inside the inner rectangle comes back unchanged.
Platform::Point nearestPointOnRoundedRect(const Platform::Rect& rect, double radius, Platform::Point point);

// Near-black on light colours, white on dark ones.
QColor contrastColor(const QColor& color);

// The smallest rectangle holding every point; null without points.
Platform::Rect pointsBox(const QList<Platform::Point>& points);

// How far an annotation's ink reaches in annotation space, unrotated; null when it has none
// (a ruler never grows the picture).
Platform::Rect visualExtent(const Annotation& annotation);
// The same on screen: turned by the annotation's rotation, a bubble's tail included.
Platform::Rect rotatedVisualExtent(const Annotation& annotation);

} // namespace AnnotationDrawing
