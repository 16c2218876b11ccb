/*
 * Drives the highlighter of the view model as a user would, by pressing, dragging, releasing and
 * erasing, and checks how strokes snap to recognised text. The fixture opens a 400 x 300 image
 * with fake recognition and a fake text layout; a test hands over its text with setOcrResult, or
 * lets a pending recognition finish after the stroke. Strokes go through begin and extend, while
 * merging needs a separate finalizeHighlighter call. Erasing starts with beginHighlightErase,
 * which sets the baseline that later updates cut from. The tests also count undo steps, since
 * snapping and merging must not add their own.
 */
#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"
#include "FakeLiveTextGeometry.h"
#include "FakeRecognition.h"

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

const QString kYellow = QStringLiteral("#FFDC2C");

// Drawn and hand-built highlights share one default colour, because merging depends on it. The
// helpers give boxes in annotation space, where y grows upwards and the second line of text has
// the smaller y.
class EditorHighlighter : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        model = open(capture({400, 300}));
    }

    std::unique_ptr<EditorViewModel> open(const CaptureResult& result)
    {
        // The geometry fake is shared with the fixture, so a test can read what the model asked of
        // it, and a model opened later in the same test uses the same one.
        auto m = std::make_unique<EditorViewModel>(result, Platform::Size(400, 300), QList<Annotation>{}, recognition.services(geometry));
        m->setTool(EditorTool::highlighter);
        m->setColorHex(kYellow);
        return m;
    }

    // A recognised line over the annotation-space box `r` of the 400 x 300 image.
    static OCR::OCRLine line(const QString& text, const Rect& r)
    {
        OCR::OCRLine l;
        l.text = text;
        l.confidence = 1;
        // Recognition boxes are fractions of the image: {40, 240, 320, 30} becomes {0.1, 0.8, 0.8,
        // 0.1}. The y axis is not flipped.
        l.boundingBox = {r.minX() / 400, r.minY() / 300, r.width() / 400, r.height() / 300};
        return l;
    }

    static OCR::OCRResult result(std::vector<OCR::OCRLine> lines)
    {
        OCR::OCRResult r;
        // Reads the lines before they are moved into the result below; the other way round the
        // full text would be empty.
        for (const OCR::OCRLine& l : lines)
            r.fullText += l.text + QLatin1Char('\n');
        r.lines = std::move(lines);
        return r;
    }

    // Two lines of one column: "Hello world" over (40, 240)-(360, 270), "Second line" below it.
    static OCR::OCRResult twoLines()
    {
        return result({line(QStringLiteral("Hello world"), {40, 240, 320, 30}), line(QStringLiteral("Second line"), {40, 180, 320, 30})});
    }

    // A stroke drawn with the tool: pressed at the first point, dragged through the others.
    QUuid stroke(const QList<Point>& points)
    {
        // Needs at least one point. The stroke is not finalized here, so it stays a separate
        // annotation until a test calls finalizeHighlighter with the returned id.
        const auto id = model->begin(points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            model->extend(points[i], false);
        model->lastCommittedID = id;
        return id.value_or(QUuid());
    }

    // Builds an already snapped highlight without asking for any text. The list must not be empty,
    // as the first and last rectangles also supply the two points.
    static Annotation highlight(const QList<Rect>& rects, const QString& colour = kYellow)
    {
        Annotation a = spanning(Kind::highlighter, rects.first().origin, rects.last().origin, 18);
        a.colorHex = colour;
        a.snappedRects = rects;
        return a;
    }

    // Refers into the model's current list, so call it again after a change instead of keeping the
    // reference.
    const Annotation& at(qsizetype i) const { return model->annotations()[i]; }

    // Declared before the model, so the model, which is built on services from this fake, is
    // destroyed first.
    FakeRecognition recognition;
    std::shared_ptr<FakeLiveTextGeometry> geometry = std::make_shared<FakeLiveTextGeometry>();
    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorHighlighter, WithoutRecognisedTextEverythingStaysAsDrawn)
{
    const QUuid id = stroke({{60, 255}, {200, 255}, {340, 255}});
    EXPECT_TRUE(at(0).snappedRects.isEmpty());
    EXPECT_FALSE(at(0).highlightOnDark);
    model->finalizeHighlighter(id);
    EXPECT_EQ(model->annotations().size(), 1);
    // Covers x 40 to 140 and y 240 to 270, right under the eraser stroke at y 255. It survives
    // only because the eraser, too, finds its way by text and there is none.
    const Annotation older = highlight({{40, 240, 100, 30}});
    model->setAnnotations(model->annotations() + QList<Annotation>{older});
    model->beginHighlightErase();
    model->updateHighlightErase({{60, 255}, {340, 255}});
    EXPECT_EQ(at(1).snappedRects, older.snappedRects);
}

TEST_F(EditorHighlighter, AStrokeCoversTheTextFromItsFirstToItsLastPoint)
{
    model->setOcrResult(twoLines());
    stroke({{60, 255}, {200, 250}, {120, 195}});
    // From "H" on the first line through the character under the end on the second.
    ASSERT_EQ(at(0).snappedRects.size(), 2);
    EXPECT_EQ(at(0).snappedRects[0], Rect(40, 240, 320, 30));
    // Eleven characters share 320 points, about 29.1 each. The stroke ends 80 points into the
    // line, in the third character, and that one is included whole.
    EXPECT_NEAR(at(0).snappedRects[1].width(), 3 * 320 / 11.0, 1e-9);
    // Only the ends were looked up, the end preferring the start's block.
    ASSERT_GE(geometry->positionsAskedAt.size(), 2);
    EXPECT_EQ(geometry->positionsAskedAt.last(), Point(120, 195));
    EXPECT_EQ(geometry->preferred.last(), (LiveTextGeometryInterface::Position{0, 0}));
    EXPECT_EQ(geometry->preferred[geometry->preferred.size() - 2], std::nullopt);
}

TEST_F(EditorHighlighter, AStrokeMostlyBesideTheTextStaysFreehand)
{
    model->setOcrResult(twoLines());
    // First and last on the text, the rest far below it: 3 of 9, then 2 of 9 on text.
    QList<Point> points{{60, 255}, {100, 255}};
    for (int i = 0; i < 6; ++i)
        points.append({100.0 + 10 * i, 60});
    points.append({300, 255});
    stroke(points);
    EXPECT_FALSE(at(0).snappedRects.isEmpty());

    // Both ends still lie on the text, so it is the share of points that keeps this stroke
    // freehand. The first stroke stays in the list, which puts this one at index 1.
    points[1] = {100, 60};
    stroke(points);
    EXPECT_TRUE(at(1).snappedRects.isEmpty());
}

TEST_F(EditorHighlighter, RedactedTextIsNoTextToSnapTo)
{
    model->setOcrResult(twoLines());
    // A blur over the first line: a stroke along it stays as drawn, one on the second snaps.
    model->setAnnotations({spanning(Kind::blur, {30, 230}, {370, 280})});
    // The blur covers y 230 to 280 and leaves the second line, y 180 to 210, alone. It was added
    // after the text was set, so redaction is judged when the stroke is drawn. It also takes index
    // 0, and the strokes follow at 1 and 2.
    stroke({{60, 255}, {200, 255}, {340, 255}});
    EXPECT_TRUE(at(1).snappedRects.isEmpty());
    stroke({{60, 195}, {200, 195}, {340, 195}});
    EXPECT_EQ(at(2).snappedRects, (QList<Rect>{{40, 180, 320, 30}}));
}

TEST_F(EditorHighlighter, QRCodesAndTiltedLinesAreNeverHighlighted)
{
    OCR::OCRLine tilted = line(QStringLiteral("Tilted"), {40, 180, 320, 30});
    // The second corner lies 0.05 higher than the first, a rise of 15 points over a width of 320.
    tilted.quad = OCR::OCRQuad{{0.1, 0.6}, {0.9, 0.65}, {0.1, 0.7}};
    OCR::OCRLine qr = line(QStringLiteral("https://example.com"), {40, 120, 320, 30});
    qr.isQRCode = true;
    model->setOcrResult(result({line(QStringLiteral("Hello world"), {40, 240, 320, 30}), tilted, qr}));
    stroke({{60, 255}, {200, 135}});
    EXPECT_EQ(geometry->lastIndices, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(at(0).snappedRects, (QList<Rect>{{40, 240, 320, 30}}));
}

TEST_F(EditorHighlighter, ReleasedStrokesMergeIntoTheFirstTouchingHighlightOfTheirColour)
{
    struct Case {
        const char* name;
        double gap;
        QString colour;
        bool merges;
    } cases[] = {
        {"1 point apart", 1, kYellow, true},
        {"2 points apart: they only touch once grown", 2, kYellow, false},
        {"3 points apart", 3, kYellow, false},
        {"overlapping, letter case aside", -10, QStringLiteral("#ffdc2c"), true},
        {"overlapping, another colour", -10, QStringLiteral("#FF3B30"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Annotation older = highlight({{0, 0, 50, 10}});
        // The older highlight ends at x 50, so the gap is the free space between the two and a
        // negative one makes them overlap.
        const Annotation fresh = highlight({{50 + c.gap, 0, 40, 10}}, c.colour);
        model->setAnnotations({older, fresh});
        model->lastCommittedID = fresh.id;
        model->finalizeHighlighter(fresh.id);
        EXPECT_EQ(model->annotations().size(), c.merges ? 1 : 2);
        // The older highlight keeps its identity and its place whether or not the new one is
        // merged into it.
        EXPECT_EQ(at(0).id, older.id);
        if (c.merges) {
            EXPECT_EQ(at(0).snappedRects, (QList<Rect>{{0, 0, 50, 10}, {50 + c.gap, 0, 40, 10}}));
            // The new annotation no longer exists after a merge, so its id must not stay behind as
            // the last committed one.
            EXPECT_EQ(model->lastCommittedID, std::nullopt);
        }
    }
}

TEST_F(EditorHighlighter, ANewHighlightJoinsTwoOlderOnesIntoTheFirst)
{
    Annotation first = highlight({{0, 0, 50, 10}});
    // Overlaps the first highlight but is of another kind, so it must survive the merge and keep
    // its place in the list.
    const Annotation other = spanning(Kind::arrow, {0, 0}, {5, 5});
    Annotation second = highlight({{100, 0, 50, 10}});
    second.highlightOnDark = true;
    model->setAnnotations({first, other, second});
    model->pushUndo(); // the press of the new stroke
    // Reaches from x 45 to 105 and so touches both older highlights, which end at 50 and start at
    // 100; they are joined only through it.
    Annotation fresh = highlight({{45, 0, 60, 10}, {0, 0, 50, 10}});
    model->setAnnotations(model->annotations() + QList<Annotation>{fresh});
    model->setSelectedIDs({fresh.id});
    model->finalizeHighlighter(fresh.id);

    ASSERT_EQ(model->annotations().size(), 2);
    EXPECT_EQ(at(0).id, first.id);
    EXPECT_EQ(at(1).id, other.id);
    // The repeated rectangle is kept once; the points of all three, in list order.
    EXPECT_EQ(at(0).snappedRects, (QList<Rect>{{0, 0, 50, 10}, {100, 0, 50, 10}, {45, 0, 60, 10}}));
    EXPECT_EQ(at(0).points, first.points + second.points + fresh.points);
    // Only the second highlight was marked as on dark; one marked part is enough for the merged
    // whole.
    EXPECT_TRUE(at(0).highlightOnDark);
    EXPECT_TRUE(model->selectedIDs().isEmpty());

    // Goes straight back to the state before the press. Had merging pushed its own step, this undo
    // would bring back four annotations.
    model->undo();
    ASSERT_EQ(model->annotations().size(), 3);
    EXPECT_EQ(at(0).snappedRects, first.snappedRects);
    EXPECT_EQ(at(2).snappedRects, second.snappedRects);
}

TEST_F(EditorHighlighter, TheBackgroundDecidesTheBlend)
{
    // Four columns of 100 pixels: black, white, grey 110 and grey 109.
    CaptureResult shot = capture({400, 300});
    // The columns run the full height of the image, so it makes no difference that image rows
    // count downwards while annotations count upwards.
    const QRgb greys[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(110, 110, 110), qRgb(109, 109, 109)};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            shot.image.setPixel(x, y, greys[x / 100]);
    model = open(shot);

    std::vector<OCR::OCRLine> lines;
    for (int k = 0; k < 4; ++k) {
        model->setAnnotations(model->annotations() + QList<Annotation>{spanning(Kind::highlighter, {100.0 * k + 20, 115}, {100.0 * k + 80, 115})});
        // The text stays 10 points inside its column, so no neighbouring grey lies under the
        // highlight when its background is judged.
        lines.push_back(line(QStringLiteral("Text"), {100.0 * k + 10, 100, 80, 30}));
    }
    const bool dark[] = {true, false, false, true}; // exactly 110 is light
    model->setOcrResult(result(lines));
    // Converts freehand strokes that are already in the list, without a drag. As the last check
    // shows, this leaves nothing to undo.
    model->resnapFreehandHighlights();
    for (int k = 0; k < 4; ++k) {
        ASSERT_FALSE(at(k).snappedRects.isEmpty()) << k;
        EXPECT_EQ(at(k).highlightOnDark, dark[k]) << k;
    }
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorHighlighter, TheBlendIsDecidedWhenAStrokeFirstSnaps)
{
    // Black on the left half, white on the right; one line of text across both.
    CaptureResult shot = capture({400, 300});
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            shot.image.setPixel(x, y, x < 200 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    model = open(shot);
    model->setOcrResult(result({line(QStringLiteral("Hello world"), {40, 240, 320, 30})}));
    const auto id = model->begin({50, 255});
    // Covers three characters, x 40 to about 127, all of it on the black half.
    model->extend({120, 255}, false);
    ASSERT_FALSE(at(0).snappedRects.isEmpty());
    EXPECT_TRUE(at(0).highlightOnDark);
    model->extend({350, 255}, false); // now mostly over white: decided already
    EXPECT_GT(at(0).snappedRects.first().maxX(), 300);
    EXPECT_TRUE(at(0).highlightOnDark);
    EXPECT_TRUE(id);
}

TEST_F(EditorHighlighter, StrokesDrawnBeforeTheTextWasKnownSnapWhenItArrives)
{
    // Starts a recognition that stays pending until finish is called below, so the stroke is drawn
    // while no text is known.
    model->chooseTool(EditorTool::highlighter);
    ASSERT_EQ(recognition.running(), 1);
    const Annotation kept = highlight({{40, 180, 30, 30}});
    model->setAnnotations({kept});
    stroke({{60, 255}, {340, 255}});
    ASSERT_TRUE(at(1).snappedRects.isEmpty());
    EXPECT_EQ(recognition.running(), 1); // the running one serves this stroke too

    recognition.finish(twoLines());
    EXPECT_EQ(at(1).snappedRects, (QList<Rect>{{40, 240, 320, 30}}));
    // A highlight that is already snapped is left alone when text arrives, even where it covers
    // only part of a line.
    EXPECT_EQ(at(0).snappedRects, kept.snappedRects);
    // The snap made no undo step: one undo takes the whole stroke away.
    model->undo();
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(at(0).id, kept.id);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorHighlighter, TheEraserCutsHighlightsBackAlongTheText)
{
    model->setOcrResult(twoLines());
    const Annotation whole = highlight({{40, 240, 320, 30}});
    const Annotation freehand = spanning(Kind::highlighter, {60, 255}, {340, 255}, 18);
    model->setAnnotations({whole, freehand});

    model->beginHighlightErase();
    model->updateHighlightErase({{60, 255}, {340, 255}}); // all of it
    ASSERT_EQ(model->annotations().size(), 1);
    // A highlight with no rectangles left is removed from the list. The freehand stroke follows
    // the same path as the eraser but has no snapped rectangles to cut, so it stays.
    EXPECT_EQ(at(0).id, freehand.id);

    // The highlight was gone after the previous update and is back here, because an update cuts
    // from the state at the start of the erase and not from the last result. Moving the eraser
    // back therefore restores text.
    model->updateHighlightErase({{150, 255}, {250, 255}}); // from the baseline again: the middle only
    ASSERT_EQ(model->annotations().size(), 2);
    ASSERT_EQ(at(0).snappedRects.size(), 2);
    for (const Rect& piece : at(0).snappedRects) {
        EXPECT_EQ(piece.minY(), 240);
        EXPECT_EQ(piece.height(), 30);
    }
    EXPECT_EQ(at(0).snappedRects[0].minX(), 40);
    EXPECT_EQ(at(0).snappedRects[1].maxX(), 360);
    EXPECT_EQ(at(1).points, freehand.points);
    model->eraseBaseline.reset();

    // Two updates were made, yet one undo restores everything: the step belongs to the start of
    // the erase.
    model->undo();
    EXPECT_EQ(at(0).snappedRects, whole.snappedRects);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorHighlighter, AnEraserStrokeThatRemovesNothingIsStillOneStep)
{
    model->setOcrResult(twoLines());
    const Annotation whole = highlight({{40, 240, 320, 30}});
    model->setAnnotations({whole});
    model->beginHighlightErase();
    model->updateHighlightErase({{60, 20}, {340, 20}}); // not over text
    EXPECT_EQ(at(0).snappedRects, whole.snappedRects);
    EXPECT_TRUE(model->canUndo());
    model->undo();
    EXPECT_EQ(at(0).snappedRects, whole.snappedRects);
    model->eraseBaseline.reset(); // the stroke has ended
    // The same stroke removed the whole highlight in the test above. Without a baseline it does
    // nothing.
    model->updateHighlightErase({{60, 255}, {340, 255}});
    EXPECT_EQ(model->annotations().size(), 1);
}

TEST_F(EditorHighlighter, TheTextIsLaidOutOncePerResultAndSize)
{
    model->setOcrResult(twoLines());
    model->snappedHighlightRects({{60, 255}, {340, 255}});
    model->snappedHighlightRects({{60, 195}, {340, 195}});
    // Both strokes use the same text at the same image size, so the second reuses the first
    // layout.
    EXPECT_EQ(geometry->layouts, 1);
    model->setOcrResult(result({line(QStringLiteral("Other text"), {40, 240, 320, 30})}));
    model->snappedHighlightRects({{60, 255}, {340, 255}});
    EXPECT_EQ(geometry->layouts, 2);
    model->rotateClockwise(); // another size; the old text is gone with the old image
    // The helper still divides by 400 x 300, so on the turned image the box lies elsewhere; only
    // the number of layouts matters here.
    model->setOcrResult(result({line(QStringLiteral("Other text"), {40, 240, 320, 30})}));
    model->snappedHighlightRects({{60, 255}, {340, 255}});
    EXPECT_EQ(geometry->layouts, 3);
}
