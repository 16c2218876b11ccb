#pragma once

#include "Editor/Annotation.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QList>

// Geometry of the exported picture: the image grown to take in every annotation, and the matte
// bands around the image within it. Annotation space throughout.
namespace AnnotationFlattener {

// The image rectangle (0, 0, imageSize) united with every annotation's drawn extent that
// reaches more than 1 point past it, each side that grew given up to 8 points more room.
Platform::Rect contentRect(Platform::Size imageSize, const QList<Annotation>& annotations);

// The parts of `outer` outside `inner`, as up to four non-overlapping bands: the two x bands
// run the full height of `outer`, the two y bands span only the width of `inner`.
QList<Platform::Rect> matteBands(const Platform::Rect& outer, const Platform::Rect& inner);

} // namespace AnnotationFlattener
