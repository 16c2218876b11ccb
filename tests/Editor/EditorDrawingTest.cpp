/*
 * Exercises the life of a drawn annotation: a press creates it, dragging grows it, and it is then
 * finished, cancelled, selected or deleted. A press takes its style from the current tool and
 * settings, records one undo step and clears the selection and the last finished annotation.
 * Growing acts on the last annotation in the list, so a press must come first. The remaining tests
 * cover step numbering, text that changes size, blank text and ruler labels, with a fake
 * recogniser that counts how often it is asked.
 */
#include "Editor/EditorViewModel.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"
#include "FakeRecognition.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

class EditorDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        EditorTestSupport::useTestFont();
        model = open({400, 300}, {400, 300});
    }

    // The ratio of pixels to display points sets the scale of the image on screen. The separate
    // pixelScale is the scale at capture time, and the two may differ, as the ruler label test
    // relies on.
    std::unique_ptr<EditorViewModel> open(QSize pixels, Platform::Size display, double pixelScale = 1)
    {
        return std::make_unique<EditorViewModel>(capture(pixels, pixelScale), display, QList<Annotation>{}, recognition.services());
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // A drawn annotation: pressed, dragged to `to` and finished.
    static QUuid draw(EditorViewModel& m, EditorTool tool, Point from, Point to)
    {
        m.setTool(tool);
        const auto id = m.begin(from);
        // A fatal assertion cannot be used in a function that returns a value, so a failed press
        // is reported here and a null id is returned below instead of reading an empty optional.
        EXPECT_TRUE(id);
        m.extend(to, false);
        // Dragging does not mark an annotation as finished, so the id is set by hand. It has to
        // come after the press, because begin() clears it.
        m.lastCommittedID = id;
        return id.value_or(QUuid());
    }

    static QList<std::int64_t> stepNumbers(const EditorViewModel& m)
    {
        QList<std::int64_t> numbers;
        for (const Annotation& a : m.annotations())
            numbers.append(a.stepNumber);
        return numbers;
    }

    static Annotation ruler(Point from, Point to, int extraPoints = 0)
    {
        Annotation a = spanning(Kind::measure, from, to);
        for (int i = 0; i < extraPoints; ++i)
            a.points.append(to);
        return a;
    }

    // Declared before the model, and so destroyed after it. The model is built with services taken
    // from this object, so keep the order.
    FakeRecognition recognition;
    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorDrawing, ToolsWithoutAnAnnotationDrawNothing)
{
    // These tools do have a use in the editor, but a press with them must return no id and record
    // no undo step.
    for (EditorTool tool : {EditorTool::select, EditorTool::crop, EditorTool::measure}) {
        model->setTool(tool);
        EXPECT_EQ(model->begin({10, 10}), std::nullopt);
        EXPECT_TRUE(model->annotations().isEmpty());
        EXPECT_FALSE(model->canUndo());
    }
}

TEST_F(EditorDrawing, ANewAnnotationTakesTheToolAndItsStyle)
{
    model->setColorHex(QStringLiteral("#00FF00"));
    model->setLineWidth(6);
    model->setFillStyle(Annotation::FillStyle::hatched);
    model->setRoundedCorners(true);
    model->setTextStyle(Annotation::TextStyle::stroke);
    // The dim level comes from the stored preferences, not from a setter on the model. In the
    // table below 0.7 shows up for the spotlight alone, while other kinds keep 0.5.
    defaults().set(PreferenceKeys::annotationDimLevel, 0.7);
    // A random id that belongs to no annotation serves as old state. The press must clear both the
    // selection and the last finished id even so.
    const QUuid other = QUuid::createUuid();
    model->setSelectedID(other);
    model->lastCommittedID = other;

    // Every style option is switched on beforehand, so the table shows which kinds take it: the
    // fill goes to rectangles and ellipses, rounding to rectangles, the text style to text. The
    // rest must keep their defaults.
    struct Case {
        EditorTool tool;
        Kind kind;
        qsizetype points;
        Annotation::FillStyle fill;
        Annotation::TextStyle textStyle;
        bool rounded;
        double dimLevel;
    } cases[] = {
        {EditorTool::arrow, Kind::arrow, 2, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.5},
        {EditorTool::pen, Kind::pen, 1, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.5},
        {EditorTool::highlighter, Kind::highlighter, 1, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.5},
        {EditorTool::rectangle, Kind::rectangle, 2, Annotation::FillStyle::hatched, Annotation::TextStyle::plain, true, 0.5},
        {EditorTool::ellipse, Kind::ellipse, 2, Annotation::FillStyle::hatched, Annotation::TextStyle::plain, false, 0.5},
        {EditorTool::text, Kind::text, 1, Annotation::FillStyle::outline, Annotation::TextStyle::stroke, false, 0.5},
        {EditorTool::step, Kind::step, 1, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.5},
        {EditorTool::spotlight, Kind::spotlight, 2, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.7},
        {EditorTool::pixelate, Kind::pixelate, 2, Annotation::FillStyle::outline, Annotation::TextStyle::plain, false, 0.5},
    };
    int undoSteps = 0;
    for (const Case& c : cases) {
        if (c.kind == Kind::pen) {
            EXPECT_EQ(recognition.recognitions, 0);
        }
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        model->setTool(c.tool);
        const auto id = model->begin({30, 40});
        ASSERT_TRUE(id);
        ++undoSteps;
        const Annotation& a = model->annotations().last();
        EXPECT_EQ(a.id, *id);
        EXPECT_EQ(a.kind, c.kind);
        // This list constructor repeats one value, so a two-point shape starts with both ends at
        // the press and has no size until it is dragged.
        EXPECT_EQ(a.points, QList<Point>(c.points, Point{30, 40}));
        EXPECT_EQ(a.colorHex, QStringLiteral("#00FF00"));
        EXPECT_EQ(a.lineWidth, 6);
        EXPECT_EQ(a.fillStyle, c.fill);
        EXPECT_EQ(a.textStyle, c.textStyle);
        EXPECT_EQ(a.rounded, c.rounded);
        EXPECT_EQ(a.dimLevel, c.dimLevel);
        EXPECT_EQ(a.wrapCap.has_value(), c.kind == Kind::text);
        EXPECT_TRUE(model->selectedIDs().isEmpty());
        EXPECT_EQ(model->lastCommittedID, std::nullopt);
    }
    EXPECT_EQ(recognition.recognitions, 1); // the highlighter's, so its stroke can snap to text
    for (int i = 0; i < undoSteps; ++i)
        model->undo();
    EXPECT_TRUE(model->annotations().isEmpty());
    EXPECT_FALSE(model->canUndo()); // exactly one step per press
}

TEST_F(EditorDrawing, TextSizeAndWrapFollowTheWidthAndTheImage)
{
    struct Case {
        QSize pixels;
        Platform::Size display;
        double lineWidth;
        double fontSize;
        double wrapCap;
    } cases[] = {
        {{2000, 800}, {1000, 400}, 2, 14, 500}, // 2 pixels per point: the 14-point floor
        {{2000, 800}, {1000, 400}, 4, 20, 500},
        {{500, 100}, {1000, 200}, 2, 28, 320},  // half a pixel per point: 14 pixels are 28 points
    };
    // With 2 pixels per point, line width 2 stops at the floor of 14 while width 4 gives 20. With
    // half a pixel per point the floor counts in pixels, 14 / 0.5 = 28 points, so the text does
    // not become too small in the image itself. The first two cases show that the wrap cap does
    // not depend on the line width.
    for (const Case& c : cases) {
        const auto m = open(c.pixels, c.display);
        m->setTool(EditorTool::text);
        m->setLineWidth(c.lineWidth);
        m->begin({10, 10});
        EXPECT_DOUBLE_EQ(m->annotations().last().fontSize, c.fontSize);
        // A missing cap reads as 0 and fails the comparison, rather than reading an empty
        // optional.
        EXPECT_DOUBLE_EQ(m->annotations().last().wrapCap.value_or(0), c.wrapCap);
    }
}

TEST_F(EditorDrawing, GrowingByKind)
{
    model->setTool(EditorTool::pen);
    model->begin({0, 0});
    model->extend({5, 5}, true); // never constrained
    model->extend({9, 1}, false);
    EXPECT_EQ(model->annotations().last().points, (QList<Point>{{0, 0}, {5, 5}, {9, 1}}));

    // A step has one point, and dragging moves it instead of adding another. Text, next, ignores
    // dragging and stays where it was pressed.
    model->setTool(EditorTool::step);
    model->begin({0, 0});
    model->extend({50, 60}, false);
    EXPECT_EQ(model->annotations().last().points, (QList<Point>{{50, 60}}));

    model->setTool(EditorTool::text);
    model->begin({20, 20});
    model->extend({80, 80}, false);
    EXPECT_EQ(model->annotations().last().points, (QList<Point>{{20, 20}}));

    model->setTool(EditorTool::rectangle);
    model->begin({0, 0});
    model->extend({10, -4}, true);
    // The constraint makes a square from the longer side and keeps the direction of the shorter
    // one: (10, -4) becomes (10, -10), not (10, 10).
    EXPECT_EQ(model->annotations().last().points[1], Point(10, -10));
    // Growing replaces the second point, so nothing of the constrained drag before it remains.
    model->extend({30, 12}, false);
    EXPECT_EQ(model->annotations().last().points, (QList<Point>{{0, 0}, {30, 12}}));

    model->setTool(EditorTool::arrow);
    model->begin({0, 0});
    model->extend({10, 4}, true);
    // A constrained arrow snaps its angle and keeps its length. The drag to (10, 4) is about 22
    // degrees, which goes to 0, and its length is the root of 116, about 10.7703.
    EXPECT_NEAR(model->annotations().last().points[1].x, 10.7703, 1e-4);
    EXPECT_NEAR(model->annotations().last().points[1].y, 0, 1e-9);
    // A drag back to the start has no direction. The result must be exactly the start point and
    // not a value that is not a number.
    model->extend({0, 0}, true);
    EXPECT_EQ(model->annotations().last().points[1], Point(0, 0));

    model->setAnnotations({});
    model->extend({1, 1}, false); // nothing to grow
    EXPECT_TRUE(model->annotations().isEmpty());
}

TEST_F(EditorDrawing, AnAbandonedPressLeavesNoTrace)
{
    draw(*model, EditorTool::step, {10, 10}, {10, 10});
    // An extra undo step that is taken back at once gives the redo history an entry without
    // changing any annotation.
    model->pushUndo();
    model->undo(); // something to redo
    ASSERT_TRUE(model->canRedo());
    const QList<Annotation> before = model->annotations();

    model->setTool(EditorTool::step);
    model->begin({50, 50});
    EXPECT_EQ(model->stepCounter, 3);
    model->cancelActiveDraw();

    EXPECT_EQ(model->annotations().size(), before.size());
    EXPECT_EQ(model->annotations().first().id, before.first().id);
    EXPECT_EQ(model->stepCounter, 2);
    EXPECT_TRUE(model->canUndo());
    EXPECT_FALSE(model->canRedo()); // the press emptied the redo history
    EXPECT_EQ(model->lastCommittedID, std::nullopt);
    // One undo removes the step drawn at the beginning. Had the cancelled press left its own undo
    // step, this call would have used that one up and the annotation would still be there.
    model->undo();
    EXPECT_TRUE(model->annotations().isEmpty());
}

TEST_F(EditorDrawing, StepNumbers)
{
    const QUuid first = draw(*model, EditorTool::step, {10, 10}, {10, 10});
    const QUuid second = draw(*model, EditorTool::step, {50, 10}, {50, 10});
    EXPECT_EQ(stepNumbers(*model), (QList<std::int64_t>{1, 2}));
    EXPECT_EQ(model->stepCounter, 3);

    // Numbers are limited to the range 0 to 99: 150 becomes 99 and -3 becomes 0. The counter is
    // worked out afresh from the largest number left, so it goes to 100 and then back to 2, since
    // the first step still has number 1.
    model->setStepNumber(second, 150);
    EXPECT_EQ(model->annotations()[1].stepNumber, 99);
    EXPECT_EQ(model->stepCounter, 100);
    model->setStepNumber(second, -3);
    EXPECT_EQ(model->annotations()[1].stepNumber, 0);
    EXPECT_EQ(model->stepCounter, 2); // 1 + the largest left
    model->setStepNumber(second, 1);  // numbers may repeat
    EXPECT_EQ(stepNumbers(*model), (QList<std::int64_t>{1, 1}));

    // Not a step, or no such annotation: nothing, not even an undo step.
    const QUuid arrow = draw(*model, EditorTool::arrow, {0, 0}, {5, 5});
    model->setStepNumber(arrow, 7);
    model->setStepNumber(QUuid::createUuid(), 7);
    model->undo(); // takes the arrow away: no step was recorded after it
    EXPECT_EQ(model->annotations().size(), 2);

    model->setSelectedIDs({});
    model->lastCommittedID = first;
    // Deleting the first step leaves the second with number 1. The selection was cleared
    // beforehand because a selection makes this call refuse.
    EXPECT_TRUE(model->deleteLastCommitted());
    EXPECT_EQ(stepNumbers(*model), QList<std::int64_t>{1});
}

TEST_F(EditorDrawing, TheAnnotationFinishedLast)
{
    const QUuid a = draw(*model, EditorTool::arrow, {0, 0}, {50, 50});
    model->setSelectedID(a);
    // While anything is selected, both shortcuts refuse, even if that is the annotation finished
    // last. They must leave the tool alone too.
    EXPECT_FALSE(model->promoteLastCommittedToSelection());
    EXPECT_FALSE(model->deleteLastCommitted());
    EXPECT_EQ(model->tool(), EditorTool::arrow);

    model->setSelectedIDs({});
    // The id is kept apart from the list and can outlive its annotation, so it has to be looked up
    // before use.
    model->lastCommittedID = QUuid::createUuid(); // gone meanwhile
    EXPECT_FALSE(model->promoteLastCommittedToSelection());

    model->lastCommittedID = a;
    // Success does three things at once: it switches to the select tool, selects the annotation
    // and clears the id, so a second call would find nothing to promote.
    EXPECT_TRUE(model->promoteLastCommittedToSelection());
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_EQ(model->selectedID(), a);
    EXPECT_EQ(model->lastCommittedID, std::nullopt);

    model->setSelectedIDs({});
    model->lastCommittedID = a;
    EXPECT_TRUE(model->deleteLastCommitted());
    EXPECT_TRUE(model->annotations().isEmpty());
    EXPECT_EQ(model->lastCommittedID, std::nullopt);
    model->undo();
    EXPECT_EQ(model->annotations().size(), 1);
}

TEST_F(EditorDrawing, ARotatedTextKeepsItsShownCornerWhileItGrows)
{
    const auto shownTopLeft = [](const Annotation& a) {
        // Turned a quarter counter-clockwise, the box's top-left corner shows at
        // (centre x - height / 2, centre y - width / 2).
        const Rect box = a.textRect();
        // Measured from the centre, the top-left corner is (-width / 2, height / 2). A quarter
        // turn counter-clockwise maps (x, y) to (-y, x), which gives (-height / 2, -width / 2).
        return Point{box.midX() - box.height() / 2, box.midY() - box.width() / 2};
    };
    Annotation text;
    text.kind = Kind::text;
    text.points = {{100, 100}, {200, 130}};
    text.text = QStringLiteral("one");
    text.rotation = std::numbers::pi / 2;
    Annotation upright = text;
    upright.rotation = 0;
    // The copy carries the id of the original, and updateText finds its annotation by id, so it
    // needs one of its own.
    upright.id = QUuid::createUuid();
    model->setAnnotations({text, upright});
    const Point before = shownTopLeft(text);
    const double heightBefore = text.textRect().height();

    model->updateText(text.id, QStringLiteral("one\ntwo"));
    const Annotation grown = model->annotations()[0];
    EXPECT_GT(grown.textRect().height(), heightBefore);
    // The text turns about the centre of its box, and that centre moves when a line is added. The
    // stored points must shift to make up for it, or the text would jump on screen while being
    // typed.
    EXPECT_NE(grown.points, text.points);
    EXPECT_NEAR(shownTopLeft(grown).x, before.x, 1e-9);
    EXPECT_NEAR(shownTopLeft(grown).y, before.y, 1e-9);

    model->updateText(upright.id, QStringLiteral("one\ntwo"));
    // Upright text needs no such shift, so its points must stay exactly equal. Neither update
    // records an undo step.
    EXPECT_EQ(model->annotations()[1].points, upright.points);
    EXPECT_EQ(model->annotations()[1].text, QStringLiteral("one\ntwo"));
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorDrawing, BlankTextIsDropped)
{
    Annotation blank;
    blank.kind = Kind::text;
    blank.points = {{0, 0}};
    // Spaces, tabs and line breaks alone count as blank. One letter is enough to keep the text,
    // and an annotation of another kind is left alone.
    blank.text = QStringLiteral("  \n \t\n");
    Annotation letter = blank;
    letter.id = QUuid::createUuid();
    letter.text = QStringLiteral("a");
    Annotation arrow = spanning(Kind::arrow, {0, 0}, {5, 5});
    model->setAnnotations({blank, letter, arrow});
    model->dropIfEmptyText(blank.id);
    model->dropIfEmptyText(letter.id);
    model->dropIfEmptyText(arrow.id);
    ASSERT_EQ(model->annotations().size(), 2);
    EXPECT_EQ(model->annotations()[0].id, letter.id);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorDrawing, RulerLabelsInPixelsOrPoints)
{
    // 1 pixel per point, captured at 2 pixels per point.
    const auto m = open({400, 300}, {400, 300}, 2);
    const Annotation r = ruler({0, 0}, {10, 0});
    m->setAnnotations({r});
    m->moveEndpoint(r.id, 1, {99.5, 0});
    // The length is 99.5 pixels and is rounded to the nearest whole number. The scale at capture
    // plays no part in the pixel unit.
    EXPECT_EQ(m->annotations()[0].text, QStringLiteral("100px"));
    // The unit is read when a label is refreshed, so the open model picks it up with the next
    // move. The 99 pixels are divided by the capture scale of 2, giving 49.5, shown as 50.
    defaults().set(PreferenceKeys::measureUnit, QStringLiteral("pt"));
    m->moveEndpoint(r.id, 0, {0.5, 0}); // 99 pixels
    EXPECT_EQ(m->annotations()[0].text, QStringLiteral("50pt"));
}

TEST_F(EditorDrawing, BadRulerIndicesAreRefusedAndLogged)
{
    const Annotation r = ruler({0, 0}, {10, 0});
    model->setAnnotations({r});
    // One below the range, one just past the single annotation, and one far out. Standard error is
    // captured anew for each index, so every call must log its own message.
    for (qsizetype index : {qsizetype(-1), qsizetype(1), qsizetype(1000)}) {
        testing::internal::CaptureStderr();
        model->refreshMeasureLabel(index);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Morvex: no annotation at index"), std::string::npos) << index;
    }
    EXPECT_TRUE(model->annotations()[0].text.isEmpty());
}
