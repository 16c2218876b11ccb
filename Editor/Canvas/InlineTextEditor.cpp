/*
 * Edits an annotation's text in place, as a see-through child widget laid over the canvas. The
 * document and its cursor hold the text being edited, while layout, hit testing and painting read
 * the annotation last given to present(). An edit therefore shows only once the owner, told
 * through onTextChanged, presents an annotation that carries the new text(). Keys, mouse and input
 * method move the one cursor and end in caretMoved(), which restarts the blink and repaints. Text
 * still being composed stays out of the document and is merged in only for display.
 */
#include "Editor/Canvas/InlineTextEditor.h"

#include "Editor/AnnotationDrawing.h"
#include "Editor/AnnotationTextLayout.h"
#include "DesignSystem/ColorHex.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;

namespace {

// The time of one half of the blink, shown or hidden, so a full cycle takes 1060 ms.
constexpr int kBlinkMs = 530;

// QTransform applies the last call first: a point is moved so that c is the origin, turned, then
// moved back. A quarter turn about (10, 0) takes (11, 0) through (1, 0) and (0, 1) to (10, 1).
QTransform turnedAbout(Point c, double radians)
{
    QTransform t;
    t.translate(c.x, c.y);
    t.rotate(radians * 180 / std::numbers::pi);
    t.translate(-c.x, -c.y);
    return t;
}

} // namespace

// The cursor is built on the document, so the class must declare m_document before m_cursor.
InlineTextEditor::InlineTextEditor(QWidget* canvas) : QWidget(canvas), m_cursor(&m_document)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves with no button held would not arrive, and mouseMoveEvent() could not
    // change the pointer on hover.
    setMouseTracking(true);
    m_document.setUndoRedoEnabled(true);
    // Every change of the document comes through here, whether typed, pasted, undone or made by
    // setText(), so the owner's callback must expect calls it caused itself.
    connect(&m_document, &QTextDocument::contentsChanged, this, [this] {
        if (onTextChanged)
            onTextChanged();
        update();
    });
}

InlineTextEditor::~InlineTextEditor() = default;

QString InlineTextEditor::text() const
{
    QString raw = m_document.toRawText();
    // Qt parts paragraphs with U+2029. Swapping one character for one keeps cursor positions valid
    // as indexes into this string.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

void InlineTextEditor::setText(const QString& text)
{
    m_document.setPlainText(text);
    // setPlainText() also clears the undo history, so undo cannot go back past the text set here.
    // The fresh cursor drops any old selection.
    m_cursor = QTextCursor(&m_document);
    m_cursor.movePosition(QTextCursor::End);
    caretMoved();
}

void InlineTextEditor::selectAll()
{
    m_cursor.select(QTextCursor::Document);
    caretMoved();
}

QString InlineTextEditor::selectedText() const
{
    QString selected = m_cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return selected;
}

void InlineTextEditor::undo()
{
    // Handing over the cursor lets the document put it where the change was undone.
    m_document.undo(&m_cursor);
    caretMoved();
}

void InlineTextEditor::redo()
{
    m_document.redo(&m_cursor);
    caretMoved();
}

void InlineTextEditor::applyStyle(const Annotation& a, double scale)
{
    // The key holds what the look depends on, so a repeated present() with the same style does no
    // work. The size is the one on screen: 20 at scale 2 and 40 at scale 1 give the same key.
    const QString key = rawValue(a.textStyle) + QLatin1Char('|') + a.colorHex + QLatin1Char('|') + QString::number(a.fontSize * scale);
    if (key == m_appliedStyleKey)
        return;
    m_appliedStyleKey = key;
    const QColor color = ColorHex::color(a.colorHex);
    const QColor contrast = AnnotationDrawing::contrastColor(color);
    // A chip's glyphs stand on the annotation's colour, so they take the contrasting one.
    m_textColor = isChip(a.textStyle) ? contrast : color;
    m_strokeInk = a.textStyle == Annotation::TextStyle::stroke ? std::optional(contrast) : std::nullopt;
    update();
}

void InlineTextEditor::present(const Annotation& annotation, const QTransform& contentToCanvas)
{
    m_annotation = annotation;
    m_contentToCanvas = contentToCanvas;
    // The root of the determinant is the scale of the transform. A y flip makes the determinant
    // negative, hence the absolute value: scale 2 with a flip gives -4, and so 2.
    applyStyle(annotation, std::sqrt(std::abs(contentToCanvas.determinant())));
    placeFrame();
}

void InlineTextEditor::placeFrame()
{
    // The text box turned as the annotation is, with room to grow for a text that wraps freely.
    const Annotation shown = shownAnnotation();
    Rect box = shown.textRect();
    if (shown.points.size() <= 1)
        box = Rect(box.origin, {box.width() + shown.fontSize, box.height()});
    // Products of QTransform apply from left to right: the box is turned in content space first,
    // then taken to the canvas.
    const QTransform toCanvas = turnedAbout(m_annotation.rotationCentre(), m_annotation.rotation) * m_contentToCanvas;
    // The frame is the upright rectangle around the turned box, rounded outwards, with 3 pixels
    // more for what reaches past the box. The widget may move freely, since textToLocal()
    // subtracts its position again.
    const QRect frame = toCanvas.mapRect(box.toQRectF()).toAlignedRect().adjusted(-3, -3, 3, 3);
    if (frame != geometry())
        setGeometry(frame);
    update();
}

Annotation InlineTextEditor::shownAnnotation() const
{
    if (m_preedit.isEmpty())
        return m_annotation;
    Annotation shown = m_annotation;
    // Puts the composed text at the caret of a copy: "held" with the caret at 2 and "XX" being
    // composed shows as "heXXld". The minimum guards against a document caret that lies beyond the
    // text last presented.
    shown.text.insert(std::min<qsizetype>(m_cursor.position(), shown.text.size()), m_preedit);
    return shown;
}

// The committed and the shown text go through the same font and wrap width, so their lines break
// by the same rules.
std::shared_ptr<const AnnotationTextLayout> InlineTextEditor::layoutOf(const QString& text) const
{
    const auto attributes = Annotation::textAttributes(m_annotation.fontSize, std::nullopt);
    return AnnotationTextLayout::shared(text, attributes.font, m_annotation.textWrapWidth());
}

// The text without what is being composed, so its positions are those of the document. Clicks and
// caret moves use this one; painting and caretRect() use shownLayout().
std::shared_ptr<const AnnotationTextLayout> InlineTextEditor::layout() const { return layoutOf(m_annotation.text); }

std::shared_ptr<const AnnotationTextLayout> InlineTextEditor::shownLayout() const { return layoutOf(shownAnnotation().text); }

QTransform InlineTextEditor::textToLocal() const
{
    // The lines hang from the padded box's top-left corner, as the drawing lays them out.
    const Rect box = m_annotation.textRect().insetBy(0.35 * m_annotation.fontSize, 0.35 * m_annotation.fontSize);
    // Layout y grows downwards and content y upwards, so a point (x, y) of the layout lands at
    // (minX + x, maxY - y). With maxY at 100, a line at 20 has its top at 80.
    const QTransform lines(1, 0, 0, -1, box.isNull() ? 0 : box.minX(), box.isNull() ? 0 : box.maxY());
    return lines * turnedAbout(m_annotation.rotationCentre(), m_annotation.rotation) * m_contentToCanvas
         * QTransform::fromTranslate(-x(), -y());
}

// Takes the point back into the unturned box rather than testing the widget's rectangle, so the
// empty corners around a turned text don't count as text. A transform that cannot be undone
// contains no point.
bool InlineTextEditor::insideText(QPointF local) const
{
    const QTransform toCanvas = turnedAbout(m_annotation.rotationCentre(), m_annotation.rotation) * m_contentToCanvas;
    bool invertible = false;
    const QTransform back = (toCanvas * QTransform::fromTranslate(-x(), -y())).inverted(&invertible);
    return invertible && m_annotation.textRect().toQRectF().contains(back.map(local));
}

int InlineTextEditor::positionAt(QPointF local) const
{
    bool invertible = false;
    const QPointF p = textToLocal().inverted(&invertible).map(local);
    // A collapsed view has no way back from a point to the text, so the caret stays where it is.
    if (!invertible)
        return m_cursor.position();
    const auto shared = layout();
    const QTextLayout& lines = shared->lines();
    if (lines.lineCount() == 0)
        return 0;
    QTextLine line = lines.lineAt(0);
    for (int i = 0; i < lines.lineCount(); ++i) {
        line = lines.lineAt(i);
        if (p.y() < line.y() + line.height())
            break;
    }
    // characterCount() includes the final paragraph's end, so "abc" counts 4 and its last caret
    // position is 3. The clamp keeps the cursor within the document even if the layout's text is
    // longer.
    return std::clamp(line.xToCursor(p.x()), 0, int(m_document.characterCount()) - 1);
}

QRectF InlineTextEditor::caretRect() const
{
    const auto shared = shownLayout();
    const QTextLayout& lines = shared->lines();
    // While composing, the caret stands inside the composed text, counted on from the document
    // caret.
    const int position = m_cursor.position() + (m_preedit.isEmpty() ? 0 : m_preeditCursor);
    const QTextLine line = lines.lineForTextPosition(position);
    if (!line.isValid())
        return {0, 0, 0, shared->lineHeight()};
    // The width is zero on purpose; painting and the input method query each add their own.
    return {line.cursorToX(position), line.y(), 0, line.height()};
}

void InlineTextEditor::moveVertically(int steps, QTextCursor::MoveMode mode)
{
    const auto shared = layout();
    const QTextLayout& lines = shared->lines();
    // The lines are those of the annotation's layout, so a wrapped paragraph is crossed line by
    // line.
    const QTextLine line = lines.lineForTextPosition(m_cursor.position());
    if (!line.isValid())
        return;
    // Going above the first line moves to the start of the text, and going below the last moves to
    // its end. In between, the caret's x on the old line is looked up on the new one.
    const int target = line.lineNumber() + steps;
    if (target < 0)
        m_cursor.movePosition(QTextCursor::Start, mode);
    else if (target >= lines.lineCount())
        m_cursor.movePosition(QTextCursor::End, mode);
    else
        m_cursor.setPosition(lines.lineAt(target).xToCursor(line.cursorToX(m_cursor.position())), mode);
}

void InlineTextEditor::moveToLineEdge(bool end, QTextCursor::MoveMode mode)
{
    const auto shared = layout();
    const QTextLine line = shared->lines().lineForTextPosition(m_cursor.position());
    if (!line.isValid())
        return;
    int position = line.textStart();
    if (end) {
        position += line.textLength();
        // Before a line break, which belongs to the line it ends.
        const QString& text = shared->lines().text();
        // In "ab", break, "cd" the first line starts at 0 with length 3. The character at 2 is the
        // break, so the end is 2; staying at 3 would put the caret on the next line.
        if (position > line.textStart() && position <= text.size() && text.at(position - 1) == QChar::LineSeparator)
            --position;
    }
    m_cursor.setPosition(std::clamp(position, 0, int(m_document.characterCount()) - 1), mode);
}

void InlineTextEditor::caretMoved()
{
    // Shows the caret at once and begins a new blink period, so it doesn't vanish while the user
    // types or moves it.
    m_caretShown = true;
    if (hasFocus())
        m_blink.start(kBlinkMs, this);
    update();
}

void InlineTextEditor::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    update();
}

// Returns whether the key was used; the caller then refreshes the caret. The order matters:
// standard key sequences are matched first, then single keys, and plain typing comes last.
bool InlineTextEditor::handleEditingKey(QKeyEvent* event)
{
    using Key = QKeySequence::StandardKey;
    const QTextCursor::MoveMode move = QTextCursor::MoveAnchor;
    const QTextCursor::MoveMode keep = QTextCursor::KeepAnchor;
    // Moves that the document can make by itself, with no need to know where lines wrap.
    const struct {
        Key key;
        QTextCursor::MoveOperation operation;
        QTextCursor::MoveMode mode;
    } moves[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::Right, move},
        {QKeySequence::MoveToPreviousChar, QTextCursor::Left, move},
        {QKeySequence::MoveToNextWord, QTextCursor::WordRight, move},
        {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, move},
        {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, move},
        {QKeySequence::MoveToEndOfDocument, QTextCursor::End, move},
        {QKeySequence::SelectNextChar, QTextCursor::Right, keep},
        {QKeySequence::SelectPreviousChar, QTextCursor::Left, keep},
        {QKeySequence::SelectNextWord, QTextCursor::WordRight, keep},
        {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, keep},
        {QKeySequence::SelectStartOfDocument, QTextCursor::Start, keep},
        {QKeySequence::SelectEndOfDocument, QTextCursor::End, keep},
    };
    for (const auto& m : moves) {
        if (event->matches(m.key)) {
            m_cursor.movePosition(m.operation, m.mode);
            return true;
        }
    }
    // Moves that depend on the lines as drawn. They use the annotation's layout because the
    // document doesn't know its wrap width.
    const struct {
        Key key;
        int lines;
        bool edge;
        bool end;
        QTextCursor::MoveMode mode;
    } lineMoves[] = {
        {QKeySequence::MoveToNextLine, 1, false, false, move},
        {QKeySequence::MoveToPreviousLine, -1, false, false, move},
        {QKeySequence::SelectNextLine, 1, false, false, keep},
        {QKeySequence::SelectPreviousLine, -1, false, false, keep},
        {QKeySequence::MoveToStartOfLine, 0, true, false, move},
        {QKeySequence::MoveToEndOfLine, 0, true, true, move},
        {QKeySequence::SelectStartOfLine, 0, true, false, keep},
        {QKeySequence::SelectEndOfLine, 0, true, true, keep},
    };
    for (const auto& m : lineMoves) {
        if (event->matches(m.key)) {
            if (m.edge)
                moveToLineEdge(m.end, m.mode);
            else
                moveVertically(m.lines, m.mode);
            return true;
        }
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_cursor.select(QTextCursor::Document);
        return true;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // With nothing selected, the clipboard keeps what it has, and the key still counts as
        // used.
        if (m_cursor.hasSelection()) {
            QGuiApplication::clipboard()->setText(selectedText());
            if (event->matches(QKeySequence::Cut))
                m_cursor.removeSelectedText();
        }
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        m_cursor.insertText(QGuiApplication::clipboard()->text());
        return true;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)) {
        // With a selection, only that goes. Otherwise the selection is first stretched to the
        // word's edge, so both cases end in the same removal.
        if (!m_cursor.hasSelection())
            m_cursor.movePosition(event->matches(QKeySequence::DeleteStartOfWord) ? QTextCursor::WordLeft : QTextCursor::WordRight, keep);
        m_cursor.removeSelectedText();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_cursor.deletePreviousChar();
        return true;
    case Qt::Key_Delete:
        m_cursor.deleteChar();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Starts a new paragraph in the document, which text() gives back as a line feed.
        m_cursor.insertText(QStringLiteral("\n"));
        return true;
    case Qt::Key_Tab:
        m_cursor.insertText(QStringLiteral("\t"));
        return true;
    default:
        break;
    }
    const QString typed = event->text();
    // Control and Meta mark commands, not text. Alt is not excluded, as some layouts type
    // characters with it. Control characters fail isPrint(), and a key without text, such as Shift
    // alone, falls through.
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); })) {
        m_cursor.insertText(typed);
        return true;
    }
    return false;
}

void InlineTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    if (handleEditingKey(event)) {
        caretMoved();
        return;
    }
    // An unused key goes on to the parent widget.
    event->ignore();
}

bool InlineTextEditor::event(QEvent* event)
{
    // Editing keys belong to the text even where the window has a shortcut for them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        // Accepting the override makes Qt send the key here as an ordinary press instead of
        // running the shortcut. Keys that carry text, such as letters, count as typing.
        if (typing || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)
            || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Refusing the focus change lets Tab arrive as a key press, where it inserts a tab.
bool InlineTextEditor::focusNextPrevChild(bool) { return false; }

void InlineTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Composing replaces the selection, as typing does.
    if (m_preedit.isEmpty() && !event->preeditString().isEmpty() && m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    // The input method may replace text near the caret, counted from the caret: at 5, a start of
    // -2 and a length of 2 select 3 to 5.
    if (event->replacementLength() > 0) {
        const int last = int(m_document.characterCount()) - 1;
        const int start = std::clamp(m_cursor.position() + event->replacementStart(), 0, last);
        m_cursor.setPosition(start);
        m_cursor.setPosition(std::clamp(start + event->replacementLength(), 0, last), QTextCursor::KeepAnchor);
    }
    // Inserting replaces the selection, so even an empty commit has to run when a range was
    // selected for replacement above.
    if (!event->commitString().isEmpty() || m_cursor.hasSelection())
        m_cursor.insertText(event->commitString());
    m_preedit = event->preeditString();
    // The caret goes after the composed text unless the event carries a Cursor attribute.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(a.start, 0, int(m_preedit.size()));
    }
    // Composed text can widen the box without any change to the document, so the frame is fitted
    // here.
    placeFrame();
    caretMoved();
    event->accept();
}

QVariant InlineTextEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        // Widened by one unit so that the rectangle isn't empty, and given in widget coordinates.
        return textToLocal().mapRect(caretRect().adjusted(0, 0, 1, 0)).toAlignedRect();
    case Qt::ImCursorPosition:
        // Counted within the paragraph because the surrounding text below is that paragraph alone;
        // the two have to match.
        return m_cursor.positionInBlock();
    case Qt::ImSurroundingText:
        return m_cursor.block().text();
    case Qt::ImEnabled:
        return true;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void InlineTextEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF local = event->position();
    // An ignored press goes on to the canvas. The owner's handles come before the text, and they
    // are asked in canvas coordinates, hence mapToParent().
    if (event->button() != Qt::LeftButton || (handleClaims && handleClaims(mapToParent(local))) || !insideText(local)) {
        event->ignore();
        return;
    }
    m_cursor.setPosition(positionAt(local), event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_selecting = true;
    caretMoved();
}

void InlineTextEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF local = event->position();
    // A drag that began in the text keeps selecting outside it, as positionAt() brings any point
    // to the nearest line.
    if (m_selecting && event->buttons() & Qt::LeftButton) {
        m_cursor.setPosition(positionAt(local), QTextCursor::KeepAnchor);
        caretMoved();
        return;
    }
    // Over the text the text cursor; elsewhere the canvas decides.
    if (insideText(local) && !(handleClaims && handleClaims(mapToParent(local))))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    // Hover moves go on to the canvas even over the text.
    event->ignore();
}

void InlineTextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // A release belongs here only if its press did; otherwise the canvas would miss the end of its
    // own drag.
    if (!m_selecting) {
        event->ignore();
        return;
    }
    m_selecting = false;
}

void InlineTextEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF local = event->position();
    if (event->button() != Qt::LeftButton || (handleClaims && handleClaims(mapToParent(local))) || !insideText(local)) {
        event->ignore();
        return;
    }
    m_cursor.setPosition(positionAt(local));
    m_cursor.select(QTextCursor::WordUnderCursor);
    // A double click arrives in place of the second press, so dragging on from it has to be
    // enabled here too. The drag extends from the start of the word, where the anchor lies.
    m_selecting = true;
    caretMoved();
}

void InlineTextEditor::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_blink.stop();
    update();
    // The window going to the background keeps the edit open.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Nothing of the editor is touched after this call.
    if (onEndEditing)
        onEndEditing();
}

void InlineTextEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shared = shownLayout();
    const QTextLayout& lines = shared->lines();
    const QTransform toLocal = textToLocal();
    const Annotation shown = shownAnnotation();

    // Laid down before the text so that the glyphs stay readable on top of it.
    if (m_cursor.hasSelection()) {
        const int from = m_cursor.selectionStart();
        const int to = m_cursor.selectionEnd();
        painter.setTransform(toLocal);
        for (int i = 0; i < lines.lineCount(); ++i) {
            const QTextLine line = lines.lineAt(i);
            const int start = line.textStart();
            const int end = start + line.textLength();
            // Both ranges leave out their end, so a selection that stops where a line starts
            // doesn't touch that line. A selection from 2 to 8 fills 2 to 5 on a line that holds 0
            // to 5.
            if (to <= start || from >= end)
                continue;
            const double x1 = line.cursorToX(std::max(from, start));
            // When the selection runs on past this line, the fill reaches at least the line's full
            // natural width.
            const double x2 = to > end ? std::max(line.cursorToX(end), line.naturalTextWidth()) : line.cursorToX(to);
            painter.fillRect(QRectF(x1, line.y(), std::max(0.0, x2 - x1), line.height()), palette().color(QPalette::Highlight));
        }
    }

    // Unlike toLocal, this leaves out the turn: the annotation drawn here is in content space and
    // carries its own rotation.
    painter.setTransform(m_contentToCanvas * QTransform::fromTranslate(-x(), -y()));
    if (!shown.text.isEmpty()) {
        // The annotation's own drawing; a chip's glyphs alone, in the chip's ink.
        Annotation glyphs = shown;
        if (isChip(glyphs.textStyle)) {
            glyphs.textStyle = Annotation::TextStyle::plain;
            glyphs.colorHex = ColorHex::toHex(m_textColor);
        }
        AnnotationDrawing::draw(painter, glyphs, 1, {}, {}, Rect());
    } else if (!placeholder.isEmpty()) {
        painter.setTransform(toLocal);
        const auto attributes = Annotation::textAttributes(m_annotation.fontSize, std::nullopt);
        QColor hint = m_textColor;
        hint.setAlphaF(0.45f);
        painter.setPen(hint);
        // Laid out with a wrap width of 0 instead of the annotation's own.
        AnnotationTextLayout::shared(placeholder, attributes.font, 0)->draw(painter, QPointF(0, 0));
    }

    if (!m_preedit.isEmpty()) {
        // Underlined, as text fields show what is being composed.
        painter.setTransform(toLocal);
        const QFontMetricsF metrics(Annotation::textAttributes(m_annotation.fontSize, std::nullopt).font);
        // At least one widget pixel however small the view: at scale 0.5 that is 2 text units. The
        // lower bound on the scale avoids a division by zero.
        const double thickness = std::max(metrics.lineWidth(), 1 / std::max(0.0001, std::sqrt(std::abs(toLocal.determinant()))));
        const int from = m_cursor.position();
        const int to = from + int(m_preedit.size());
        for (int i = 0; i < lines.lineCount(); ++i) {
            const QTextLine line = lines.lineAt(i);
            // Cuts the composed range to this line, so a composition that wraps is underlined on
            // each line it covers.
            const int start = std::max(from, line.textStart());
            const int end = std::min(to, line.textStart() + line.textLength());
            if (start >= end)
                continue;
            const double x1 = line.cursorToX(start);
            const double x2 = line.cursorToX(end);
            // Measured from the baseline, and at least one thickness below it, so the rule doesn't
            // touch the baseline.
            const double y = line.y() + line.ascent() + std::max(metrics.underlinePos(), thickness);
            painter.fillRect(QRectF(x1, y, x2 - x1, thickness), m_textColor);
        }
    }

    if (hasFocus() && m_caretShown && !m_cursor.hasSelection()) {
        painter.setTransform(toLocal);
        const QRectF caret = caretRect();
        // Divided by the scale so that the caret stays 1.5 pixels wide at any zoom: at scale 3 it
        // is 0.5 text units, centred on the position.
        const double width = 1.5 / std::max(0.0001, std::sqrt(std::abs(toLocal.determinant())));
        painter.fillRect(QRectF(caret.x() - width / 2, caret.y(), width, caret.height()), m_textColor);
    }
}
