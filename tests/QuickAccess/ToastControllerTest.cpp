/*
 * Drives a ToastController against the rig's fakes, so that time passes only when a test advances
 * the clock and the pointer moves only when a test moves it. A test presents content, steps the
 * clock past a slide, linger or exit, and then reads the panel, the exiting panel, the model and
 * the rig's counters. Panels are checked as real top-level widgets too, so one that is left behind
 * shows up in the count. The capture fade is the exception to the manual clock: it is awaited
 * through the event loop, or made immediate with reduced motion.
 */
#include "ToastTestSupport.h"

#include "QuickAccess/Toasts/ToastController.h"
#include "QuickAccess/Toasts/ToastMotion.h"
#include "QuickAccess/Toasts/ToastPanel.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// On the rig's screen the card lands at root (1028, 36, 400, 76).
const QPointF onCard(1228, 74);
// The card starts at (1028, 36), so this point is 8 points left of it and 6 above: outside the
// card, but still on the close button that overhangs its corner.
const QPointF inCloseZoneOnly(1020, 30);
// Equal to the rig's starting position, so a test that never moves the pointer never hovers the
// toast.
const QPointF farAway(100, 500);

ToastContent plain(const QString& message = QStringLiteral("Copied"))
{
    ToastContent c;
    c.message = message;
    return c;
}

ToastContent withDetail()
{
    ToastContent c = plain(QStringLiteral("Text copied to the clipboard"));
    c.detail = QStringLiteral("Some recognised text");
    return c;
}

// The content has a detail as well as a button, so its linger shows which of the two decides. The
// default handler does nothing, for tests that never press the button.
ToastContent withActions(std::function<void()> handler = [] {})
{
    ToastContent c = withDetail();
    c.actions.push_back(ToastAction{QUuid::createUuid(), QStringLiteral("Open editor"), std::move(handler)});
    return c;
}

ToastContent spinner()
{
    ToastContent c = plain(QStringLiteral("Extracting text…"));
    c.showsSpinner = true;
    return c;
}

// Deferred deletions are delivered first, because a panel released with deleteLater would
// otherwise still be listed and counted. Hidden and fully transparent panels count as well.
int livePanels()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<ToastPanel*>(w) != nullptr;
    return n;
}

// The order of the members matters. The environment's callbacks point back into the rig, so the
// rig is built before the controller and destroyed after it; the rig's destructor then flushes the
// deletions the controller left behind.
class ToastControllerTest : public testing::Test {
protected:
    ToastTestRig rig;
    ToastController toasts{rig.environment()};

    // Goes 0.01 s beyond the end of the slide-in, so that the check does not sit exactly on the
    // boundary. The time spent here also counts against the toast's linger.
    void settle() { rig.clock->advance(ToastMotion::settleDuration() + 0.01); }
    // The clock moves on by a millisecond after the pointer, so that scheduled work gets a turn to
    // see the new position. The step is small enough not to upset the linger sums in the tests.
    void pointAt(QPointF p)
    {
        rig.pointer->moveTo(p);
        rig.clock->advance(0.001);
    }
    // A toast that is sliding out no longer counts as showing: its panel has moved from panel() to
    // exitingPanel().
    bool showing() const { return toasts.panel() != nullptr; }
};

struct LingerCase {
    const char* name;
    // A factory rather than a value, so the content is built inside the running test and not while
    // the cases are being registered.
    std::function<ToastContent()> content;
    // Chooses the path: true presents a spinner and resolves it with the content, false presents
    // the content directly.
    bool resolvedFromSpinner;
    // Seconds on the manual clock, counted from the present or the resolve call and not from the
    // end of the slide.
    double linger;
};

class ToastLingerTest : public ToastControllerTest, public testing::WithParamInterface<LingerCase> {};

TEST_P(ToastLingerTest, StaysForItsLingerThenSlidesOut)
{
    const LingerCase& c = GetParam();
    if (c.resolvedFromSpinner) {
        toasts.present(spinner(), std::nullopt, true);
        // Far longer than the longest linger in the table, 5 s, so a spinner that counted down
        // would be gone by now.
        rig.clock->advance(30);
        ASSERT_TRUE(showing()) << "a spinner waits for its result";
        toasts.resolveInPlace(c.content(), true);
    } else {
        toasts.present(c.content(), std::nullopt, true);
    }
    // Kept for comparison: the card that slides out has to be the very panel that was showing, not
    // a new one.
    ToastPanel* panel = toasts.panel();
    // Brackets the deadline from both sides. With a linger of 3.5 the toast must still show at
    // 3.49 and be gone at 3.51, so an error of more than 0.01 s either way fails.
    rig.clock->advance(c.linger - 0.01);
    EXPECT_TRUE(showing());
    rig.clock->advance(0.02);
    EXPECT_FALSE(showing());
    EXPECT_EQ(toasts.exitingPanel(), panel) << "an expired toast slides out";
    // The exit began up to 0.02 s ago; the extra 0.06 s leaves room for the cleanup after the
    // animation. Only then may the panel be gone from the controller and from the widget list.
    rig.clock->advance(ToastMotion::exitDuration(false) + 0.06);
    EXPECT_EQ(toasts.exitingPanel(), nullptr);
    EXPECT_EQ(livePanels(), 0);
}

// Buttons outweigh a detail: withActions() has both and gets 5 s, not 3.5. The same content
// resolved in place gets 3.5 s, while plain content keeps 2.5 s on either path. The last argument
// turns each name into a test name suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Contents, ToastLingerTest,
    testing::Values(LingerCase{"buttons", [] { return withActions(); }, false, 5},
                    LingerCase{"detail", [] { return withDetail(); }, false, 3.5},
                    LingerCase{"plain", [] { return plain(); }, false, 2.5},
                    LingerCase{"buttonsResolvedInPlace", [] { return withActions(); }, true, 3.5},
                    LingerCase{"plainResolvedInPlace", [] { return plain(); }, true, 2.5}),
    [](const testing::TestParamInfo<LingerCase>& info) { return std::string(info.param.name); });

TEST_F(ToastControllerTest, SpinnerNeitherSoundsNorTimesOutAndResolvesOnTheSameCard)
{
    // A sound is asked for here, yet none plays: it is held back until there is a result, and the
    // resolve call below asks again.
    toasts.present(spinner(), std::nullopt, true);
    EXPECT_EQ(rig.sounds, 0);
    EXPECT_FALSE(toasts.autoDismiss());
    // Model and panel are both remembered, since keeping the panel but swapping its model would
    // also break the in-place change that views bound to the model rely on.
    const auto model = toasts.model();
    ToastPanel* panel = toasts.panel();
    rig.clock->advance(60);
    ASSERT_EQ(toasts.panel(), panel);

    toasts.resolveInPlace(withDetail(), true);
    EXPECT_EQ(rig.sounds, 1);
    EXPECT_EQ(toasts.panel(), panel);
    EXPECT_EQ(toasts.model(), model) << "the same model changes, so the card changes in place";
    EXPECT_EQ(model->content().message, QStringLiteral("Text copied to the clipboard"));
    EXPECT_TRUE(toasts.resolvedInPlace());
}

TEST_F(ToastControllerTest, PointerHoldsTheToastAndLeavingGivesTwoSeconds)
{
    // The pointer is already over the card's resting place before the toast appears, so only the
    // slide-in can be what delays the hover.
    rig.pointer->moveTo(onCard);
    toasts.present(plain(), std::nullopt, true);
    rig.clock->advance(0.3);
    EXPECT_FALSE(toasts.model()->pointerInside()) << "no tracking during the slide-in";
    EXPECT_TRUE(toasts.panel()->ignoresMouseEvents());

    settle();
    ASSERT_TRUE(toasts.model()->pointerInside());
    EXPECT_FALSE(toasts.isCountingDown());
    EXPECT_FALSE(toasts.panel()->ignoresMouseEvents());
    // The region is in the panel's own coordinates, where the card starts at (30, 30). So (200,
    // 40) lies on the card, and (5, 100) lies in the margin left of it, where clicks belong to
    // whatever is underneath.
    const std::optional<QRegion> region = rig.roles->inputRegion(toasts.panel()->windowHandle());
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->contains(QPoint(200, 40))) << "the card takes clicks";
    EXPECT_FALSE(region->contains(QPoint(5, 100))) << "the shadow room lets them through";

    // Eight times the plain linger of 2.5 s, to show that hovering stops the countdown rather than
    // prolonging it.
    rig.clock->advance(20);
    ASSERT_TRUE(showing());

    pointAt(farAway);
    EXPECT_FALSE(toasts.model()->pointerInside());
    // An empty region is set rather than none at all: once the pointer is off the card the whole
    // panel lets clicks through.
    EXPECT_TRUE(rig.roles->inputRegion(toasts.panel()->windowHandle())->isEmpty());
    rig.clock->advance(1.9);
    ASSERT_TRUE(showing());
    pointAt(onCard); // back within the two seconds: held again
    rig.clock->advance(5);
    ASSERT_TRUE(showing());
    pointAt(farAway);
    // With pointAt's millisecond this is 1.951 s after leaving, just short of two; the next 0.1 s
    // makes it 2.051. The two seconds start afresh at this second departure, and the 1.9 s used up
    // earlier does not count.
    rig.clock->advance(1.95);
    EXPECT_TRUE(showing());
    rig.clock->advance(0.1);
    EXPECT_FALSE(showing());
}

// The close zone can prolong a hover but not begin one. The same point is tried twice, before and
// after a visit to the card, and only the visit changes the answer.
TEST_F(ToastControllerTest, CloseZoneHoldsOnlyOnceThePointerReachedTheCard)
{
    toasts.present(plain(), std::nullopt, true);
    settle();
    pointAt(inCloseZoneOnly);
    EXPECT_FALSE(toasts.model()->pointerInside());

    pointAt(onCard);
    pointAt(inCloseZoneOnly);
    EXPECT_TRUE(toasts.model()->pointerInside());
    EXPECT_FALSE(toasts.isCountingDown());
}

TEST_F(ToastControllerTest, NewToastReplacesTheShownOneAtOnce)
{
    toasts.present(plain(QStringLiteral("First")), std::nullopt, true);
    const ToastController::ToastID first = toasts.currentToast();
    toasts.present(plain(QStringLiteral("Second")), std::nullopt, true);
    EXPECT_NE(toasts.currentToast(), first);
    // Replacing differs from dismissing: the old panel is dropped without passing through
    // exitingPanel(), so two cards never overlap in the corner.
    EXPECT_EQ(toasts.exitingPanel(), nullptr) << "no exit animation for a replaced toast";
    EXPECT_EQ(toasts.model()->content().message, QStringLiteral("Second"));
    EXPECT_EQ(livePanels(), 1);
}

// Covers the joining of failures. A failure that arrives while another one shows is appended to
// the detail of the shown card, which keeps its ID and message; in every other combination here
// the new toast replaces the old one.
TEST_F(ToastControllerTest, AFailureWhileAFailureShowsIsNamedInItAndAnythingElseStillReplacesIt)
{
    ToastContent history;
    history.message = QStringLiteral("Capture history could not be written");
    history.detail = QStringLiteral("No space left on device");
    history.failure = true;
    // A copy of the first failure, so it keeps the failure flag, but with a reason of its own.
    // That difference decides whether the reason is repeated when the failures are joined.
    ToastContent settings = history;
    settings.message = QStringLiteral("Settings could not be saved");
    settings.detail = QStringLiteral("Read-only file system");
    const ToastContent notSaved = ToastController::saveFailure(QStringLiteral("No space left on device"));

    toasts.present(notSaved, std::nullopt, true);
    const ToastController::ToastID shown = toasts.currentToast();
    // The shown detail is "No space left on device" and this failure has the same reason, so only
    // its message is added, as a sentence of its own.
    toasts.present(history, std::nullopt, true);
    EXPECT_EQ(toasts.currentToast(), shown) << "the same card says both";
    EXPECT_EQ(toasts.model()->content().message, QStringLiteral("Capture not saved"));
    EXPECT_EQ(toasts.model()->content().detail,
              std::optional<QString>(QStringLiteral("No space left on device. Capture history could not be written.")))
        << "the reason both share is said once";
    // Two repeats come before the new failure: one already appended and one that is the card's own
    // message. Neither adds text. The settings failure has a different reason, so it is added as
    // message, colon, reason.
    toasts.present(history, std::nullopt, true);
    toasts.present(notSaved, std::nullopt, true);
    toasts.present(settings, std::nullopt, true);
    EXPECT_EQ(toasts.model()->content().detail,
              std::optional<QString>(QStringLiteral("No space left on device. Capture history could not be written. "
                                                    "Settings could not be saved: Read-only file system.")))
        << "a failure already named is not named again";
    EXPECT_EQ(toasts.currentToast(), shown);

    toasts.present(plain(QStringLiteral("Copied")), std::nullopt, true);
    EXPECT_NE(toasts.currentToast(), shown) << "what is no failure replaces it as ever";
    toasts.present(history, std::nullopt, true);
    EXPECT_EQ(toasts.model()->content().message, history.message) << "and a failure replaces what is none";
    // The history failure is taken away first, so the settings failure finds no card to join and
    // must appear with its own message and detail untouched.
    toasts.dismiss(false);
    toasts.present(settings, std::nullopt, true);
    EXPECT_EQ(toasts.model()->content().message, settings.message) << "one that has gone is not joined";
    EXPECT_EQ(toasts.model()->content().detail, settings.detail);
}

TEST_F(ToastControllerTest, ReplacingToastTracksThePointerOnlyOnceItsOwnSlideSettled)
{
    rig.pointer->moveTo(onCard);
    toasts.present(plain(QStringLiteral("First")), std::nullopt, true);
    // Stops 0.1 s before the first toast would settle. The 0.2 s that follows crosses that moment
    // while the second toast is only 0.2 s into its own slide, so a settle timer left over from
    // the first would start the tracking too early.
    rig.clock->advance(ToastMotion::settleDuration() - 0.1);
    toasts.present(plain(QStringLiteral("Second")), std::nullopt, true);
    rig.clock->advance(0.2); // the first toast's settle time passes
    EXPECT_FALSE(toasts.isSettled());
    EXPECT_FALSE(toasts.model()->pointerInside());
    settle();
    EXPECT_TRUE(toasts.model()->pointerInside());
}

TEST_F(ToastControllerTest, ToastSlidingOutGoesAtOnceWhenAnotherComes)
{
    toasts.present(plain(), std::nullopt, true);
    // Dismissing with true leaves the panel in exitingPanel() while it slides. The next present
    // must clear that one as well, not just a showing toast.
    toasts.dismiss(true);
    ASSERT_NE(toasts.exitingPanel(), nullptr);
    toasts.present(plain(QStringLiteral("Next")), std::nullopt, true);
    EXPECT_EQ(toasts.exitingPanel(), nullptr);
    EXPECT_EQ(livePanels(), 1);
}

TEST_F(ToastControllerTest, CaptureHidesTheToastAndItComesBackWithItsFullLinger)
{
    // With reduced motion the alpha changes at once, so it can be checked straight after the call
    // without waiting for a fade.
    rig.reduceMotion = true;
    toasts.present(withDetail(), std::nullopt, true);
    settle();
    toasts.setHiddenForCapture(true);
    EXPECT_EQ(toasts.panel()->alpha(), 0);
    EXPECT_TRUE(toasts.panel()->ignoresMouseEvents());
    EXPECT_FALSE(toasts.isCountingDown());
    rig.pointer->moveTo(onCard);
    // The linger is 3.5 s, so outlasting 30 s proves the countdown is stopped. The pointer is over
    // the card meanwhile, which must not register as a hover while the toast is hidden.
    rig.clock->advance(30);
    ASSERT_TRUE(showing());
    EXPECT_FALSE(toasts.model()->pointerInside()) << "a hidden toast lets every click through";

    // Moved away before the toast returns; a pointer still on the card would hold it and hide the
    // linger being measured.
    rig.pointer->moveTo(farAway);
    toasts.setHiddenForCapture(false);
    EXPECT_EQ(toasts.panel()->alpha(), 1);
    // The full 3.5 s runs again from the return, although part of it was spent in settle() before
    // the capture: still there at 3.4, gone at 3.6.
    rig.clock->advance(3.4);
    EXPECT_TRUE(showing());
    rig.clock->advance(0.2);
    EXPECT_FALSE(showing());
}

TEST_F(ToastControllerTest, HoveredToastGetsTwoSecondsAfterTheCapture)
{
    rig.reduceMotion = true;
    rig.pointer->moveTo(onCard);
    // Content with buttons would linger 5 s, so being gone at 2.05 s shows that a toast hovered
    // before the capture gets the two-second rule instead of its full linger.
    toasts.present(withActions(), std::nullopt, true);
    settle();
    ASSERT_TRUE(toasts.model()->pointerInside());
    rig.pointer->moveTo(farAway);
    toasts.setHiddenForCapture(true);
    toasts.setHiddenForCapture(false);
    rig.clock->advance(2.05);
    EXPECT_FALSE(showing());
}

TEST_F(ToastControllerTest, ToastPresentedDuringACaptureIsInvisibleAndCountsDown)
{
    // Hidden before there is any toast, so the controller has to remember the state and apply it
    // to the next panel. Unlike a toast caught by the capture, this one keeps counting and is gone
    // after its 2.5 s without having been seen.
    toasts.setHiddenForCapture(true);
    toasts.present(plain(), std::nullopt, true);
    EXPECT_EQ(toasts.panel()->alpha(), 0);
    EXPECT_TRUE(toasts.panel()->ignoresMouseEvents());
    rig.clock->advance(2.6);
    EXPECT_FALSE(showing());
}

TEST_F(ToastControllerTest, CaptureFadesAnimateTheAlpha)
{
    toasts.present(plain(), std::nullopt, true);
    toasts.setHiddenForCapture(true);
    // Reduced motion is off and the manual clock stands still here, so the fade has to progress
    // with the event loop and is awaited.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.panel()->alpha() == 0; }, 2000));
    toasts.setHiddenForCapture(true); // the same value again changes nothing
    EXPECT_FALSE(toasts.isCountingDown());
    toasts.setHiddenForCapture(false);
    // Checked before the fade-in is awaited: the countdown resumes with the call, not when the
    // card is fully opaque again.
    EXPECT_TRUE(toasts.isCountingDown());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return toasts.panel()->alpha() == 1; }, 2000));
}

TEST_F(ToastControllerTest, LateResultResolvesOnlyItsOwnToast)
{
    toasts.present(spinner(), std::nullopt, true);
    const ToastController::ToastID extracting = toasts.currentToast();
    toasts.present(plain(QStringLiteral("Saved")), std::nullopt, true);

    // The ID belongs to the spinner that "Saved" has replaced. On a mismatch the result is
    // dropped, neither written over the newer toast nor presented as a new one.
    toasts.resolveInPlace(withDetail(), true, extracting);
    EXPECT_EQ(toasts.model()->content().message, QStringLiteral("Saved"));
    EXPECT_FALSE(toasts.resolvedInPlace());
}

TEST_F(ToastControllerTest, ResultAfterTheToastWentIsPresentedOnTheLastScreen)
{
    rig.screens.push_back({2, QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)});
    toasts.present(spinner(), 2, true);
    toasts.dismiss(false);
    // No toast is left to resolve, so the result is presented as a new one, on the screen the
    // spinner was given rather than on the first.
    toasts.resolveInPlace(plain(QStringLiteral("Done")), true);
    ASSERT_TRUE(showing());
    EXPECT_EQ(toasts.lastScreen(), 2u);
    // The second screen begins at x = 1440 and the panel is 442 wide at its right edge: 1440 +
    // 1920 - 442 = 2918.
    EXPECT_GT(toasts.panel()->geometry().left(), 1440);

    rig.screens.pop_back(); // that screen goes: the first screen takes it
    toasts.dismiss(false);
    toasts.resolveInPlace(plain(QStringLiteral("Done")), true);
    EXPECT_EQ(toasts.lastScreen(), 1u);
}

TEST_F(ToastControllerTest, WithoutAScreenNothingPlaysAndNothingShows)
{
    // Presented silently, so that the sound count of 0 below speaks for the second call alone.
    toasts.present(plain(QStringLiteral("Before")), std::nullopt, false);
    rig.screens.clear();
    toasts.present(plain(QStringLiteral("Lost")), std::nullopt, true);
    EXPECT_EQ(rig.sounds, 0);
    // The earlier toast has gone too, yet the model still holds its content: the second call takes
    // the card away but does not write "Lost" into the model.
    EXPECT_FALSE(showing());
    EXPECT_EQ(toasts.model()->content().message, QStringLiteral("Before"));
    EXPECT_EQ(livePanels(), 0);
}

TEST_F(ToastControllerTest, SoundFollowsTheSettingAndTheCaller)
{
    toasts.present(plain(), std::nullopt, false);
    EXPECT_EQ(rig.sounds, 0);
    toasts.present(plain(), std::nullopt, true);
    EXPECT_EQ(rig.sounds, 1);
    // The caller still asks for a sound in the next call, so an unchanged count can only come from
    // the preference. Both have to agree before anything plays.
    Platform::services().get<Platform::DefaultsStore>().set(PreferenceKeys::playToastSound, false);
    toasts.present(plain(), std::nullopt, true);
    EXPECT_EQ(rig.sounds, 1);
}

TEST_F(ToastControllerTest, ButtonRunsItsActionThenSlidesTheToastOut)
{
    int ran = 0;
    toasts.present(withActions([&] { ++ran; }), std::nullopt, true);
    const ToastContent& shown = toasts.model()->content();
    ASSERT_EQ(shown.actions.size(), 1u);
    EXPECT_EQ(shown.actions[0].title, QStringLiteral("Open editor"));
    // This is the handler from the displayed content, not the one passed in: it runs the given
    // action and then dismisses the toast, which is why the toast is gone when it returns.
    shown.actions[0].handler();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(showing());
    EXPECT_NE(toasts.exitingPanel(), nullptr);
}

// Button IDs are renewed for each display while the text is carried over unchanged, so showing the
// same content twice does not yield two buttons with one ID.
TEST_F(ToastControllerTest, DisplayContentGivesEveryButtonAFreshID)
{
    const ToastContent content = withActions();
    const ToastContent shown = toasts.displayContent(content);
    ASSERT_EQ(shown.actions.size(), 1u);
    EXPECT_NE(shown.actions[0].id, content.actions[0].id);
    EXPECT_EQ(shown.message, content.message);
    EXPECT_EQ(shown.detail, content.detail);
}

TEST_F(ToastControllerTest, SavedToastShowsTheShortPathAndRevealsTheFile)
{
    // Built from the real home folder because showSaved() takes no home argument, so the shortened
    // text comes out the same on every machine.
    const QString path = QDir::homePath() + QStringLiteral("/Pictures/Shot.png");
    toasts.showSaved(path, std::nullopt);
    const ToastContent& shown = toasts.model()->content();
    EXPECT_EQ(shown.message, QStringLiteral("Saved"));
    EXPECT_EQ(shown.detail, QStringLiteral("~/Pictures/Shot.png"));
    ASSERT_EQ(shown.actions.size(), 1u);
    EXPECT_EQ(shown.actions[0].title, QStringLiteral("Show in folder"));
    shown.actions[0].handler();
    // The button must reveal the full path; the tilde form is only for display and would not name
    // a file.
    EXPECT_EQ(rig.revealed, std::vector<QString>{path});
    EXPECT_EQ(rig.sounds, 1);
}

TEST_F(ToastControllerTest, PrewarmBuildsAnInvisiblePanelThatNeverBecomesTheToast)
{
    toasts.prewarm();
    // A prewarmed panel is not handed out as the current toast, so it has to be found among the
    // top-level widgets instead.
    EXPECT_EQ(toasts.panel(), nullptr);
    ASSERT_EQ(livePanels(), 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<ToastPanel*>(w)) {
            EXPECT_EQ(panel->alpha(), 0);
        }
    }
    // The prewarmed panel is kept for one second and then deleted, without a sound.
    rig.clock->advance(1.01);
    EXPECT_EQ(livePanels(), 0);
    EXPECT_EQ(rig.sounds, 0);

    toasts.present(plain(), std::nullopt, false);
    toasts.prewarm(); // a toast shows: nothing
    EXPECT_EQ(livePanels(), 1);
}

TEST_F(ToastControllerTest, PanelIsAFloatingNotice)
{
    toasts.present(plain(), std::nullopt, false);
    // The role goes to the native window, while the two Qt flags below keep the panel from taking
    // activation or keyboard focus from the application the user is working in.
    EXPECT_TRUE(rig.roles->isFloatingNotice(toasts.panel()->windowHandle()));
    EXPECT_TRUE(toasts.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(toasts.panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

} // namespace
