/*
 * Drives a SpacePeekController with a fake key grab and checks when it holds Space, whom it asks
 * for a picture, and whom it tells when a peek closes. A press goes in through the fake keys, the
 * controller calls the source's spacePeekShow, and the source answers by calling show on the same
 * controller. Space is wanted while a source is armed or a peek is showing, and a capture
 * overrules both. The keys and the defaults come from the process-wide services, not from the
 * fixture.
 */
#include "QuickAccess/Peek/SpacePeekController.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Services.h"
#include "QuickAccess/Peek/PeekBackdropView.h"
#include "QuickAccess/Peek/SpacePeekView.h"
#include "Settings/PreferenceKeys.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::Fake::FakeGlobalKeys;

FakeGlobalKeys& keys() { return Platform::services().get<FakeGlobalKeys>(); }
Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

// A source that shows one image when asked, and remembers what it heard.
struct Source : SpacePeekSource {
    // Not owned. SetUp has to fill it in before a press, because spacePeekShow uses it unchecked.
    SpacePeekController* peek = nullptr;
    Platform::DisplayInfo display;
    // Null unless a test wants the calls recorded. It points at a vector local to that test, so a
    // source with a journal should be told of its dismissal before the test body ends.
    std::vector<QString>* journal = nullptr;
    QString name;
    int shows = 0;
    int dismissals = 0;
    void spacePeekShow() override
    {
        ++shows;
        // The last argument says that the peek was opened by holding Space: with true the hint
        // reads "release to close", with false "or click to close".
        peek->show(content(), display, *this, true);
    }
    void spacePeekDismissed() override
    {
        ++dismissals;
        if (journal)
            journal->push_back(name + " dismissed");
    }
    static SpacePeekContent content()
    {
        SpacePeekContent c;
        c.image = QImage(40, 30, QImage::Format_RGB32);
        c.image.fill(Qt::red);
        c.naturalSize = QSizeF(40, 30);
        // The panel that stays lit, x 1100 to 1348 and y 500 to 800. The still test samples (1200,
        // 650) inside it and (50, 50) outside it, so moving this rectangle can break that test.
        c.avoidRect = QRectF(1100, 500, 248, 300);
        c.safeRect = QRectF(0, 24, 1440, 876);
        return c;
    }
};

struct SpacePeekControllerTest : testing::Test {
    std::unique_ptr<SpacePeekController> peek;
    Source a, b;
    bool compositor = true;
    int stills = 0;

    void SetUp() override
    {
        SpacePeekController::Environment env;
        env.screenSpace = [] { return Platform::ScreenSpace(QRectF(0, 0, 1440, 900)); };
        // Reads the member at each call, so a test can still change it after SetUp, before it
        // opens a peek.
        env.compositorPresent = [this] { return compositor; };
        env.still = [this](const Platform::DisplayInfo&) {
            ++stills;
            QImage still(1440, 900, QImage::Format_RGB32);
            still.fill(Qt::darkGreen);
            return still;
        };
        // The tests check the state straight after a release or a click and never wait for an
        // animation.
        env.reduceMotion = [] { return true; };
        peek = std::make_unique<SpacePeekController>(env);
        for (Source* s : {&a, &b}) {
            s->peek = peek.get();
            s->display.id = 1;
            s->display.frame = Platform::Rect(0, 0, 1440, 900);
        }
        a.name = "a";
        b.name = "b";
    }
    void TearDown() override
    {
        // The members are destroyed in reverse order, the sources before the controller. Resetting
        // it here makes it go while the sources it may point at are still alive.
        peek.reset();
        // What was given to deleteLater is freed only when this event is delivered, and no event
        // loop runs between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static bool spaceHeld() { return keys().find(49, 0).has_value(); }
    // Events queued by the key press are handled before the caller looks at the result.
    static void press()
    {
        keys().press(49, 0);
        QCoreApplication::processEvents();
    }
    static void release()
    {
        keys().release(49, 0);
        QCoreApplication::processEvents();
    }
};

TEST_F(SpacePeekControllerTest, SpaceIsHeldOnlyWhileASourceIsArmed)
{
    EXPECT_FALSE(spaceHeld()) << "Space reaches other programs";
    peek->arm(a);
    EXPECT_TRUE(spaceHeld());
    peek->disarm(a);
    EXPECT_FALSE(spaceHeld());
}

TEST_F(SpacePeekControllerTest, ItKnowsWhetherSpaceIsDownEvenWhileNoPeekShows)
{
    // A source whose picture is not ready yet shows nothing on the press; it asks later.
    struct Waiting : SpacePeekSource {
        void spacePeekShow() override {}
        void spacePeekDismissed() override {}
    } waiting;
    peek->arm(waiting);
    EXPECT_FALSE(peek->isSpaceDown());
    press();
    EXPECT_TRUE(peek->isSpaceDown());
    EXPECT_FALSE(peek->isShowing());
    release();
    EXPECT_FALSE(peek->isSpaceDown());

    press();
    peek->disarm(waiting); // Space let go of while held: its release is never heard
    EXPECT_FALSE(peek->isSpaceDown());
    peek->arm(waiting);
    EXPECT_FALSE(peek->isSpaceDown()) << "held from before the key was ours again";
}

TEST_F(SpacePeekControllerTest, PressShowsAndReleaseCloses)
{
    peek->arm(a);
    press();
    EXPECT_EQ(a.shows, 1);
    ASSERT_TRUE(peek->isShowing());
    EXPECT_TRUE(peek->panel()->isVisible());
    EXPECT_EQ(peek->panel()->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_EQ(peek->view()->hint(), QStringLiteral("release to close"));

    press(); // a second press (no flicker from a held key either) changes nothing
    EXPECT_EQ(a.shows, 1);
    release();
    EXPECT_FALSE(peek->isShowing());
    EXPECT_EQ(a.dismissals, 1);
    EXPECT_TRUE(spaceHeld()) << "still armed: the next peek needs it";
}

TEST_F(SpacePeekControllerTest, TheHintShowsOnTheFirstThreePeeksOnly)
{
    peek->arm(a);
    // The hint is read between press and release, while the view belongs to a peek that is
    // showing.
    std::vector<bool> hinted;
    for (int i = 0; i < 4; ++i) {
        press();
        hinted.push_back(peek->view()->hint().has_value());
        release();
    }
    // The count starts at 0, the first three peeks raise it to 3, and the fourth finds it used up.
    // It stays at 3 and does not go on counting.
    EXPECT_EQ(hinted, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::spacePeekHintsShown), 3);
}

TEST_F(SpacePeekControllerTest, AQuickLookSaysClickAndClosesOnRelease)
{
    // Opened directly with no source armed, so the peek itself is the only reason to hold Space,
    // and closing it gives the key back.
    peek->show(Source::content(), a.display, a, false);
    EXPECT_EQ(peek->view()->hint(), QStringLiteral("or click to close"));
    EXPECT_TRUE(spaceHeld());
    press();
    EXPECT_TRUE(peek->isShowing()) << "a press does not toggle";
    release();
    EXPECT_FALSE(peek->isShowing());
    EXPECT_FALSE(spaceHeld()) << "no source is armed";
}

TEST_F(SpacePeekControllerTest, ClicksAndRightClicksClose)
{
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        peek->show(Source::content(), a.display, a, false);
        // The left click goes to the view and the right click to the panel, so both widgets are
        // covered. The cast gives the two unrelated pointer types a common one.
        QWidget* target = button == Qt::LeftButton ? static_cast<QWidget*>(peek->view()) : peek->panel();
        QTest::mouseClick(target, button, {}, QPoint(40, 40));
        EXPECT_FALSE(peek->isShowing()) << int(button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(a.dismissals, 2);
}

TEST_F(SpacePeekControllerTest, DisarmingWhileShowingKeepsSpaceUntilTheClose)
{
    peek->arm(a);
    press();
    // Only one of the two reasons to hold Space goes away here; the open peek still needs to hear
    // the release.
    peek->disarm(a);
    EXPECT_TRUE(spaceHeld());
    release();
    EXPECT_FALSE(spaceHeld());
}

TEST_F(SpacePeekControllerTest, TheLastArmedSourceIsTheOneAsked)
{
    peek->arm(a);
    peek->arm(b);
    // Removing the earlier source must leave the later one in place, not empty the list.
    peek->disarm(a);
    EXPECT_TRUE(peek->isArmed());
    press();
    EXPECT_EQ(a.shows, 0);
    EXPECT_EQ(b.shows, 1);
}

TEST_F(SpacePeekControllerTest, ACaptureClosesThePeekAndTakesSpaceUntilItEnds)
{
    peek->arm(a);
    press();
    peek->setSuspended(true);
    EXPECT_FALSE(peek->isShowing());
    EXPECT_EQ(a.dismissals, 1);
    EXPECT_FALSE(spaceHeld()) << "the selection overlay uses Space";
    // Arming during a capture is accepted but does not take the key; that waits until the
    // suspension ends.
    peek->arm(a);
    EXPECT_FALSE(spaceHeld());
    peek->setSuspended(false);
    EXPECT_TRUE(spaceHeld());
}

TEST_F(SpacePeekControllerTest, AQuickLookDuringACaptureLeavesSpaceAlone)
{
    peek->setSuspended(true);
    peek->show(Source::content(), a.display, a, false);
    EXPECT_TRUE(peek->isShowing());
    EXPECT_FALSE(spaceHeld());
    peek->setSuspended(false); // the capture ended: its release may close the peek again
    EXPECT_TRUE(spaceHeld());
}

TEST_F(SpacePeekControllerTest, NothingHappensWithoutAPeek)
{
    peek->arm(a);
    peek->dismiss();
    peek->swap(Source::content());
    EXPECT_EQ(a.dismissals, 0);
    EXPECT_FALSE(peek->isShowing());
    EXPECT_TRUE(spaceHeld());
}

TEST_F(SpacePeekControllerTest, ANewPeekClosesTheOldOneFirst)
{
    std::vector<QString> journal;
    a.journal = &journal;
    peek->show(Source::content(), a.display, a, false);
    PeekBackdropView* first = peek->panel();
    peek->show(Source::content(), b.display, b, true);
    EXPECT_EQ(journal, std::vector<QString>{"a dismissed"});
    EXPECT_NE(peek->panel(), first);
    // Reads the old panel after it was closed, so no DeferredDelete event may be sent before this.
    EXPECT_FALSE(first->isVisible());
    // A source can close only its own peek: this call names a while b's is showing, and does
    // nothing.
    peek->dismiss(a); // not a's any more
    EXPECT_TRUE(peek->isShowing());
    peek->dismiss(b);
    EXPECT_FALSE(peek->isShowing());
}

TEST_F(SpacePeekControllerTest, ASwapKeepsTheHintAndThePanel)
{
    peek->arm(a);
    press();
    PeekBackdropView* panel = peek->panel();
    SpacePeekContent other = Source::content();
    // Twice the size of the first image, so the content check can tell the two apart.
    other.image = QImage(80, 60, QImage::Format_RGB32);
    peek->swap(other);
    EXPECT_EQ(peek->panel(), panel);
    EXPECT_EQ(peek->view()->content().image.size(), QSize(80, 60));
    EXPECT_EQ(peek->view()->hint(), QStringLiteral("release to close"));
}

TEST_F(SpacePeekControllerTest, WithoutACompositorTheBackdropIsAStillTakenFirst)
{
    compositor = false;
    peek->show(Source::content(), a.display, a, false);
    EXPECT_EQ(stills, 1);
    EXPECT_FALSE(peek->panel()->isTranslucent());
    const QImage drawn = peek->panel()->grab().toImage();
    // The still, dimmed by the scrim, away from the image and the lit panel.
    const QColor c = drawn.pixelColor(50, 50);
    EXPECT_EQ(c.red(), 0);
    // Qt::darkGreen has a green of 128, and a scrim of 0.44 leaves 128 × 0.56, about 71.7. The
    // tolerance of 3 allows for rounding while blending.
    EXPECT_NEAR(c.green(), 128 * (1 - 0.44), 3);
    // The lit panel shows the still undimmed.
    EXPECT_NEAR(drawn.pixelColor(1200, 650).green(), 128, 2);
}

TEST_F(SpacePeekControllerTest, ForgettingASourceClosesItsPeekWithoutCallingIt)
{
    peek->arm(a);
    press();
    // Unlike a dismissal, this drops the arming and the peek together and the source hears
    // nothing.
    peek->forget(a);
    EXPECT_FALSE(peek->isShowing());
    EXPECT_EQ(a.dismissals, 0);
    EXPECT_FALSE(peek->isArmed());
    EXPECT_FALSE(spaceHeld());
}

} // namespace
