/*
 * Runs whole selection sessions against a fake window server, key registry and desktop, and checks
 * what each one shows, reports and leaves behind. A session goes from begin() through showing its
 * panels and registering its keys to one result, reached by mouse, key or cancellation, which the
 * fixture gathers in its results list. Panels and keys arrive on later turns of the event loop, so
 * start() waits for both before a test sends input. Widget positions count down from the top and
 * global rects up from the bottom, so the expected rects are flipped by the display's height.
 */
#include "Capture/Selection/SelectionOverlayController.h"
#include "Capture/CaptureChrome.h"

#include "Capture/Selection/SelectionOverlayWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeActiveDesktop.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/KeyCodes.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Platform::DisplayInfo;
using Platform::Point;
using Platform::Rect;
using Platform::Fake::FakeGlobalKeys;
namespace Modifier = Platform::ChordModifier;

namespace {

constexpr std::uint32_t kEsc = 53, kReturn = 36, kKeypadEnter = 76, kSpace = 49;

DisplayInfo display(Platform::DisplayId id, const Rect& frame)
{
    DisplayInfo d;
    d.id = id;
    d.frame = frame;
    d.primary = frame.origin == Point(0, 0);
    return d;
}

class SelectionOverlayControllerTest : public testing::Test {
public:
    void SetUp() override
    {
        // With a display 600 points high at the origin, widget y becomes global y as 600 - y,
        // which the expected rects below rely on.
        server().addDisplay(display(1, Rect(0, 0, 800, 600)), Qt::darkGray);
        server().setPointer(std::nullopt, Point(400, 300));
    }

    static Platform::Fake::FakeWindowServer& server() { return Platform::services().get<Platform::Fake::FakeWindowServer>(); }
    static FakeGlobalKeys& keys() { return Platform::services().get<FakeGlobalKeys>(); }
    static Platform::Fake::FakeActiveDesktop& desktop()
    {
        return Platform::services().get<Platform::Fake::FakeActiveDesktop>();
    }
    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // Made on first use, so a test can change the scene or the defaults before the controller
    // exists. The same one then serves every session of the test, which is what lets the pool of
    // panels be checked across sessions.
    SelectionOverlayController& controller()
    {
        if (!m_controller)
            m_controller = std::make_unique<SelectionOverlayController>();
        return *m_controller;
    }

    // Counts only the registrations that carry the controller's signature, so a key held by
    // another owner does not disturb the waits.
    static int sessionKeyCount()
    {
        return int(std::ranges::count_if(keys().registrations(),
                                         [](const auto& r) { return r.owner == SelectionOverlayController::signature; }));
    }

    // Begins a session and waits until its panels show and its keys are registered.
    void start(SelectionMode mode)
    {
        controller().begin(mode, [this](const SelectionResult& result) { results.append(result); });
        // Nineteen is Esc with 16 modifier mixes plus Return, keypad Enter and Space. A test in
        // which one chord cannot be registered never reaches that number, so it has to call
        // begin() itself and wait for 18.
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            const QList<SelectionOverlayWindow*> windows = controller().activeWindows();
            return !windows.isEmpty() && std::ranges::all_of(windows, [](auto* w) { return w->isVisible(); })
                && sessionKeyCount() == 19;
        }));
    }

    // A session key as the keyboard gives it; the controller acts on a later turn.
    static bool key(std::uint32_t code, std::uint32_t modifiers = 0, bool pressed = true)
    {
        // The returned value tells whether the fake delivered the key, which the tests read as
        // whether it was registered. The events are processed before returning, so the effect of
        // the key can be checked right after the call.
        const bool delivered = pressed ? keys().press(code, modifiers) : keys().release(code, modifiers);
        QCoreApplication::processEvents();
        return delivered;
    }

    // Looks among the active views at each call, so a test that needs a view after its session has
    // ended must keep a pointer to it beforehand.
    SelectionOverlayView& view(int index = 0) { return *controller().activeViews().at(index); }
    void press(QPoint p, int index = 0) { QTest::mousePress(&view(index), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p, int index = 0) { QTest::mouseMove(&view(index), p); }
    void release(QPoint p, int index = 0) { QTest::mouseRelease(&view(index), Qt::LeftButton, {}, p); }

    QList<SelectionResult> results;

private:
    // Declared after results and therefore destroyed before it, so a callback made while the
    // controller goes away would still find the list alive.
    std::unique_ptr<SelectionOverlayController> m_controller;
};

} // namespace

TEST_F(SelectionOverlayControllerTest, ADraggedAreaEndsTheSessionOnceAndKeepsItsFrozenScreens)
{
    start(SelectionMode::area);
    // Esc with each of the sixteen modifier mixes, then Return, keypad Enter and Space.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registered;
    // Takes the registrations of all owners, not just the session's, so the 19 below also shows
    // that nothing else holds a key.
    for (const auto& r : keys().registrations())
        registered.emplace_back(r.keyCode, r.modifiers);
    ASSERT_EQ(registered.size(), 19u);
    // The masks count up through the four modifier bits 0x100, 0x200, 0x800 and 0x1000, one for
    // each bit of the index. Index 5 is binary 0101, so it takes the first and third: 0x100 +
    // 0x800 = 0x900. The loop checks the order of registration as well as the set.
    const std::uint32_t masks[] = {0,      0x100,  0x200,  0x300,  0x800,  0x900,  0xA00,  0xB00,
                                   0x1000, 0x1100, 0x1200, 0x1300, 0x1800, 0x1900, 0x1A00, 0x1B00};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(registered[size_t(i)], std::pair(kEsc, masks[i])) << i;
    EXPECT_EQ(registered[16], std::pair(kReturn, 0u));
    EXPECT_EQ(registered[17], std::pair(kKeypadEnter, 0u));
    EXPECT_EQ(registered[18], std::pair(kSpace, 0u));
    EXPECT_EQ(desktop().observerCount(), 1);

    // Kept so that the panel can be looked at after the session, and compared with the one the
    // next session shows.
    SelectionOverlayWindow* panel = controller().activeWindows().front();
    press({100, 100});
    moveTo({300, 250});
    // The drag runs from widget y 100 to 250, so the rect's bottom is at 600 - 250 = 350 and its
    // height is 150.
    EXPECT_EQ(controller().currentSelection(), Rect(100, 350, 200, 150));
    release({300, 250});

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::area(Rect(100, 350, 200, 150)));
    EXPECT_FALSE(controller().isLive());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller().currentSelection());
    EXPECT_EQ(sessionKeyCount(), 0);
    EXPECT_EQ(desktop().observerCount(), 0);
    EXPECT_FALSE(keys().press(kEsc, 0)) << "no session key outlives the session";
    // The frozen screens outlive a session that ended with an area, so that the area can still be
    // cropped from them. Taking them empties the controller's own list.
    const QList<SelectionCapture::FrozenScreen> frozen = controller().takeFrozenScreens();
    ASSERT_EQ(frozen.size(), 1);
    EXPECT_EQ(frozen.front().displayID, 1u);
    EXPECT_EQ(frozen.front().image.size(), QSize(800, 600));
    EXPECT_TRUE(controller().frozenScreens().isEmpty());

    // The next session reuses the same panel, with no marquee left over.
    start(SelectionMode::area);
    EXPECT_EQ(controller().activeWindows().front(), panel);
    EXPECT_EQ(controller().poolSize(), 1);
    EXPECT_FALSE(view().layers().marquee.visible);
    controller().cancel();
    EXPECT_EQ(results.size(), 2);
}

// A hidden window keeps its pixels: a whole display's worth between two sessions.
TEST_F(SelectionOverlayControllerTest, AnEndedSessionsPanelsKeepNeitherTheirWindowsNorTheirPixels)
{
    // A finished drag and a cancellation are separate ways out of a session, and both have to let
    // go of the window and its pixels.
    const std::function<void()> endings[] = {
        [this] {
            press({100, 100});
            moveTo({300, 250});
            release({300, 250});
        },
        [this] { controller().cancel(); },
    };
    for (const std::function<void()>& end : endings) {
        start(SelectionMode::area);
        SelectionOverlayWindow* panel = controller().activeWindows().front();
        // Waits for the backing store to exist first, as finding none after the end would
        // otherwise prove nothing.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return panel->backingStore() != nullptr; }));
        EXPECT_NE(panel->windowHandle(), nullptr);
        end();
        EXPECT_FALSE(controller().isLive());
        EXPECT_FALSE(panel->isVisible());
        // The panel object stays in the pool while its native window goes, so a window handle must
        // not be kept from one session to the next.
        EXPECT_EQ(panel->backingStore(), nullptr);
        EXPECT_EQ(panel->windowHandle(), nullptr);
    }
    // The next session shows the same panel again.
    start(SelectionMode::area);
    EXPECT_EQ(controller().poolSize(), 1);
    EXPECT_TRUE(controller().activeWindows().front()->isVisible());
    EXPECT_NE(controller().activeWindows().front()->windowHandle(), nullptr);
    controller().cancel();
    EXPECT_EQ(results.size(), 3);
}

TEST_F(SelectionOverlayControllerTest, ReturnCommitsOnlyAnAreaOfAtLeastFourByFourPoints)
{
    struct Case {
        const char* name;
        QPoint to; // dragged from widget (10, 10)
        std::uint32_t key;
        std::uint32_t modifiers;
        // No value means that the key has to leave the session running.
        std::optional<Rect> committed;
    };
    // Both sides have to reach 4 points, so 3 x 40 and 40 x 3 each fail on one side alone. The
    // drag from (10, 10) to (14, 14) gives a bottom edge at 600 - 14 = 586.
    const Case cases[] = {
        {"4 x 4 with Return", {14, 14}, kReturn, 0, Rect(10, 586, 4, 4)},
        {"4 x 4 with keypad Enter", {14, 14}, kKeypadEnter, 0, Rect(10, 586, 4, 4)},
        {"3 x 40", {13, 50}, kReturn, 0, std::nullopt},
        {"40 x 3", {50, 13}, kReturn, 0, std::nullopt},
        {"Return with command held", {60, 60}, kReturn, Modifier::command, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        start(SelectionMode::area);
        SelectionOverlayView* dragged = &view();
        press({10, 10});
        moveTo(c.to);
        key(c.key, c.modifiers);
        if (c.committed) {
            ASSERT_EQ(results.size(), 1);
            EXPECT_EQ(results.front(), SelectionResult::area(*c.committed));
            EXPECT_FALSE(controller().isLive());
            EXPECT_EQ(controller().takeFrozenScreens().size(), 1) << "an area keeps the frozen screens";
        } else {
            EXPECT_TRUE(results.isEmpty());
            EXPECT_TRUE(controller().isLive());
        }
        // Ends the cases that are still live and does nothing for those that the key has
        // committed.
        controller().cancel();
        // The button is still down, as the session ended in mid-drag. The release goes to the view
        // kept from before, since view() looks only among the active ones.
        QTest::mouseRelease(dragged, Qt::LeftButton, {}, c.to);
    }
}

TEST_F(SelectionOverlayControllerTest, ReturnInWindowModeDoesNothing)
{
    start(SelectionMode::window);
    // These keys are registered in window mode too, as start() has waited for all 19, so it is the
    // controller that has to ignore them.
    key(kReturn);
    key(kKeypadEnter);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(controller().isLive());
}

TEST_F(SelectionOverlayControllerTest, EscapeCancelsWithEveryMixOfModifiers)
{
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Each bit of the counter stands for one modifier, so 6, binary 0110, gives shift with
        // option.
        const std::uint32_t mask = ((i & 1) ? Modifier::command : 0) | ((i & 2) ? Modifier::shift : 0)
            | ((i & 4) ? Modifier::option : 0) | ((i & 8) ? Modifier::control : 0);
        SCOPED_TRACE(mask);
        results.clear();
        // Bit 0 is command, so the mixes that hold command run in window mode and the others in
        // area mode.
        start(i % 2 ? SelectionMode::window : SelectionMode::area);
        ASSERT_TRUE(key(kEsc, mask));
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.front(), SelectionResult::cancelled());
        EXPECT_FALSE(controller().isLive());
        EXPECT_TRUE(controller().frozenScreens().isEmpty());
    }
}

TEST_F(SelectionOverlayControllerTest, SpaceSwitchesTheModeOncePerPress)
{
    QList<SelectionMode> changes;
    controller().setOnModeChanged([&](SelectionMode mode) { changes.append(mode); });
    start(SelectionMode::area);
    ASSERT_EQ(controller().frozenScreens().size(), 1);

    key(kSpace);
    EXPECT_EQ(controller().mode(), SelectionMode::window);
    EXPECT_EQ(view().mode(), SelectionMode::window);
    EXPECT_TRUE(controller().frozenScreens().isEmpty()) << "window mode has no frozen screens";
    key(kSpace); // held: no second switch
    EXPECT_EQ(changes, QList{SelectionMode::window});
    // The release is what lets the next press count as a new one and not as the key still being
    // held.
    key(kSpace, 0, false);
    EXPECT_FALSE(controller().spaceIsDown());
    key(kSpace);
    EXPECT_EQ(changes, (QList{SelectionMode::window, SelectionMode::area}));
    EXPECT_EQ(view().mode(), SelectionMode::area);
    EXPECT_EQ(controller().frozenScreens().size(), 1) << "back in area mode the stills are the frozen screens again";
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(SelectionOverlayControllerTest, WindowModePicksTheWindowUnderThePointer)
{
    Platform::WindowInfo w;
    w.id = 77;
    w.bounds = Rect(100, 200, 300, 200); // global y up: top-left y = 600 - 400 = 200
    w.onScreen = true;
    server().addWindow(w, Qt::red);
    // Set before the session begins, so the window under the pointer has to be found without any
    // mouse move.
    server().setPointer(std::nullopt, Point(250, 300));

    start(SelectionMode::window);
    ASSERT_EQ(controller().windowCandidates().size(), 1);
    const PickableWindow expected{77, Rect(100, 200, 300, 200)};
    EXPECT_EQ(controller().hoveredWindow(), expected);
    EXPECT_TRUE(view().layers().marquee.visible);

    // On a display 600 high, global (250, 300) is widget (250, 300) as well, while the global
    // (700, 50) used further down becomes widget (700, 550).
    press({250, 300});
    release({250, 300});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::window(expected));
    EXPECT_TRUE(controller().takeFrozenScreens().isEmpty());

    // Over no window a click cancels.
    server().setPointer(std::nullopt, Point(700, 50));
    start(SelectionMode::window);
    EXPECT_FALSE(controller().hoveredWindow());
    press({700, 550});
    release({700, 550});
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.back(), SelectionResult::cancelled());
}

// Whoever waits on the selection hears each change of it while the drag goes on, not a pointer
// move that leaves it as it is.
TEST_F(SelectionOverlayControllerTest, EachChangeOfTheSelectionIsToldWhileTheDragGoesOn)
{
    QList<std::optional<Rect>> heard;
    controller().setOnSelectionChanged([&] { heard << controller().currentSelection(); });
    start(SelectionMode::area);
    press({100, 100});
    moveTo({200, 200});
    moveTo({200, 200});
    moveTo({250, 220});
    // Three moves give two entries, since the repeated (200, 200) changes nothing. The last move
    // ends at widget y 220, so the bottom is 600 - 220 = 380 and the height 120.
    const QList<std::optional<Rect>> expected{Rect(100, 400, 100, 100), Rect(100, 380, 150, 120)};
    EXPECT_EQ(heard, expected);
    release({250, 220});
    // The callback refers to a list local to this test, while the controller lives on until the
    // fixture is destroyed, so it has to be removed here.
    controller().setOnSelectionChanged(nullptr);
}

TEST_F(SelectionOverlayControllerTest, SpaceHeldDuringADragMovesTheSelection)
{
    start(SelectionMode::area);
    press({100, 100});
    moveTo({200, 200});
    ASSERT_EQ(controller().currentSelection(), Rect(100, 400, 100, 100));

    key(kSpace);
    EXPECT_EQ(controller().mode(), SelectionMode::area) << "a drag in progress is not switched away";
    EXPECT_TRUE(view().movingSelection);
    // The pointer goes 50 right and 20 up, and the selection follows with its size kept: x from
    // 100 to 150, and y from 400 to 420, because up raises global y.
    moveTo({250, 180});
    EXPECT_EQ(controller().currentSelection(), Rect(150, 420, 100, 100));

    key(kSpace, 0, false);
    EXPECT_FALSE(view().movingSelection);
    // The drag's starting corner has moved along, from widget (100, 100) to (150, 80). Resizing to
    // (300, 300) therefore spans global y from 300 to 520, a height of 220.
    moveTo({300, 300});
    EXPECT_EQ(controller().currentSelection(), Rect(150, 300, 150, 220)) << "after the release the drag resizes again";
    release({300, 300});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::area(Rect(150, 300, 150, 220)));
}

TEST_F(SelectionOverlayControllerTest, ASecondBeginEndsTheLiveSessionWithACancellation)
{
    int firstCalls = 0;
    // This session is not waited for, so the next one begins while its panels and keys may still
    // be due. Whatever arrives late from it must not add to the second session.
    controller().begin(SelectionMode::area, [&](const SelectionResult& r) {
        ++firstCalls;
        EXPECT_EQ(r, SelectionResult::cancelled());
    });
    start(SelectionMode::window);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_TRUE(controller().isLive());
    EXPECT_EQ(controller().mode(), SelectionMode::window);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(sessionKeyCount(), 19) << "the keys of the second session only";

    key(kEsc);
    EXPECT_EQ(firstCalls, 1);
    ASSERT_EQ(results.size(), 1);
    controller().cancel(); // nothing live: nothing happens
    EXPECT_EQ(results.size(), 1);
}

TEST_F(SelectionOverlayControllerTest, WithoutADisplayTheSessionIsCancelledAtOnce)
{
    server().clearScene();
    // With nothing to cover, the callback runs before begin() returns, so a caller must have its
    // state ready before it makes the call.
    controller().begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::cancelled());
    QCoreApplication::processEvents(); // the later turn on which a live session takes its keys
    EXPECT_EQ(sessionKeyCount(), 0);
    EXPECT_EQ(controller().poolSize(), 0);
}

TEST_F(SelectionOverlayControllerTest, TheHintShowsInTheFirstFourSessionsOnThePointersDisplayOnly)
{
    // The pointer at global x 1000 lies on this second display, so the hint belongs to view 1 and
    // view 0 must stay without it.
    server().addDisplay(display(2, Rect(800, 0, 800, 600)));
    server().setPointer(std::nullopt, Point(1000, 300));
    for (int session = 0; session < 6; ++session) {
        SCOPED_TRACE(session);
        start(SelectionMode::area);
        EXPECT_FALSE(view(0).showsHint());
        EXPECT_EQ(view(1).showsHint(), session < 4);
        // The stored count runs 1, 2, 3, 4, 4, 4 over the six sessions. The hint shows while the
        // count before the session is below 4, and the count then stays at 4.
        EXPECT_EQ(defaults().integer(PreferenceKeys::selectionHintShownCount), std::min(session + 1, 4));
        if (session == 5) {
            key(kSpace);
            EXPECT_TRUE(view(1).showsHint()) << "a switch shows the hint whatever the count";
            EXPECT_FALSE(view(0).showsHint());
            EXPECT_EQ(defaults().integer(PreferenceKeys::selectionHintShownCount), 4);
        }
        controller().cancel();
    }
}

TEST_F(SelectionOverlayControllerTest, ADragAcrossTwoDisplaysShowsOnBothAndSpansThem)
{
    server().addDisplay(display(2, Rect(800, 0, 800, 600)));
    // A gap from x 1600 to 2000 keeps this display well away from the selection, so it must not be
    // drawn on.
    server().addDisplay(display(3, Rect(2000, 0, 800, 600)));
    start(SelectionMode::area);
    ASSERT_EQ(controller().activeViews().size(), 3);

    press({700, 300});
    // The move is sent to the view that was pressed, at a position beyond its own width of 800.
    // The controller has to turn it into one global rect and share that with the other views.
    moveTo({900, 350}); // past the first display's right edge: global x 900
    const Rect spanning(700, 250, 200, 50);
    EXPECT_EQ(controller().currentSelection(), spanning);
    for (int i : {0, 1}) {
        EXPECT_EQ(view(i).globalSelectionRect, spanning) << i;
        EXPECT_TRUE(view(i).hadVisibleSelection) << i;
        EXPECT_TRUE(view(i).layers().marquee.visible) << i;
    }
    EXPECT_FALSE(view(2).hadVisibleSelection);
    EXPECT_FALSE(view(2).layers().marquee.visible);

    // Back onto the first display: the second is cleared.
    moveTo({790, 350});
    // The selection now ends at x 790. With the margin of 12 it reaches 802, past the second
    // display's edge at 800, whereas the next move ends at 760 and reaches only 772.
    EXPECT_TRUE(view(1).hadVisibleSelection) << "within 12 points of the second display";
    moveTo({760, 350});
    EXPECT_FALSE(view(1).hadVisibleSelection);
    EXPECT_FALSE(view(1).layers().marquee.frame.intersects(view(1).bounds())) << "re-rendered once, off this display";
    moveTo({900, 350});
    release({900, 350});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::area(spanning));
}

TEST_F(SelectionOverlayControllerTest, NewAndReframedDisplaysAreCoveredAtTheNextBegin)
{
    controller().prewarm();
    EXPECT_EQ(controller().poolSize(), 1);
    EXPECT_TRUE(controller().activeWindows().isEmpty()) << "prewarming shows nothing";

    // Display 1 returns with another frame and display 2 is new. A pool of exactly 2 afterwards
    // shows that no panel for the old frame is left over.
    server().clearScene();
    server().addDisplay(display(1, Rect(0, 0, 1024, 768)));
    server().addDisplay(display(2, Rect(1024, 0, 640, 480)));
    start(SelectionMode::area);
    EXPECT_EQ(controller().poolSize(), 2);
    EXPECT_EQ(controller().activeWindows().at(0)->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(controller().activeWindows().at(1)->frame(), Rect(1024, 0, 640, 480));
    EXPECT_EQ(view(0).bounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(view(1).screenOriginGlobal(), Point(1024, 0));
}

TEST_F(SelectionOverlayControllerTest, OpaquePanelsShowOnlyOverTheirStills)
{
    // Reads the panel's own painting at the middle of the display and drops the alpha byte, so
    // only the colours are compared.
    const auto shownMiddle = [this] { return view().grab().toImage().pixel(400, 300) & 0xffffffu; };
    const QRgb background = QColor(Qt::darkGray).rgb() & 0xffffffu;
    // Calls begin() directly because start() returns only once the panels show, and the state
    // before that is checked here.
    controller().begin(SelectionMode::window, [this](const SelectionResult& r) { results.append(r); });
    ASSERT_FALSE(controller().activeWindows().front()->isTranslucent());
    EXPECT_FALSE(controller().activeWindows().front()->isVisible()) << "not before the still is there";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller().activeWindows().front()->isVisible(); }));
    EXPECT_EQ(shownMiddle(), background);
    EXPECT_TRUE(controller().frozenScreens().isEmpty()) << "window mode";

    key(kSpace);
    EXPECT_EQ(shownMiddle(), background) << "a switch keeps the still";
    EXPECT_EQ(controller().frozenScreens().size(), 1);
}

TEST_F(SelectionOverlayControllerTest, ADesktopSwitchDropsTheStillsAndTakesThemAgain)
{
    // With a compositor the panels are translucent and can show before any still exists. Freezing
    // is then a step of its own, which the preference allows and applyFrozenImages() starts.
    server().setCompositor(true);
    defaults().set(PreferenceKeys::freezeScreenDuringSelection, true);
    start(SelectionMode::area);
    ASSERT_TRUE(controller().activeWindows().front()->isTranslucent());
    EXPECT_TRUE(controller().frozenScreens().isEmpty()) << "no freeze before it is asked for";
    controller().applyFrozenImages();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller().frozenScreens().isEmpty(); }));
    EXPECT_TRUE(view().layers().snapshotVisible);

    // The stills are dropped before this call returns, and the new ones come later without a
    // second applyFrozenImages().
    desktop().switchDesktop();
    EXPECT_TRUE(controller().frozenScreens().isEmpty());
    EXPECT_FALSE(view().layers().snapshotVisible) << "the old desktop's still is gone at once";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controller().frozenScreens().isEmpty(); }));
    EXPECT_TRUE(view().layers().snapshotVisible);
    EXPECT_TRUE(controller().activeWindows().front()->isVisible());
}

TEST_F(SelectionOverlayControllerTest, AFreezeThatLandsAfterASwitchOrTheEndChangesNothing)
{
    server().setCompositor(true);
    defaults().set(PreferenceKeys::freezeScreenDuringSelection, true);
    struct Case {
        const char* name;
        std::function<void(SelectionOverlayControllerTest&)> interrupt;
    };
    // Each interruption makes the freeze under way stale for another reason: its stills would
    // belong to a different mode, a different desktop or a session that is over.
    const Case cases[] = {
        {"mode switch", [](auto&) { key(kSpace); }},
        {"desktop switch", [](auto&) { desktop().switchDesktop(); }},
        {"session end", [](auto& t) { t.controller().cancel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(SelectionMode::area);
        controller().applyFrozenImages();
        // Follows the request without a wait, so that the freeze lands only after the
        // interruption.
        c.interrupt(*this);
        // The freeze has started on its turn and landed (a desktop switch's retake comes much later).
        QCoreApplication::processEvents();
        // A depth of 0 tells that the freeze has handed back its images or dropped them. The turn
        // before this is needed because the depth is also 0 while the freeze has yet to start.
        ASSERT_TRUE(TestSupport::waitUntil([] { return CaptureChrome::depth() == 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(controller().frozenScreens().isEmpty());
        for (SelectionOverlayView* v : controller().activeViews())
            EXPECT_FALSE(v->layers().snapshotVisible);
        controller().cancel();
    }
}

TEST_F(SelectionOverlayControllerTest, AKeyThatCannotBeRegisteredIsLoggedOnceAndTheOthersStillWork)
{
    // A window manager holding one chord makes it fail at every capture.
    keys().holdElsewhere(kEsc, Modifier::command);
    // The pair 53+256 is the key code of Esc and the mask of command, 0x100.
    const std::string line = "Morvex: selection failed to register key 53+256 (status 10)";
    // Keys are registered on a later turn, so stderr is captured from before begin() until the
    // other 18 are in.
    testing::internal::CaptureStderr();
    controller().begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sessionKeyCount() == 18; }));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_FALSE(key(kEsc, Modifier::command));
    // Command with shift is a registration of its own, so it still cancels although command alone
    // is held elsewhere.
    EXPECT_TRUE(key(kEsc, Modifier::command | Modifier::shift));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::cancelled());

    // The next sessions go without the chord and without saying so again.
    for (int session = 0; session < 2; ++session) {
        testing::internal::CaptureStderr();
        controller().begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
        // Still 18, so the chord fails again in these sessions and only the message is left out.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sessionKeyCount() == 18; }));
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find(line), std::string::npos) << log;
        EXPECT_TRUE(key(kEsc));
        // The first session gave one result and each of these adds one, so the count is 2 and then
        // 3.
        ASSERT_EQ(results.size(), 2 + session);
        EXPECT_EQ(results.back(), SelectionResult::cancelled());
    }
}
