#pragma once

#include "Editor/Annotation.h"
#include "Editor/Window/EditorStyleButton.h"
#include "Models/EditorTool.h"

// Pixelate or blur. With redactions among the restyle targets a row restyles them (one undo
// step on a click, the choice remembered, the tool switched between the two redaction tools);
// without, a click makes that redaction tool current.
class EditorRedactTypeControl : public EditorStyleButton {
    Q_OBJECT
public:
    explicit EditorRedactTypeControl(EditorViewModel& vm, QWidget* parent = nullptr);

    // The kind the face and the check mark show: the one from before a running preview.
    Annotation::Kind currentKind() const;
    EditorTool currentTool() const;
    void choose(EditorTool tool);

protected:
    void paintGlyph(QPainter& painter, const QRectF& glyph) override;
    QSizeF glyphSize() const override { return {20, 20}; }
    void fillPopover(EditorStylePopover& popover) override;
};
