// Typing in place: new and existing texts, committing, cancelling, undo inside the text, and
// the editor lying exactly over what the finished text draws.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"

#include "Editor/AnnotationTextLayout.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTextLayout>

#include <cmath>
#include <cstdlib>

using EditorViewModelTestSupport::textAt;
using EditorViewModelTestSupport::undoSteps;

namespace {

// Drives the in-place text editor through clicks and keys, and checks that the model's annotation
// follows the typing while the edit is still open. A click with the text tool, or a double click
// with the select tool, opens the editor; Escape, a tool choice or a press elsewhere ends it, and
// a text left empty is then removed. Undo goes to the typing first while the editor is open. The
// last tests compare rendered images and colours, so that editing looks like the finished text.
class CanvasText : public CanvasFixture {
protected:
    // Places a new text at a point where no annotation lies; over an existing text the click would
    // open that one. The tool is chosen first because choosing one ends an open edit. The ASSERT
    // needs a function returning void, so callers fetch the editor from the canvas themselves.
    void placeText(Point at)
    {
        model->chooseTool(EditorTool::text);
        click(at);
        ASSERT_NE(canvas->inlineEditor(), nullptr);
    }
};

TEST_F(CanvasText, TypedTextIsWrittenThroughAndKeptWhenTheEditEnds)
{
    placeText({60, 250});
    EXPECT_EQ(canvas->inlineEditor()->placeholder, QStringLiteral("Type…"));
    type(QStringLiteral("Hello"));
    // The annotation already holds the text while the editor is open; ending the edit is not what
    // stores it.
    EXPECT_EQ(annotation(0).text, QStringLiteral("Hello"));
    EXPECT_EQ(model->selectedID(), annotation(0).id); // selected once it has text
    // Return adds a line to the text instead of ending the edit, which is left to Escape.
    key(Qt::Key_Return);
    type(QStringLiteral("you"));
    EXPECT_EQ(annotation(0).text, QStringLiteral("Hello\nyou"));

    key(Qt::Key_Escape);
    EXPECT_EQ(canvas->inlineEditor(), nullptr);
    EXPECT_EQ(annotation(0).text, QStringLiteral("Hello\nyou"));
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_EQ(model->selectedID(), annotation(0).id);
    // Focus goes back to the canvas so that its keys work again. A window that is not active
    // cannot have focus, so that case passes too.
    EXPECT_TRUE(canvas->hasFocus() || !canvas->isActiveWindow());
    // Placing the text, both runs of typing and the line break make up a single step.
    EXPECT_EQ(undoSteps(*model), 1);
}

TEST_F(CanvasText, ANewTextCancelledAtOnceLeavesNothing)
{
    placeText({60, 250});
    key(Qt::Key_Escape);
    EXPECT_TRUE(model->annotations().isEmpty());
    // Placing an empty text and cancelling it must not leave a step behind that would undo nothing
    // visible.
    EXPECT_FALSE(model->canUndo());
}

// A style change while the new text is still empty records its own undo step; cancelling the
// text takes back the text alone and keeps that step, with no empty text left in it.
TEST_F(CanvasText, CancellingANewTextKeepsAStyleChangeMadeMeanwhile)
{
    const Annotation box = rectangle({200, 50}, {300, 120});
    open({box});
    placeText({60, 250});
    model->applyColor(QStringLiteral("#00AA00")); // reaches the new text, one undo step
    // The empty text is already an annotation in the model while it is edited, which is how the
    // colour could reach it.
    ASSERT_EQ(model->annotations().size(), 2);
    key(Qt::Key_Escape);

    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).id, box.id);
    // Walks back through the whole history, because an empty text could survive in an earlier
    // recorded state even when the current one is free of it.
    int steps = 0;
    while (model->canUndo()) {
        model->undo();
        ++steps;
        for (const Annotation& a : model->annotations())
            EXPECT_NE(a.kind, Kind::text) << "a ghost text came back after " << steps << " undos";
    }
    EXPECT_EQ(steps, 3); // the box, the text's placing (now without it), the colour change
}

TEST_F(CanvasText, AnExistingTextOpensSelectedAndTypingReplacesIt)
{
    const Annotation note = textAt({60, 250}, QStringLiteral("Old words"));
    open({note});
    model->chooseTool(EditorTool::select);
    const Rect box = note.textRect();
    doubleClick({box.midX(), box.midY()});
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    // Opened by a double click, the text is selected as a whole, so the first typed letter
    // replaces all of it.
    EXPECT_EQ(canvas->inlineEditor()->selectedText(), QStringLiteral("Old words"));
    type(QStringLiteral("New"));
    key(Qt::Key_Escape);
    EXPECT_EQ(annotation(0).text, QStringLiteral("New"));
    model->undo(); // the whole edit is one step
    EXPECT_EQ(annotation(0).text, QStringLiteral("Old words"));
}

TEST_F(CanvasText, AClickInTheTextPlacesTheCaretThere)
{
    const Annotation note = textAt({60, 250}, QStringLiteral("Hello world"));
    open({note});
    model->chooseTool(EditorTool::text);
    const Rect box = note.textRect();
    // This click opens the editor; the clicks further down land in the open editor and place the
    // caret.
    click({box.midX(), box.midY()});
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    // The glyphs begin this far inside the text's box. The underline test uses the same inset to
    // find the first letter.
    const double pad = 0.35 * note.fontSize;
    // One point into the first letter is nearer its front than its back, so the caret goes before
    // it.
    click({box.minX() + pad + 1, box.midY()});
    EXPECT_EQ(canvas->inlineEditor()->cursorPosition(), 0);
    EXPECT_TRUE(canvas->inlineEditor()->selectedText().isEmpty());
    click({box.maxX() - pad - 1, box.midY()});
    // "Hello world" has 11 characters, so this is the end of the text, and the exclamation mark
    // typed next lands there.
    EXPECT_EQ(canvas->inlineEditor()->cursorPosition(), 11);
    type(QStringLiteral("!"));
    EXPECT_EQ(annotation(0).text, QStringLiteral("Hello world!"));
}

TEST_F(CanvasText, EmptyingAnExistingTextDeletesItAndOneUndoBringsItBack)
{
    const Annotation note = textAt({60, 250}, QStringLiteral("Gone"));
    open({note});
    model->chooseTool(EditorTool::text);
    click({note.textRect().midX(), note.textRect().midY()});
    // Makes sure the click opened the existing note and did not place a new text over it.
    ASSERT_EQ(canvas->editingID(), note.id);
    // One Backspace empties a four-letter word, since opening the note selected all of it.
    key(Qt::Key_Backspace);
    key(Qt::Key_Escape);
    EXPECT_TRUE(model->annotations().isEmpty());
    model->undo();
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).text, QStringLiteral("Gone"));
}

TEST_F(CanvasText, UndoDuringTheEditTakesBackTypingFirst)
{
    const Annotation box = rectangle({200, 50}, {300, 120});
    open({box});
    placeText({60, 250});
    type(QStringLiteral("abc"));
    key(Qt::Key_Space, {}, QStringLiteral(" "));
    type(QStringLiteral("def"));
    key(Qt::Key_Z, Qt::ControlModifier); // in the editor
    // How much one undo takes back is left open: it may be a letter, a word or the whole run, as
    // long as something went.
    EXPECT_NE(annotation(1).text, QStringLiteral("abc def"));
    // The window's undo reaches the text too, until the typing is all taken back.
    for (int i = 0; i < 10 && canvas->canUndoText(); ++i)
        model->undo();
    // The text is empty but still there at index 1, after the box, because the edit has not ended.
    EXPECT_EQ(annotation(1).text, QString());
    model->undo(); // nothing left in the text: the model's own steps stay
    EXPECT_EQ(model->annotations().size(), 2);
    EXPECT_EQ(canvas->editingID(), annotation(1).id);
    // Redo goes to the open editor as well and brings typing back into the same annotation.
    model->redo();
    EXPECT_FALSE(annotation(1).text.isEmpty());
}

TEST_F(CanvasText, APressAwayFromTheTextOnlyEndsTheEdit)
{
    placeText({60, 250});
    type(QStringLiteral("Note"));
    model->chooseTool(EditorTool::rectangle);
    ASSERT_EQ(canvas->inlineEditor(), nullptr); // choosing a tool ends it too
    model->chooseTool(EditorTool::text);
    click({annotation(0).textRect().midX(), annotation(0).textRect().midY()});
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    // Set by hand so that the press below meets a tool that does not draw through ink, whatever
    // choosing the tool left in the flag.
    model->drawsThroughInk = false;
    click({300, 50});
    EXPECT_EQ(canvas->inlineEditor(), nullptr);
    EXPECT_EQ(model->annotations().size(), 1); // the press drew nothing
}

TEST_F(CanvasText, AHandleOfTheEditedTextDragsItWithTheEditorOpen)
{
    const Annotation note = textAt({60, 250}, QStringLiteral("Wide text"));
    open({note});
    model->chooseTool(EditorTool::text);
    click({note.textRect().midX(), note.textRect().midY()});
    // Taken from the model after the editor opened, so the handle is looked up on the text as it
    // is being edited.
    const Rect frame = EditorViewModel::visualBounds(annotation(0));
    drag({frame.maxX(), frame.midY()}, {frame.maxX() + 60, frame.midY()});
    // The handle lies on the edge of the text's frame, yet pressing it must not count as a press
    // away from the text, which would end the edit.
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    // The right side handle widens the box by the distance dragged, 60 points.
    EXPECT_NEAR(annotation(0).textRect().width(), note.textRect().width() + 60, 0.5);
    EXPECT_TRUE(canvas->inlineEditor()->hasFocus() || !canvas->isActiveWindow());
}

// The editor draws the glyphs itself: they must land where the finished text draws them, over
// the chip the canvas draws under it, turned and zoomed alike.
TEST_F(CanvasText, TheEditorShowsTheTextWhereTheFinishedTextDrawsIt)
{
    Annotation chip = textAt({80, 220}, QStringLiteral("Turned chip\nof two lines"), 18);
    chip.textStyle = Annotation::TextStyle::background;
    chip.colorHex = QStringLiteral("#2F6BFF");
    // Turn, zoom, pan and a second line are combined, so an error in any of these steps of the
    // editor's placement shifts many pixels.
    chip.rotation = 0.35;
    open({chip});
    model->setZoomLevel(2);
    model->setPanOffset({-60, 20});
    model->chooseTool(EditorTool::select);
    // Selected before the first picture, so that both pictures are taken with the text selected.
    model->setSelectedID(chip.id);
    const QImage finished = grab();

    const Rect box = chip.textRect();
    // The middle of the box stays in place when the text turns about it, so the unturned
    // coordinates still hit the text.
    doubleClick({box.midX(), box.midY()});
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    key(Qt::Key_End, Qt::ControlModifier); // no selection showing
    const QImage editing = grab();

    int differing = 0;
    for (int y = 0; y < finished.height(); ++y) {
        for (int x = 0; x < finished.width(); ++x) {
            const QRgb a = finished.pixel(x, y);
            const QRgb b = editing.pixel(x, y);
            // A pixel counts once if any channel is off by more than 8; smaller differences in
            // glyph smoothing are let through.
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    }
    // The caret, a line of one and a half view points, is all that may differ.
    EXPECT_LT(differing, 150);
}

TEST_F(CanvasText, TextBeingComposedShowsAtTheCaretUnderlinedUntilItIsCommitted)
{
    model->chooseTool(EditorTool::text);
    // Plain style draws no chip, which would grow with the commit and drown the underline in other
    // differences. It is set before the click so that the new text starts with it.
    model->setTextStyle(Annotation::TextStyle::plain);
    click({60, 250});
    type(QStringLiteral("ab"));
    InlineTextEditor* editor = canvas->inlineEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(annotation(0).textStyle, Annotation::TextStyle::plain);
    // Plays the part of an input method: the preedit is text still being composed, the commit
    // string is text to insert. The cursor attribute puts the caret after the composed letters,
    // where it also stands once they are committed, so the caret adds no difference between the
    // pictures.
    const auto compose = [&](const QString& preedit, const QString& commit) {
        const QList<QInputMethodEvent::Attribute> caret{{QInputMethodEvent::Cursor, int(preedit.size()), 1}};
        QInputMethodEvent event(preedit, caret);
        event.setCommitString(commit);
        QApplication::sendEvent(editor, &event);
        model->setSelectedIDs({}); // no frame around the text, which grows with the commit
    };
    compose(QStringLiteral("cd"), {});
    EXPECT_EQ(annotation(0).text, QStringLiteral("ab")) << "nothing is committed yet";
    EXPECT_EQ(editor->preedit(), QStringLiteral("cd"));
    const QImage composing = grab();
    // An empty preedit ends the composition while the commit string inserts the same letters for
    // good.
    compose({}, QStringLiteral("cd"));
    EXPECT_EQ(annotation(0).text, QStringLiteral("abcd"));
    EXPECT_TRUE(editor->preedit().isEmpty());
    const QImage committed = grab();

    // The composed glyphs lie where the committed ones do: only the underline below them differs.
    QRect differing;
    int count = 0;
    for (int y = 0; y < composing.height(); ++y) {
        for (int x = 0; x < composing.width(); ++x) {
            const QRgb a = composing.pixel(x, y);
            const QRgb b = committed.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 || std::abs(qBlue(a) - qBlue(b)) > 24) {
                // Grows the rectangle to take in this pixel; starting from an empty one, the first
                // differing pixel becomes the whole rectangle.
                differing |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    // Where the lines lie at one view point per content point.
    const Annotation text = annotation(0);
    // Measured with the font the finished text uses, so the expected positions do not come from
    // the editor under test.
    const QFont font = Annotation::textAttributes(text.fontSize, std::nullopt).font;
    const auto width = [&font](const QString& s) { return AnnotationTextLayout::shared(s, font, 0)->size().width(); };
    const QTextLine line = AnnotationTextLayout::shared(text.text, font, 0)->lines().lineAt(0);
    const double left = canvas->widgetPoint({text.textRect().minX() + 0.35 * text.fontSize, 0}).x();
    // Content y grows upwards and widget y downwards, so the text's top is its maxY, and lines are
    // then measured downwards from here.
    const double top = canvas->widgetPoint({0, text.textRect().maxY() - 0.35 * text.fontSize}).y();
    ASSERT_GT(count, 8) << "an underline";
    EXPECT_LE(differing.height(), 3);
    // The underline starts where "ab" ends and runs to the end of "abcd": the composed part alone
    // is marked.
    EXPECT_NEAR(differing.left(), left + width(QStringLiteral("ab")), 2);
    EXPECT_NEAR(differing.right(), left + width(QStringLiteral("abcd")), 2);
    // The top plus the ascent is the baseline, so everything that differs lies under it, give or
    // take a point.
    EXPECT_GT(differing.top(), top + line.ascent() - 1) << "below the glyphs";
    EXPECT_LT(differing.bottom(), top + line.height() + 2);
}

TEST_F(CanvasText, ChipInkContrastsWithTheColour)
{
    struct Case {
        const char* hex;
        Annotation::TextStyle style;
        QColor ink;
        bool outlined;
    };
    // Compared below through rgb(), at eight bits a channel: 0.08 becomes 20. Comparing the QColor
    // values themselves would also compare their finer stored components.
    const QColor nearBlack = QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    // Background and bubble put the colour on the chip and choose a contrasting ink: dark on light
    // yellow, white on dark blue. Stroke and plain write in the colour itself, and of the four
    // just stroke has an outline.
    const Case cases[] = {
        {"#FFEE88", Annotation::TextStyle::background, nearBlack, false},
        {"#203080", Annotation::TextStyle::bubble, Qt::white, false},
        {"#FFEE88", Annotation::TextStyle::stroke, QColor(0xFF, 0xEE, 0x88), true},
        {"#203080", Annotation::TextStyle::plain, QColor(0x20, 0x30, 0x80), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        Annotation note = textAt({60, 250}, QStringLiteral("Ink"));
        note.colorHex = QString::fromLatin1(c.hex);
        note.textStyle = c.style;
        open({note});
        model->chooseTool(EditorTool::text);
        click({note.textRect().midX(), note.textRect().midY()});
        ASSERT_NE(canvas->inlineEditor(), nullptr);
        EXPECT_EQ(canvas->inlineEditor()->textColor().rgb(), c.ink.rgb());
        // Checks that an outline is there or not; its colour is not compared.
        EXPECT_EQ(canvas->inlineEditor()->strokeInk().has_value(), c.outlined);
    }
}

} // namespace
