/*
 * Sends synthetic mouse and hover events to the overlay view and checks the results it reports,
 * the layers it shows and the pixels it paints. The fixture hosts the view in a shown panel, sets
 * its callbacks and then calls prepareForSession, which tests call again to change mode or hint
 * permission. Three coordinate systems meet here: widget positions with y down from the view's
 * top, layer frames with y up from its bottom, and global points with y up. Frames of pickable
 * windows are global too, but measured from the top left.
 */
#include "Capture/Selection/SelectionOverlayView.h"

#include "Capture/Selection/SelectionOverlayWindow.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using Platform::Point;
using Platform::Rect;
using Mode = SelectionOverlayView::Mode;

namespace {

// The view's display: 400 × 300 points at (100, 50), beside a primary display 900 points high.
const SelectionOverlayView::Geometry kGeometry{Point(100, 50), 1, 900};
// A known opaque grey for the still, so a pixel that differs from it was painted over by a layer.
const QColor kBase(0x20, 0x20, 0x20);

// Plays the part of the session's owner: it counts or stores what the view reports and feeds
// selections back. Google Test builds a new fixture for each test, so the counters and results
// start empty.
class SelectionOverlayViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The display covers x 100 to 500 and y 50 to 350, so this point is inside. It is placed
        // before prepareForSession, because the hint tests expect that call to settle whether the
        // pointer is inside.
        server().setPointer(std::nullopt, Point(300, 200)); // on this display
        panel = std::make_unique<SelectionOverlayWindow>();
        panel->resize(400, 300);
        view = new SelectionOverlayView(Platform::Size(400, 300), Mode::area, kGeometry, false);
        panel->setContentView(view);
        panel->show();
        // What the session controller does with the reports.
        view->onSelectionChanged = [this](const std::optional<Rect>& rect) {
            // Storing the rectangle and rendering within the report means that, once an event
            // helper returns, both globalSelectionRect and the layers can be checked.
            ++selectionReports;
            view->globalSelectionRect = rect;
            view->render();
        };
        view->onComplete = [this](const SelectionResult& result) { results.append(result); };
        view->onCursorStomp = [this] { ++stomps; };
        view->onPointerMoved = [this] { ++pointerMoves; };
        // Runs with the callbacks already installed, yet must not report a selection or a stomp
        // itself: later tests expect exact counts after a single press.
        view->prepareForSession(Mode::area, kGeometry, false);
    }
    // The fake server comes from the shared services, not from the fixture, so SetUp places the
    // pointer for each test instead of relying on where an earlier one put it.
    static Platform::Fake::FakeWindowServer& server()
    {
        return Platform::services().get<Platform::Fake::FakeWindowServer>();
    }
    void press(QPoint p) { QTest::mousePress(view, Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(view, p); }
    void release(QPoint p) { QTest::mouseRelease(view, Qt::LeftButton, {}, p); }
    // Without a target no move is sent at all and the release lands on the press point. That
    // differs from passing a target equal to the start, which does send a move.
    void dragAndRelease(QPoint from, std::optional<QPoint> to)
    {
        press(from);
        if (to)
            moveTo(*to);
        release(to.value_or(from));
    }
    // Installs a plain still as the backdrop, replacing any earlier one, and then grabs the view.
    // Converting to RGB32 drops alpha, so colours compare directly.
    QImage snapshot()
    {
        QImage still(400, 300, QImage::Format_RGB32);
        still.fill(kBase);
        view->setFrozenImage(still);
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<SelectionOverlayWindow> panel;
    SelectionOverlayView* view = nullptr; // owned by the panel
    QList<SelectionResult> results;
    int selectionReports = 0;
    int stomps = 0;
    int pointerMoves = 0;
};

} // namespace

TEST_F(SelectionOverlayViewTest, ReleaseEndsTheSessionByTheSizeOfTheDrag)
{
    struct Case {
        const char* name;
        // For the 4 by 4 case, the lower corner at widget y 24 is 300 − 24 = 276 in the view and
        // 276 + 50 = 326 globally; x is 10 + 100 = 110. The cases with a side of 3 show that both
        // sides must reach the minimum, however long the other is.
        QPoint from;
        std::optional<QPoint> to;
        SelectionResult expected;
    };
    // Widget positions run y down; results are global points from the display at (100, 50).
    const Case cases[] = {
        {"a click without a drag", {10, 20}, std::nullopt, SelectionResult::cancelled()},
        {"a drag back to the start", {10, 20}, QPoint(10, 20), SelectionResult::cancelled()},
        {"3 by 50 points", {10, 20}, QPoint(13, 70), SelectionResult::cancelled()},
        {"50 by 3 points", {10, 20}, QPoint(60, 23), SelectionResult::cancelled()},
        {"4 by 4 points", {10, 20}, QPoint(14, 24), SelectionResult::area(Rect(110, 326, 4, 4))},
        {"up and to the left", {110, 70}, QPoint(10, 20), SelectionResult::area(Rect(110, 280, 100, 50))},
    };
    for (const Case& c : cases) {
        results.clear();
        dragAndRelease(c.from, c.to);
        ASSERT_EQ(results.size(), 1) << c.name;
        // The last case starts at the bottom right, so the rectangle must be normalised: its
        // origin is the lower left corner and its size stays positive whichever way the drag went.
        EXPECT_EQ(results[0], c.expected) << c.name;
        EXPECT_FALSE(view->dragStartGlobal) << c.name;
    }
}

TEST_F(SelectionOverlayViewTest, PressClearsTheSelectionAndAReleaseWithoutAPressIsIgnored)
{
    press(QPoint(10, 20));
    EXPECT_EQ(selectionReports, 1);
    EXPECT_FALSE(view->globalSelectionRect);
    EXPECT_EQ(stomps, 1);
    // The drag start is kept in global points: x 10 + 100, y (300 − 20) + 50.
    EXPECT_EQ(view->dragStartGlobal, Point(110, 330));
    release(QPoint(10, 20));
    ASSERT_EQ(results.size(), 1);

    // A second release, with no press before it, reports nothing.
    QMouseEvent stray(QEvent::MouseButtonRelease, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    // Direct delivery is synchronous, so the count can be checked at once. It must still be 1,
    // because the first release already ended the drag.
    QCoreApplication::sendEvent(view, &stray);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(SelectionOverlayViewTest, IgnoresPressesWhileThePanelIsHidden)
{
    // Events sent straight to the widget can reach it although its panel is hidden, so the view
    // itself has to refuse the press. The move and release that follow then have no drag to act
    // on.
    panel->hide();
    dragAndRelease(QPoint(10, 20), QPoint(110, 70));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(stomps, 0);
    EXPECT_EQ(selectionReports, 0);
}

TEST_F(SelectionOverlayViewTest, MarqueeAndHandlesFrameTheSelectionFromOnePointOn)
{
    press(QPoint(10, 20));
    moveTo(QPoint(10, 20));
    EXPECT_FALSE(view->layers().marquee.visible) << "no marquee under 1 × 1 point";
    // One point each way is enough to show the marquee, though a release here would still cancel,
    // as the minimum for a result is larger.
    moveTo(QPoint(11, 21));
    EXPECT_TRUE(view->layers().marquee.visible);
    moveTo(QPoint(110, 70));

    // The selection in view points (y up): x 10 to 110, y 230 to 280.
    const auto& layers = view->layers();
    EXPECT_EQ(*view->globalSelectionRect, Rect(110, 280, 100, 50));
    // The outer frame lies 1 point outside the selection on each side, and the marquee 0.75: 10 −
    // 0.75 = 9.25 and 100 + 1.5 = 101.5.
    EXPECT_EQ(layers.marqueeOuter.frame, Rect(9, 229, 102, 52));
    EXPECT_EQ(layers.marquee.frame, Rect(9.25, 229.25, 101.5, 51.5));
    // Handle order is the bottom row from left to right, the two side middles, then the top row.
    // Each frame is 6 points square around its centre.
    const Point centres[8] = {{10, 230}, {60, 230}, {110, 230}, {10, 255}, {110, 255}, {10, 280}, {60, 280}, {110, 280}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(layers.handles[i].visible) << i;
        EXPECT_EQ(layers.handles[i].frame, Rect(centres[i].x - 3, centres[i].y - 3, 6, 6)) << i;
    }

    // Drawn: a faint light fill inside, white handles with an accent rim, the still outside.
    const QImage image = snapshot();
    EXPECT_EQ(image.pixelColor(300, 200), kBase);
    // This is the middle of the selection, clear of the outline and handles. The red bounds, above
    // 52 and below 90, accept a light fill over the grey without fixing its exact opacity.
    const QColor inside = image.pixelColor(60, 45);
    EXPECT_GT(inside.red(), kBase.red() + 20);
    EXPECT_LT(inside.red(), 90);
    // The bottom left handle is centred at view y 230, which is widget y 70, and covers x 7 to 13.
    // Column 10 is therefore its middle, and column 7 its outermost column, where the rim is.
    EXPECT_EQ(image.pixelColor(10, 70 - 1), QColor(Qt::white)) << "bottom-left handle";
    EXPECT_EQ(image.pixelColor(7, 69), QColor(0x2F, 0x6B, 0xFF)) << "its rim";
}

TEST_F(SelectionOverlayViewTest, HeldSpaceMovesTheSelectionThenDraggingResizesFromTheMovedAnchor)
{
    press(QPoint(10, 20));
    moveTo(QPoint(110, 70));
    ASSERT_EQ(*view->globalSelectionRect, Rect(110, 280, 100, 50));

    // The flag is set directly, with no key event. While it is true, pointer movement shifts the
    // selection: 50 right and 20 down turns (110, 280) into (160, 260).
    view->movingSelection = true;
    moveTo(QPoint(160, 90));
    EXPECT_EQ(*view->globalSelectionRect, Rect(160, 260, 100, 50)) << "same size, moved with the pointer";

    view->movingSelection = false;
    // The move carried the anchor from (110, 330) to (160, 310). With the pointer now at global
    // (300, 260), the rectangle is 140 wide and 50 high; a stale anchor would give 190 by 70.
    moveTo(QPoint(200, 90));
    EXPECT_EQ(*view->globalSelectionRect, Rect(160, 260, 140, 50)) << "anchor stays where it was moved";
    release(QPoint(200, 90));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], SelectionResult::area(Rect(160, 260, 140, 50)));
}

TEST_F(SelectionOverlayViewTest, WindowModeOutlinesTheHoveredWindowAndClickPicksIt)
{
    view->prepareForSession(Mode::window, kGeometry, false);
    // Top-left global (150, 600): in the view, x 50 and y (900 − 680) − 50 = 170.
    const PickableWindow target{42, Rect(150, 600, 100, 80)};
    view->updateHoveredWindow(target, true);
    EXPECT_EQ(view->hoveredRectInView(), Rect(50, 170, 100, 80));
    EXPECT_TRUE(view->layers().marquee.visible);
    EXPECT_EQ(view->layers().marquee.frame, Rect(49.25, 169.25, 101.5, 81.5));
    for (const auto& handle : view->layers().handles)
        EXPECT_FALSE(handle.visible);

    const QImage image = snapshot();
    // View y 210 is halfway up the outlined window, from 170 to 250, so the sample shows the fill
    // and not the border.
    const QColor inside = image.pixelColor(100, 300 - 210);
    EXPECT_GT(inside.blue(), inside.red() + 10) << "accent tint";

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 90));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], SelectionResult::window(target));
    EXPECT_EQ(stomps, 1);
    EXPECT_EQ(selectionReports, 0) << "no area reports in window mode";

    // The next click lands on the same point as before but cancels, so the result follows the last
    // hovered window handed to the view, not the click position.
    view->updateHoveredWindow(std::nullopt, true);
    EXPECT_FALSE(view->layers().marquee.visible);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 90));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1], SelectionResult::cancelled());
}

TEST_F(SelectionOverlayViewTest, AWindowIsOutlinedOnlyOnTheDisplaysItsFrameCrosses)
{
    view->prepareForSession(Mode::window, kGeometry, false);
    struct Case {
        const char* name;
        Rect frame; // top-left global
        bool outlined;
    };
    // From the top left, the display spans x 100 to 500 and y 550 to 850. The third frame ends
    // exactly at x 100, and touching the edge does not count as crossing it. The last frame ends
    // at y 599, 49 points past the top edge, so it does.
    const Case cases[] = {
        {"inside", {150, 600, 100, 80}, true},
        {"over the left edge", {50, 600, 100, 80}, true},
        {"wholly on the display to the left", {0, 600, 100, 80}, false},
        {"above the display", {150, 400, 100, 100}, false},
        {"just below the top edge", {150, 499, 100, 100}, true},
    };
    // Each case gets its own id, so no update repeats the window before it.
    Platform::WindowId id = 1;
    for (const Case& c : cases) {
        view->updateHoveredWindow(PickableWindow{id++, c.frame}, true);
        EXPECT_EQ(view->layers().marquee.visible, c.outlined) << c.name;
    }
    // Area mode ignores hovering.
    view->prepareForSession(Mode::area, kGeometry, false);
    view->updateHoveredWindow(PickableWindow{99, Rect(150, 600, 100, 80)}, true);
    EXPECT_FALSE(view->hoveredWindow());
}

TEST_F(SelectionOverlayViewTest, WindowModeReportsPointerMovesWhileDraggingToo)
{
    view->prepareForSession(Mode::window, kGeometry, false);
    QTest::mouseMove(view, QPoint(50, 50));
    const int beforeDrag = pointerMoves;
    // Only a lower bound is checked, because one simulated move may lead to more than one report.
    // The drag is then compared with this count.
    EXPECT_GE(beforeDrag, 1);
    press(QPoint(50, 50));
    moveTo(QPoint(80, 60));
    EXPECT_GT(pointerMoves, beforeDrag);
    EXPECT_TRUE(view->pressedInWindowMode());
}

TEST_F(SelectionOverlayViewTest, HintTextsAreExact)
{
    // Fixes the wording, the double spaces and the middle dots; fromUtf8 decodes the dots from the
    // literal's bytes.
    EXPECT_EQ(SelectionOverlayView::hintText(Mode::area),
              QString::fromUtf8("Drag to select an area  \u00B7  Space for a window  \u00B7  Esc to cancel"));
    EXPECT_EQ(SelectionOverlayView::hintText(Mode::window),
              QString::fromUtf8("Click a window to capture it  \u00B7  Space to drag instead  \u00B7  Esc to cancel"));
}

TEST_F(SelectionOverlayViewTest, HintShowsOnlyWithThePointerAndNoMarquee)
{
    // A hint text stays until it is cleared, so tests that look at the hint clear it before
    // preparing a session.
    view->clearHintText();
    view->prepareForSession(Mode::area, kGeometry, true);
    ASSERT_TRUE(view->pointerInside);
    // This reference is read again after later events, so it relies on layers() exposing the
    // view's live state and not a copy.
    const auto& layers = view->layers();
    ASSERT_TRUE(layers.hintBack.visible);
    EXPECT_EQ(layers.hintText, SelectionOverlayView::hintText(Mode::area));
    // Centred, 40 points above the bottom edge.
    const Rect back = layers.hintBack.frame;
    EXPECT_EQ(back.minY(), 40);
    EXPECT_DOUBLE_EQ(back.midX(), 200);
    EXPECT_GT(back.width(), 200);
    const QImage drawn = snapshot();
    // Row 259 from the top is the lowest row of the pill, whose bottom edge is 40 points above the
    // view's.
    EXPECT_NE(drawn.pixelColor(int(back.midX()), 300 - 41), kBase) << "pill drawn";

    // A marquee hides it; clearing the selection brings it back.
    press(QPoint(10, 20));
    moveTo(QPoint(110, 70));
    EXPECT_FALSE(layers.hintBack.visible);
    release(QPoint(110, 70));
    // The selection is changed behind the view's back here, so render has to be called by hand, as
    // the fixture's report handler does.
    view->globalSelectionRect.reset();
    view->render();
    EXPECT_TRUE(layers.hintBack.visible);

    // The pointer leaving the display hides it, coming back shows it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(layers.hintBack.visible);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(layers.hintBack.visible);

    // A view that may not show it never does.
    view->clearHintText();
    view->prepareForSession(Mode::area, kGeometry, false);
    EXPECT_FALSE(layers.hintBack.visible);
}

TEST_F(SelectionOverlayViewTest, HintIsRebuiltForWindowModeAfterASwitch)
{
    view->clearHintText();
    view->prepareForSession(Mode::area, kGeometry, true);
    ASSERT_EQ(view->layers().hintText, SelectionOverlayView::hintText(Mode::area));
    const double areaWidth = view->layers().hintBack.frame.width();

    // Preparing for another mode does not replace an existing hint text. A caller that switches
    // modes must call clearHintText first, or the old mode's instructions stay on screen.
    view->prepareForSession(Mode::window, kGeometry, true);
    EXPECT_EQ(view->layers().hintText, SelectionOverlayView::hintText(Mode::area)) << "kept until cleared";
    view->clearHintText();
    view->prepareForSession(Mode::window, kGeometry, true);
    EXPECT_EQ(view->layers().hintText, SelectionOverlayView::hintText(Mode::window));
    // The pill is sized from its text, so a changed width shows that the frame was rebuilt along
    // with the string.
    EXPECT_NE(view->layers().hintBack.frame.width(), areaWidth);
    EXPECT_TRUE(view->layers().hintBack.visible);
}

TEST_F(SelectionOverlayViewTest, HintStaysHiddenWithThePointerOnAnotherDisplay)
{
    // x 1000 is beyond the display's right edge at 500. SetUp prepared a session with the pointer
    // inside, so prepareForSession must look at the position anew.
    server().setPointer(std::nullopt, Point(1000, 200));
    view->clearHintText();
    view->prepareForSession(Mode::area, kGeometry, true);
    EXPECT_FALSE(view->pointerInside);
    EXPECT_FALSE(view->layers().hintBack.visible);
}

TEST_F(SelectionOverlayViewTest, FrozenImageAtTwiceThePixelsFillsTheView)
{
    QImage still(800, 600, QImage::Format_RGB32);
    still.fill(Qt::red);
    // The left half stays red and the right half turns blue, which puts the seam at source x 400,
    // or x 200 in the view.
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            still.setPixel(x, y, qRgb(0, 0, 255));
    view->setFrozenImage(still);
    EXPECT_TRUE(view->layers().snapshotVisible);
    const QImage drawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(400, 300));
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(255, 0, 0));
    // Columns 198 and 201 leave out the two beside the seam, where smooth scaling could blend the
    // colours. The corner samples show that the still reaches the view's edges.
    EXPECT_EQ(drawn.pixel(198, 150), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(201, 150), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(399, 299), qRgb(0, 0, 255));

    view->prepareForSession(Mode::area, kGeometry, false);
    EXPECT_FALSE(view->layers().snapshotVisible) << "a new session starts without the old still";
}

TEST_F(SelectionOverlayViewTest, ClearedCallbacksAreSkipped)
{
    view->clearCallbacks();
    // A full drag passes through press, move and release, so the view must cope with a missing
    // callback at each stage.
    dragAndRelease(QPoint(10, 20), QPoint(110, 70));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(stomps, 0);
}

TEST_F(SelectionOverlayViewTest, ACompletionThatEndsTheSessionMayClearTheCallbacks)
{
    // The handler clears the callback that is running and then still uses its captured this. That
    // works only if the view keeps the callable alive until it returns, for example by calling a
    // copy.
    view->onComplete = [this](const SelectionResult& result) {
        view->clearCallbacks(); // as the controller's dismissal does
        results.append(result);
    };
    dragAndRelease(QPoint(10, 20), QPoint(110, 70));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].kind(), SelectionResult::Kind::area);
}
