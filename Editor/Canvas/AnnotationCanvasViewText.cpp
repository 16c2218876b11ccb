// Typing text in place: the editor is opened over a text annotation, every keystroke is
// written through to it at once, and ending the edit stores the text, drops a text left empty
// and gives the keys back to the canvas.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/InlineTextEditor.h"

#include <algorithm>

using Platform::Point;

void AnnotationCanvasView::beginTextEditing(const QUuid& id, bool isNew)
{
    const auto a = annotation(id);
    if (!a)
        return;
    if (!a->text.isEmpty()) {
        // The whole edit of an existing text undoes as one step.
        m_vm.pushUndo();
        m_vm.setSelectedID(id);
    }
    m_editingIsNew = isNew;
    // A new text's own undo step is the one that placed it; cancelling takes back that one only.
    m_newTextStep = isNew ? m_vm.topUndoStep() : std::nullopt;

    auto* editor = new InlineTextEditor(this);
    editor->placeholder = QStringLiteral("Type…");
    editor->setText(a->text);
    QPointer<AnnotationCanvasView> canvas(this);
    editor->handleClaims = [canvas](QPointF canvasPoint) {
        if (!canvas)
            return false;
        const QPointF clamped(std::clamp(canvasPoint.x(), 0.0, double(canvas->width())),
                              std::clamp(canvasPoint.y(), 0.0, double(canvas->height())));
        return canvas->selectionHandleTarget(canvas->location(clamped)).has_value();
    };
    editor->onTextChanged = [this] { textDidChange(); };
    editor->onCancel = [this] { finishTextEditing(); };
    editor->onEndEditing = [this] { textDidEndEditing(); };
    if (m_inlineEditor)
        m_inlineEditor->deleteLater();
    m_inlineEditor = editor;
    m_editingID = id;
    layoutTextEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    if (!a->text.isEmpty())
        editor->selectAll(); // typing replaces it
    editor->clearUndoHistory();
    redraw();
}

void AnnotationCanvasView::layoutTextEditor()
{
    if (!m_inlineEditor || !m_editingID)
        return;
    if (const auto a = annotation(*m_editingID))
        m_inlineEditor->present(*a, contentTransform());
}

void AnnotationCanvasView::textDidChange()
{
    if (!m_editingID || !m_inlineEditor)
        return;
    const QUuid id = *m_editingID;
    const QString text = m_inlineEditor->text();
    m_vm.updateText(id, text);
    // An empty text shows no selection frame.
    const auto selected = m_vm.selectedID();
    if (!text.isEmpty() && selected != id)
        m_vm.setSelectedID(id);
    else if (text.isEmpty() && selected == id)
        m_vm.setSelectedID(std::nullopt);
    layoutTextEditor();
    redraw();
}

void AnnotationCanvasView::textDidEndEditing()
{
    // Dragging the edited text's box keeps the edit open.
    if (!m_boxDrag)
        finishTextEditing();
}

bool AnnotationCanvasView::finishTextEditing()
{
    if (!m_inlineEditor || !m_editingID)
        return false;
    InlineTextEditor* editor = m_inlineEditor;
    const QUuid id = *m_editingID;
    m_inlineEditor = nullptr;
    m_editingID.reset();
    editor->onTextChanged = nullptr;
    editor->onCancel = nullptr;
    editor->onEndEditing = nullptr;
    const bool isNew = m_editingIsNew;
    m_editingIsNew = false;
    const auto step = m_newTextStep;
    m_newTextStep.reset();

    const QString text = editor->text();
    m_vm.updateText(id, text);
    if (isNew && text.trimmed().isEmpty()) {
        // Only the text's own undo step goes, and only while it is on top; a style change
        // made meanwhile stays.
        if (step)
            m_vm.abandonAnnotation(id, *step);
        else
            m_vm.cancelActiveDraw();
    } else {
        m_vm.dropIfEmptyText(id);
    }
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);

    m_vm.setTool(EditorTool::select);
    if (annotation(id))
        m_vm.setSelectedID(id);
    else
        m_vm.setSelectedID(std::nullopt);
    redraw();
    if (isActiveWindow())
        refreshHoverCursor(pointerPosition());
    return true;
}
