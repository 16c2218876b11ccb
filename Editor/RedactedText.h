#pragma once

#include "Editor/Annotation.h"
#include "OCR/OCRResult.h"
#include "Platform/Point.h"
#include "Platform/Size.h"

#include <QList>
#include <QSize>

// Recognised text with what the user has redacted taken out. A blur, a pixelate, or a filled
// rectangle or ellipse hides every word and QR code whose box lies mostly under it; the rest of
// a line stays, in pieces on either side of what was hidden. The text is then composed again
// from what is left, in reading order. Pure and safe from any thread.
namespace RedactedText {

// Whether the annotation hides what lies under it.
bool isRedaction(const Annotation& annotation);
// Whether `p` (annotation space) lies under the redaction.
bool hides(const Annotation& redaction, Platform::Point p);

// `result` in a container of `displaySize` (the annotations' space) without what the
// redactions among `annotations` hide; `imagePixels` is the size the reading order was found
// in. The result itself when nothing is hidden.
OCR::OCRResult visible(const OCR::OCRResult& result, const QList<Annotation>& annotations, Platform::Size displaySize,
                       QSize imagePixels);

} // namespace RedactedText
