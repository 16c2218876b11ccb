#pragma once

#include "Platform/Rect.h"

#include <QColor>
#include <QImage>
#include <QList>

struct Annotation;

namespace EditorTestSupport {

// Makes the shipped DejaVu Sans the application font, so text sizes are the same everywhere.
void useTestFont();

// Draws the list onto a white (or given) image of `size` pixels, as the export does.
QImage render(const QList<Annotation>& annotations, QSize size, const QImage& base = {}, const QImage& blurred = {},
              const QImage& pixelated = {}, double scale = 1);

// The pixel at (x, y) of annotation space (y up) in an image rendered by render().
QColor pixelAt(const QImage& image, double x, double y);

} // namespace EditorTestSupport
