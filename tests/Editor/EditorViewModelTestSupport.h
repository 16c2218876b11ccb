#pragma once

#include "Editor/Annotation.h"
#include "Editor/EditorCanvasInterface.h"
#include "Models/CaptureResult.h"
#include "OCR/OCRLine.h"

#include <QObject>

class EditorViewModel;

namespace EditorViewModelTestSupport {

// A capture of `pixels` whose pixel (x, y) is rgb(x % 256, y % 256, 90).
CaptureResult capture(QSize pixels, double pixelScale = 1);

// The defaults the editor relies on, registered in the fake store.
void registerDefaults();

// A two-point annotation of `kind` spanning `from` to `to`.
Annotation spanning(Annotation::Kind kind, Platform::Point from, Platform::Point to, double lineWidth = 2);

// A one-point text annotation reading `text`, hanging below `at`.
Annotation textAt(Platform::Point at, const QString& text = QStringLiteral("Note"), double fontSize = 20);

// A recognised line (or QR payload) over a box in normalised image space.
OCR::OCRLine ocrLine(const QString& text, Platform::Rect normalised, bool isQRCode = false);

// Undoes everything and counts the steps it took.
int undoSteps(EditorViewModel& model);

// Stands in for the editor's canvas with an inline text editor whose undo history the test sets.
class FakeCanvas : public QObject, public EditorCanvasInterface {
    Q_OBJECT
    Q_INTERFACES(EditorCanvasInterface)
public:
    bool editing = false;
    bool textCanUndo = false;
    bool textCanRedo = false;
    int textUndos = 0;
    int textRedos = 0;

    bool isEditingTextInline() const override { return editing; }
    bool canUndoText() const override { return textCanUndo; }
    void undoText() override { ++textUndos; }
    bool canRedoText() const override { return textCanRedo; }
    void redoText() override { ++textRedos; }
    bool finishTextEditing() override
    {
        const bool was = editing;
        editing = false;
        return was;
    }
};

} // namespace EditorViewModelTestSupport
