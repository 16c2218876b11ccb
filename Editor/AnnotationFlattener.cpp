/*
 * Works out how large an exported picture must be and what surrounds the image in it. contentRect
 * gathers the boxes of marks that overhang and pads the sides they pushed out; matteBands cuts an
 * outer rectangle into strips around an inner one.
 */
#include "Editor/AnnotationFlattener.h"

#include "Editor/AnnotationDrawing.h"

#include <algorithm>

using Platform::Rect;

namespace AnnotationFlattener {

namespace {

// Room beyond an overhang of `over` points, so ink at the edge does not touch the border.
double extraMargin(double over) { return over - 1 > 0 ? std::min(8.0, over - 1) : 0; }

} // namespace

Rect contentRect(Platform::Size imageSize, const QList<Annotation>& annotations)
{
    const Rect image(0, 0, imageSize.width, imageSize.height);
    const Rect tolerance(-1, -1, imageSize.width + 2, imageSize.height + 2);
    Rect united = image;
    for (const Annotation& a : annotations) {
        const Rect e = AnnotationDrawing::rotatedVisualExtent(a);
        // A mark that passes the tolerance on one side brings its whole box, smaller overhangs on
        // other sides included.
        if (e.isNull() || tolerance.contains(e))
            continue;
        united = united.united(e);
    }
    if (united == image)
        return image;

    // An overhang of 5 gets 4 more and ends 9 out; one of 20 gets the full 8 and ends 28 out.
    double x0 = united.minX(), y0 = united.minY(), x1 = united.maxX(), y1 = united.maxY();
    if (united.minX() < image.minX())
        x0 -= extraMargin(image.minX() - united.minX());
    if (united.maxX() > image.maxX())
        x1 += extraMargin(united.maxX() - image.maxX());
    if (united.minY() < image.minY())
        y0 -= extraMargin(image.minY() - united.minY());
    if (united.maxY() > image.maxY())
        y1 += extraMargin(united.maxY() - image.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

QList<Rect> matteBands(const Rect& outer, const Rect& inner)
{
    const Rect o = outer.standardized();
    const Rect x = o.intersected(inner);
    if (x.isEmpty())
        return {o};
    const QList<Rect> candidates{
        {o.minX(), o.minY(), x.minX() - o.minX(), o.height()},
        {x.maxX(), o.minY(), o.maxX() - x.maxX(), o.height()},
        {x.minX(), o.minY(), x.width(), x.minY() - o.minY()},
        {x.minX(), x.maxY(), x.width(), o.maxY() - x.maxY()},
    };
    QList<Rect> bands;
    for (const Rect& band : candidates) {
        // A side where the rectangles meet gives a band without thickness, dropped here along with
        // rounding slivers.
        if (band.size.width > 0.001 && band.size.height > 0.001)
            bands.append(band);
    }
    return bands;
}

} // namespace AnnotationFlattener
