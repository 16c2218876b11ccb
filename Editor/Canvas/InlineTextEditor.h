#pragma once

#include "Editor/Annotation.h"

#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnnotationTextLayout;

// The text typed in place on the canvas: a transparent child of the canvas lying exactly over
// the edited annotation, zoomed and turned with it. Its glyphs are the annotation's own drawing
// (for chip styles in the chip's ink, over the chip the canvas draws under it), so it wraps
// where the finished text wraps; it adds the caret, the selection, a placeholder and the text an
// input method is composing (at the caret, underlined, until it is committed), and keeps its own
// undo history. Presses outside the text, or on a handle the canvas claims, fall through to the
// canvas.
class InlineTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit InlineTextEditor(QWidget* canvas);
    ~InlineTextEditor() override;

    QString placeholder;
    // Whether a press at a point of the canvas belongs to a selection handle there.
    std::function<bool(QPointF canvasPoint)> handleClaims;
    std::function<void()> onTextChanged;
    std::function<void()> onCancel;      // Escape
    std::function<void()> onEndEditing;  // focus lost to something else

    QString text() const;
    void setText(const QString& text);
    void selectAll();
    int cursorPosition() const { return m_cursor.position(); }
    QString selectedText() const;
    // What an input method is composing, not yet part of the text.
    const QString& preedit() const { return m_preedit; }

    bool canUndo() const { return m_document.isUndoAvailable(); }
    bool canRedo() const { return m_document.isRedoAvailable(); }
    void undo();
    void redo();
    void clearUndoHistory() { m_document.clearUndoRedoStacks(); }

    // Lays the editor over the annotation as the canvas shows it, in its style.
    void present(const Annotation& annotation, const QTransform& contentToCanvas);

    // The glyphs' colour, and the outline ink of the stroke style.
    QColor textColor() const { return m_textColor; }
    std::optional<QColor> strokeInk() const { return m_strokeInk; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void applyStyle(const Annotation& annotation, double scale);
    void placeFrame();
    // The annotation as shown: with the text being composed at the caret.
    Annotation shownAnnotation() const;
    // The lines of the text; shownLayout() with the text being composed in them.
    std::shared_ptr<const AnnotationTextLayout> layout() const;
    std::shared_ptr<const AnnotationTextLayout> shownLayout() const;
    std::shared_ptr<const AnnotationTextLayout> layoutOf(const QString& text) const;
    // From the lines' own space (y down, the first line's top-left at the origin) to the
    // editor's.
    QTransform textToLocal() const;
    bool insideText(QPointF local) const;
    int positionAt(QPointF local) const;
    QRectF caretRect() const;
    // Moves the caret a visual line up or down, or to the start or end of its line.
    void moveVertically(int lines, QTextCursor::MoveMode mode);
    void moveToLineEdge(bool end, QTextCursor::MoveMode mode);
    bool handleEditingKey(QKeyEvent* event);
    void caretMoved();

    QTextDocument m_document;
    QTextCursor m_cursor;
    Annotation m_annotation;
    QTransform m_contentToCanvas;
    QString m_appliedStyleKey;
    QColor m_textColor = Qt::white;
    std::optional<QColor> m_strokeInk;
    QString m_preedit;
    int m_preeditCursor = 0; // the caret within m_preedit
    bool m_selecting = false;
    bool m_caretShown = true;
    QBasicTimer m_blink;
};
