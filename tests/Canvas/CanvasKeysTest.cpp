// The canvas's keys: tool letters, Delete, arrows, undo and redo, Return and Tab, digits and
// brackets, two-digit step numbers, Space and the Escape chain.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

using EditorViewModelTestSupport::spanning;
using EditorViewModelTestSupport::textAt;
using EditorViewModelTestSupport::undoSteps;

namespace {

// Each test starts on the empty editor that SetUp() opened. One that needs annotations calls
// open() again, which replaces model and canvas but keeps the ids of the annotations passed in; a
// selection, tool or callback set before such a call is gone with the old model.
class CanvasKeys : public CanvasFixture {
protected:
    // Whether the canvas took the key or passed it on.
    bool taken(int code, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        // Sent to the canvas itself, even while a text is being edited. The canvas is a window, so
        // an ignored press climbs to no parent and isAccepted() gives the canvas's own answer.
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(canvas.get(), &press);
        return press.isAccepted();
    }
    Annotation step(Point at) const
    {
        Annotation a = spanning(Kind::step, at, at, 4);
        // A badge sits at a single point, so whatever points spanning() made are replaced.
        a.points = {at};
        return a;
    }
};

TEST_F(CanvasKeys, ToolLettersChooseTheirToolsAndShiftedOnesPassOn)
{
    const std::pair<char, EditorTool> letters[] = {
        {'v', EditorTool::select},    {'k', EditorTool::crop},      {'a', EditorTool::arrow},         {'l', EditorTool::line},
        {'d', EditorTool::pen},       {'h', EditorTool::highlighter}, {'r', EditorTool::rectangle}, {'f', EditorTool::rectangleFilled},
        {'o', EditorTool::ellipse},   {'c', EditorTool::step},      {'t', EditorTool::text},          {'b', EditorTool::blur},
        {'p', EditorTool::pixelate},  {'s', EditorTool::spotlight}, {'m', EditorTool::measure},
    };
    for (const auto& [letter, tool] : letters) {
        SCOPED_TRACE(letter);
        // Starting each round from select makes a letter that does nothing fail; for v, whose tool
        // is select, the acceptance check alone tells.
        model->chooseTool(EditorTool::select);
        EXPECT_TRUE(taken(Qt::Key_A + (letter - 'a'), {}, QString(QLatin1Char(letter))));
        EXPECT_EQ(model->tool(), tool);
    }
    // With the arrow chosen, a shifted V that was taken after all would show as a switch to
    // select.
    model->chooseTool(EditorTool::arrow);
    EXPECT_FALSE(taken(Qt::Key_V, Qt::ShiftModifier, QStringLiteral("V")));
    EXPECT_EQ(model->tool(), EditorTool::arrow);
}

TEST_F(CanvasKeys, DeleteRemovesTheSelectionElseTheAnnotationFinishedLast)
{
    const Annotation a = rectangle({50, 50}, {100, 100});
    const Annotation b = rectangle({200, 50}, {250, 100});
    open({a, b});
    model->setSelectedID(a.id);
    key(Qt::Key_Backspace);
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).id, b.id);

    // Both rectangles were handed to open() and not drawn, so the test itself names b as the one
    // finished last.
    model->lastCommittedID = b.id;
    key(Qt::Key_Delete);
    EXPECT_TRUE(model->annotations().isEmpty());
}

TEST_F(CanvasKeys, ArrowsNudgeByOneOrTenPointsAndAHeldKeyIsOneStep)
{
    const Annotation a = rectangle({50, 50}, {100, 100});
    open({a});
    model->setSelectedID(a.id);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        Point first;
    };
    const Case cases[] = {
        {Qt::Key_Right, {}, {51, 50}}, {Qt::Key_Up, {}, {51, 51}}, {Qt::Key_Left, Qt::ShiftModifier, {41, 51}}, {Qt::Key_Down, Qt::ShiftModifier, {41, 41}},
    };
    // The nudges add up from one case to the next, and content y grows upward: (50, 50) goes right
    // to (51, 50), up to (51, 51), then by tens to (41, 51) and (41, 41).
    for (const Case& c : cases) {
        key(c.key, c.modifiers);
        EXPECT_EQ(annotation(0).points.first(), c.first);
    }
    // One real press and four repeats move x from 41 to 46. A single undo must bring back 41: the
    // repeats join the step of their press, and the nudges before it stay steps of their own.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Right, {}, {}, i > 0);
    EXPECT_EQ(annotation(0).points.first(), Point(46, 41));
    model->undo();
    EXPECT_EQ(annotation(0).points.first(), Point(41, 41));
}

TEST_F(CanvasKeys, CtrlZUndoesAndCtrlShiftZRedoes)
{
    model->chooseTool(EditorTool::rectangle);
    drag({50, 50}, {150, 120});
    ASSERT_EQ(model->annotations().size(), 1);
    // The drag sent four moves, yet one undo must empty the editor: a drawing is one step.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(model->annotations().isEmpty());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model->annotations().size(), 1);
}

TEST_F(CanvasKeys, ReturnAppliesACropOpensASelectedTextOrSelectsWhatWasFinishedLast)
{
    const Annotation note = textAt({50, 250}, QStringLiteral("Note"));
    open({note});
    model->setSelectedID(note.id);
    key(Qt::Key_Return);
    EXPECT_EQ(canvas->editingID(), note.id);
    // The text editor is open now, so key() sends Escape there. The note stays annotation 0, which
    // makes the rectangle drawn next annotation 1.
    key(Qt::Key_Escape);

    model->chooseTool(EditorTool::rectangle);
    drag({200, 50}, {300, 120});
    const QUuid drawn = annotation(1).id;
    EXPECT_TRUE(taken(Qt::Key_Tab));
    EXPECT_EQ(model->selectedID(), drawn);
    EXPECT_EQ(model->tool(), EditorTool::select);
    key(Qt::Key_Tab); // nothing more to select: the key moves on
    EXPECT_EQ(model->selectedID(), drawn);

    model->chooseTool(EditorTool::crop);
    model->setCropRect(Rect(0, 0, 200, 150));
    // Key_Enter is the keypad's key, Key_Return the main one; both have to work. Applying the crop
    // shrinks the 400 × 300 display to 200 × 150.
    key(Qt::Key_Enter);
    EXPECT_EQ(model->displaySize(), Platform::Size(200, 150));
    EXPECT_EQ(model->tool(), EditorTool::select);
}

TEST_F(CanvasKeys, DigitsSetTheDraftWidthDimLevelOrSizePreset)
{
    model->chooseTool(EditorTool::rectangle);
    // The draft already stands in annotations() while the button is down, so its width can be read
    // before the release: 3 gives 6, 7 changes nothing, and ] adds one to make 7.
    press({50, 50});
    moveTo({120, 120});
    key(Qt::Key_3, {}, QStringLiteral("3"));
    EXPECT_EQ(annotation(0).lineWidth, 6);
    key(Qt::Key_7, {}, QStringLiteral("7"));
    EXPECT_EQ(annotation(0).lineWidth, 6);
    key(Qt::Key_BracketRight, {}, QStringLiteral("]"));
    EXPECT_EQ(annotation(0).lineWidth, 7);
    release({120, 120});

    Annotation spot = rectangle({200, 50}, {300, 150});
    spot.kind = Kind::spotlight;
    open({spot, rectangle({20, 20}, {60, 60}), rectangle({20, 200}, {60, 260})});
    model->setSelectedID(spot.id);
    key(Qt::Key_5, {}, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(annotation(0).dimLevel, 0.5);
    key(Qt::Key_0, {}, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(annotation(0).dimLevel, 0.5);

    // With two selected, a key reaches both: 4 gives width 9, and { brings 9 down to 4.
    model->setSelectedIDs({annotation(1).id, annotation(2).id});
    key(Qt::Key_4, {}, QStringLiteral("4"));
    EXPECT_EQ(annotation(1).lineWidth, 9);
    EXPECT_EQ(annotation(2).lineWidth, 9);
    key(Qt::Key_BraceLeft, Qt::ShiftModifier, QStringLiteral("{"));
    EXPECT_EQ(annotation(1).lineWidth, 4);
}

TEST_F(CanvasKeys, AltDigitsTypeTwoDigitStepNumbersOnOneBadge)
{
    Annotation first = step({100, 100});
    first.stepNumber = 1;
    Annotation second = step({250, 100});
    second.stepNumber = 2;
    struct Typed {
        const Annotation* badge;
        int digit;
        ulong at; // milliseconds
    };
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        std::int64_t firstNumber;
        std::int64_t secondNumber;
    };
    // The times are event timestamps, so nothing waits. Digits 1000 ms apart join, 2 and 3 making
    // 23; 1300 ms apart they do not, and the 3 stands alone. After 1, 5 and 7 the number is 57,
    // the first digit having dropped out. A 5 on the second badge gives 5, not 15, and leaves the
    // first at 1.
    const Case cases[] = {
        {"two digits close together", {{&first, 2, 1000}, {&first, 3, 2000}}, 23, 2},
        {"a third keeps the last two", {{&first, 1, 1000}, {&first, 5, 1500}, {&first, 7, 2000}}, 57, 2},
        {"a pause starts again", {{&first, 2, 1000}, {&first, 3, 2300}}, 3, 2},
        {"another badge starts its own number", {{&first, 1, 1000}, {&second, 5, 1500}}, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case puts the numbers back to 1 and 2 and keeps digits typed in
        // one case out of the next.
        open({first, second});
        for (const Typed& t : c.typed) {
            // Selecting the same badge again between two digits must not restart its number.
            model->setSelectedID(t.badge->id);
            key(Qt::Key_0 + t.digit, Qt::AltModifier, QString::number(t.digit), false, t.at);
        }
        EXPECT_EQ(annotation(0).stepNumber, c.firstNumber);
        EXPECT_EQ(annotation(1).stepNumber, c.secondNumber);
    }
}

TEST_F(CanvasKeys, CtrlKeysCopyPasteDuplicateAndZoom)
{
    const Annotation a = rectangle({50, 50}, {100, 100});
    open({a});
    model->setSelectedID(a.id);
    // The duplicate makes two annotations, and pasting the copied one makes three.
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(model->annotations().size(), 2);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model->annotations().size(), 3);

    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model->zoomLevel(), 1.25);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model->zoomLevel(), 1);
    // Plus comes with Shift, as on keyboards where it shares a key with the equals sign.
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model->zoomLevel(), 1);
}

TEST_F(CanvasKeys, EscapeUndoesOneLevelAtATimeAndLastCopiesAndCloses)
{
    int copies = 0;
    model->onImageCopied = [&] { ++copies; };
    model->chooseTool(EditorTool::rectangle);
    drag({50, 50}, {150, 120});
    model->setSelectedID(annotation(0).id);
    model->chooseTool(EditorTool::rectangle);
    press({200, 50});
    moveTo({300, 150});
    key(Qt::Key_Escape); // the drawing only
    EXPECT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(model->tool(), EditorTool::rectangle);
    // The button was still down when Escape dropped the drawing; this release lets the fixture
    // forget it before the next keys.
    release({300, 150});

    key(Qt::Key_Escape); // the tool and the selection
    EXPECT_EQ(model->tool(), EditorTool::select);
    model->setShowLiveText(true);
    key(Qt::Key_Escape); // the text layer
    EXPECT_FALSE(model->showLiveText());
    EXPECT_TRUE(canvas->isVisible());

    key(Qt::Key_Escape); // the editor: copied, then closed
    // Closing hides the canvas without destroying it, since the fixture owns it, so it can still
    // be asked.
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_EQ(copies, 1);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(400, 300));
}

TEST_F(CanvasKeys, EscapeClosesWithoutCopyingWhenSetSo)
{
    // SetUp() has already built the editor, so this works because the setting is read later than
    // that, not kept from construction.
    Platform::services().get<Platform::DefaultsStore>().set(PreferenceKeys::escCopiesAndCloses, false);
    int copies = 0;
    model->onImageCopied = [&] { ++copies; };
    model->chooseTool(EditorTool::select);
    key(Qt::Key_Escape);
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_EQ(copies, 0);
}

TEST_F(CanvasKeys, EscapeWithTheWholeImageAsCropGoesOnToTheSelectionStep)
{
    // No smaller crop has been set here, so there is nothing to take back and Escape leaves the
    // tool at once. With a 100 × 100 crop, the same key clears the crop and stays in the tool.
    model->chooseTool(EditorTool::crop);
    key(Qt::Key_Escape);
    EXPECT_EQ(model->tool(), EditorTool::select);
    model->chooseTool(EditorTool::crop);
    model->setCropRect(Rect(10, 10, 100, 100));
    key(Qt::Key_Escape);
    EXPECT_FALSE(model->cropRect());
    EXPECT_EQ(model->tool(), EditorTool::crop);
}

TEST_F(CanvasKeys, SpaceHeldMakesADragPanUntilTheButtonGoesUp)
{
    model->chooseTool(EditorTool::rectangle);
    key(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
    key(Qt::Key_Space, {}, QStringLiteral(" "), true); // repeats change nothing
    model->setZoomLevel(2);
    const Point before = model->panOffset();
    // Panning changes which widget position a content point has, so the drag is sent in widget
    // positions from one fixed start and not through press() and moveTo(). The start is taken
    // after the zoom for the same reason.
    const QPointF start = canvas->widgetPoint({200, 150});
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, {});
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    send(QEvent::MouseMove, start - QPointF(40, 0), Qt::NoButton, {});
    keyRelease(Qt::Key_Space);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor); // still panning
    // 40 view points were dragged with Space down and 20 more after it went up. At zoom 2 the 60
    // make 30 content points; a pan that ended with Space would stop at 20.
    send(QEvent::MouseMove, start - QPointF(60, 0), Qt::NoButton, {});
    send(QEvent::MouseButtonRelease, start - QPointF(60, 0), Qt::LeftButton, {});
    EXPECT_TRUE(model->annotations().isEmpty());
    // 30 content points at one view point each, y unchanged.
    EXPECT_NEAR(model->panOffset().x, before.x + 30, 1e-9);
    EXPECT_NEAR(model->panOffset().y, before.y, 1e-9);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
}

} // namespace
