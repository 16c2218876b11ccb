#pragma once

#include "Editor/Annotation.h"
#include "OCR/OCRResult.h"
#include "Platform/Size.h"

#include <QList>
#include <QSize>

// Recognised text with what the user has redacted taken out. A blur, a pixelate, or a filled
// rectangle or ellipse hides every word and QR code any part of whose box lies under it, whole:
// where a word's letters sit is only estimated, so no letter of it is trusted to be clear. The
// rest of a line stays, in pieces on either side of what was hidden, and the text is composed
// again from what is left, in reading order. Pure and safe from any thread.
namespace RedactedText {

// Whether the annotation hides what lies under it.
bool isRedaction(const Annotation& annotation);

// `result` in a container of `displaySize` (the annotations' space) without what the
// redactions among `annotations` hide; `imagePixels` is the size the reading order was found
// in. The result itself when nothing is hidden.
OCR::OCRResult visible(const OCR::OCRResult& result, const QList<Annotation>& annotations, Platform::Size displaySize,
                       QSize imagePixels);

} // namespace RedactedText
