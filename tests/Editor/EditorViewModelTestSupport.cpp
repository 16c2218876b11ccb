/*
 * Builds the captures, annotations and recognised lines the editor tests feed in, with fixed
 * contents so expected values can be worked out by hand, and empties a model's undo history to
 * count it.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"

namespace EditorViewModelTestSupport {

CaptureResult capture(QSize pixels, double pixelScale)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Both channels wrap at 256, so pixel (300, 10) has red 44 and green 10; qRgb sets full
        // alpha, which keeps the values valid as premultiplied ones.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, 90);
    }
    CaptureResult result;
    result.id = QUuid::createUuid();
    result.image = image;
    result.pixelScale = pixelScale;
    return result;
}

void registerDefaults() { Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>()); }

Annotation spanning(Annotation::Kind kind, Platform::Point from, Platform::Point to, double lineWidth)
{
    Annotation a;
    a.kind = kind;
    a.points = {from, to};
    a.colorHex = QStringLiteral("#FF3B30");
    a.lineWidth = lineWidth;
    return a;
}

Annotation textAt(Platform::Point at, const QString& text, double fontSize)
{
    Annotation a = spanning(Annotation::Kind::text, at, at);
    // Replaces the two equal points left by spanning() with a single one; the colour and default
    // line width stay.
    a.points = {at};
    a.text = text;
    a.fontSize = fontSize;
    return a;
}

OCR::OCRLine ocrLine(const QString& text, Platform::Rect normalised, bool isQRCode)
{
    OCR::OCRLine l;
    l.text = text;
    l.boundingBox = normalised;
    l.isQRCode = isQRCode;
    return l;
}

int undoSteps(EditorViewModel& model)
{
    int n = 0;
    // Leaves nothing to undo, so calling this again at once returns 0.
    while (model.canUndo()) {
        model.undo();
        ++n;
    }
    return n;
}

} // namespace EditorViewModelTestSupport
