/*
 * Runs the hiding of registered windows during screen grabs against a fake window server that
 * records what was concealed. The fixture registers three widgets, two of them shown and one that
 * only has a native handle. The tests open and close hiding steps, directly or through a wrapped
 * grab body, then compare the server's concealed list and counters with the nesting depth. That
 * depth is static and outlives a test, so teardown has to bring it back to zero.
 */
#include "Capture/CaptureChrome.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"
#include "common/TestSupport.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using Platform::WindowId;

namespace {

class CaptureChromeTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (auto& w : windows) {
            w = std::make_unique<QWidget>();
            w->resize(40, 30);
            CaptureChrome::registerWindow(w.get());
        }
        windows[0]->show();
        windows[1]->show();
        // Asking for winId() creates the native window, without which windowHandle() is null and
        // id(2) would dereference it.
        windows[2]->winId(); // native but not shown
    }
    void TearDown() override
    {
        // Some tests end inside an open step. This closes it while the widgets still exist, as the
        // fixture's members are destroyed after TearDown.
        while (CaptureChrome::depth() > 0)
            CaptureChrome::setHiddenFromCaptures(false);
    }
    WindowId id(int i) const { return WindowId(windows[i]->windowHandle()->winId()); }
    QList<WindowId> concealed() const { return server().concealedWindows(); }
    static Platform::Fake::FakeWindowServer& server()
    {
        return Platform::services().get<Platform::Fake::FakeWindowServer>();
    }

    std::unique_ptr<QWidget> windows[3];
};

} // namespace

TEST_F(CaptureChromeTest, NestedStepsRestoreOnlyAtTheLastEnd)
{
    CaptureChrome::setHiddenFromCaptures(true);
    EXPECT_EQ(concealed(), (QList<WindowId>{id(0), id(1)}));
    // One settle for the whole step, though two windows were concealed.
    EXPECT_EQ(server().settleCount(), 1);

    CaptureChrome::setHiddenFromCaptures(true);
    EXPECT_EQ(server().concealCount(), 2); // nothing concealed twice
    CaptureChrome::setHiddenFromCaptures(false);
    EXPECT_EQ(concealed(), (QList<WindowId>{id(0), id(1)}));
    EXPECT_EQ(CaptureChrome::depth(), 1);

    CaptureChrome::setHiddenFromCaptures(false);
    EXPECT_TRUE(concealed().isEmpty());
    EXPECT_EQ(CaptureChrome::depth(), 0);

    // An end without a begin changes nothing.
    CaptureChrome::setHiddenFromCaptures(false);
    // If the depth went to -1 here, the next begin would only bring it back to 0 and the windows
    // would stay visible.
    EXPECT_EQ(CaptureChrome::depth(), 0);
    CaptureChrome::setHiddenFromCaptures(true);
    EXPECT_EQ(concealed(), (QList<WindowId>{id(0), id(1)}));
}

TEST_F(CaptureChromeTest, GrabBodySeesNoOwnWindowAndItsResultComesBack)
{
    // The scene shows our first window as a red square on a black display.
    server().addDisplay({1, {}, Platform::Rect(0, 0, 100, 100), {}, {}, 1, true}, Qt::black);
    Platform::WindowInfo info;
    // Sharing the widget's id ties the painted square to it: once that id is concealed, the fake's
    // image no longer shows the square.
    info.id = id(0);
    info.bounds = Platform::Rect(10, 10, 20, 20);
    info.onScreen = true;
    server().addWindow(info, QColor(Qt::red));
    // Content y runs upwards, so the square's 10 to 30 falls on image rows 70 to 89 and row 80
    // cuts through it. Seeing red first gives the black below its meaning.
    ASSERT_EQ(server().displayImage(1).pixel(20, 80), QColor(Qt::red).rgb());

    const QImage grab = CaptureChrome::excludedFromCapture([] { return Platform::services().get<Platform::WindowServer>().displayImage(1); });
    EXPECT_EQ(grab.pixel(20, 80), QColor(Qt::black).rgb());
    EXPECT_EQ(CaptureChrome::depth(), 0);
    EXPECT_EQ(server().displayImage(1).pixel(20, 80), QColor(Qt::red).rgb());
}

TEST_F(CaptureChromeTest, EndStepFollowsABodyThatThrows)
{
    EXPECT_THROW(CaptureChrome::excludedFromCapture([]() -> int { throw std::runtime_error("grab"); }),
                 std::runtime_error);
    // The exception has to pass through to the caller, but only after the step is closed;
    // otherwise the windows would stay hidden.
    EXPECT_EQ(CaptureChrome::depth(), 0);
    EXPECT_TRUE(concealed().isEmpty());
}

TEST_F(CaptureChromeTest, WindowShownDuringAGrabIsConcealedToo)
{
    CaptureChrome::setHiddenFromCaptures(true);
    EXPECT_FALSE(concealed().contains(id(2)));
    windows[2]->show();
    // Waited for, since the concealing need not be done by the time show() returns.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return concealed().contains(id(2)); }));
    CaptureChrome::setHiddenFromCaptures(false);
    EXPECT_TRUE(concealed().isEmpty());

    // At rest, showing a window conceals nothing.
    windows[2]->hide();
    windows[2]->show();
    // Gives any reaction to the showing its chance to run; without this the check could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(concealed().isEmpty());
}

TEST_F(CaptureChromeTest, WindowItsOwnerHidMeanwhileIsNotMappedAgain)
{
    CaptureChrome::setHiddenFromCaptures(true);
    windows[0]->hide();
    // The list still holds window 0 because no restore was requested for it, whereas window 1 was
    // taken off.
    CaptureChrome::setHiddenFromCaptures(false);
    // Only the window still shown was put back.
    EXPECT_EQ(concealed(), QList<WindowId>{id(0)});
}

TEST_F(CaptureChromeTest, ClosedWindowDropsOutAndIsSkippedOnRestore)
{
    // Taken now, because the widget that id() reads from is destroyed further down.
    const WindowId gone = id(1);
    EXPECT_TRUE(CaptureChrome::windowNumbers().contains(gone));
    EXPECT_TRUE(CaptureChrome::windowNumbers().contains(id(2))); // registered, not shown
    CaptureChrome::setHiddenFromCaptures(true);
    windows[1].reset();
    CaptureChrome::setHiddenFromCaptures(false);
    EXPECT_FALSE(CaptureChrome::windowNumbers().contains(gone));
    EXPECT_EQ(concealed(), QList<WindowId>{gone}); // nothing to put back
}

TEST_F(CaptureChromeTest, RegisteringTwiceIsHarmless)
{
    CaptureChrome::registerWindow(windows[0].get());
    CaptureChrome::setHiddenFromCaptures(true);
    // One conceal for each shown window; a second entry for window 0 would make it three.
    EXPECT_EQ(server().concealCount(), 2);
}
