#pragma once

#include <QtPlugin>

// What the editor's view model asks of the canvas that shows it. The canvas is a QObject that
// also implements this interface (Q_INTERFACES), so the view model can hold it weakly.
class EditorCanvasInterface {
public:
    virtual ~EditorCanvasInterface() = default;

    // A text annotation is being typed into in place.
    virtual bool isEditingTextInline() const = 0;

    // The undo history of the inline text editor.
    virtual bool canUndoText() const = 0;
    virtual void undoText() = 0;
    virtual bool canRedoText() const = 0;
    virtual void redoText() = 0;

    // Closes the inline text editor and writes its text to the annotation; false at once when
    // no text is being edited.
    virtual bool finishTextEditing() = 0;
};

#define EditorCanvasInterface_iid "com.morvex.EditorCanvasInterface"
Q_DECLARE_INTERFACE(EditorCanvasInterface, EditorCanvasInterface_iid)
