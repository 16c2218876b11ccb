// The General page over fakes: what each control writes or asks for, and what it shows of
// the desktop's state and the update manager's.

#include "SettingsFixture.h"

#include "DesignSystem/FormButton.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/SegmentedPicker.h"
#include "DesignSystem/ToggleSwitch.h"
#include "Platform/Fake/FakeDefaultOpener.h"
#include "Platform/Fake/FakeLoginItemService.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/AboutFooter.h"
#include "Settings/Pages/GeneralSettings.h"
#include "common/TestSupport.h"

#include <QLabel>

namespace K = PreferenceKeys;
using Platform::Fake::FakeDefaultOpener;
using Platform::Fake::FakeLoginItemService;
using Status = Platform::LoginItemService::Status;

namespace {

// These tests build a GeneralSettings page on the fixture's env and check both directions of its
// bindings. A gesture on a control has to reach the defaults, a fake desktop service or the fake
// updater, and a change made behind the page has to come back to its controls. The accessors here
// return the service objects registered in Platform::services(), so tests edit desktop state by
// writing the fakes' fields. Such a write is silent: the page learns of it only from the matching
// notification. Update results arrive as signals of the fake updater, which the update manager
// turns into the status the row shows.
class GeneralSettingsTest : public SettingsFixture {
protected:
    // Handed out by reference, so a field set through it changes the registered service and not a
    // copy.
    FakeLoginItemService& loginItem() const { return Platform::services().get<FakeLoginItemService>(); }
    FakeDefaultOpener& opener() const { return Platform::services().get<FakeDefaultOpener>(); }
    // Fills in both image types because the page counts Morvex as the default editor only when it
    // opens both. The entries go straight into the fake's map, so no request is recorded and
    // nothing is announced to an open page.
    void openEverythingInMorvex()
    {
        opener().defaults.insert(QStringLiteral("image/png"), QStringLiteral("morvex.desktop"));
        opener().defaults.insert(QStringLiteral("image/jpeg"), QStringLiteral("morvex.desktop"));
    }
};

TEST_F(GeneralSettingsTest, ShutterSoundIsStoredAndPreviewedUnlessNone)
{
    GeneralSettings page(env);
    SegmentedPicker& picker = page.shutterSoundPicker();
    EXPECT_EQ(picker.current(), "pop");
    // The steps build on each other, starting from pop: none is silent, apple plays once, apple
    // again is no change and plays nothing, and pop plays once more. Reordering them would change
    // which step counts as a repeat.
    const struct {
        const char* choose;
        std::vector<CaptureSound> previewed;
    } steps[] = {
        {"none", {}},
        {"apple", {CaptureSound::apple}},
        {"apple", {}}, // the choice already made plays nothing again
        {"pop", {CaptureSound::pop}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.choose);
        // Cleared for each step so the comparison sees only the sounds of that one choice.
        previewedSounds.clear();
        Gestures::chooseSegment(picker, QString::fromLatin1(step.choose));
        EXPECT_EQ(defaults().string(K::captureSound), QString::fromLatin1(step.choose));
        EXPECT_EQ(previewedSounds, step.previewed);
    }
    // A change from elsewhere moves the picker and plays nothing.
    previewedSounds.clear();
    // The last step left pop stored, so this write is a real change for the picker to follow.
    defaults().set(K::captureSound, QStringLiteral("none"));
    EXPECT_EQ(picker.current(), "none");
    EXPECT_TRUE(previewedSounds.empty());
}

TEST_F(GeneralSettingsTest, ConfirmationSoundSwitchWritesItsKey)
{
    GeneralSettings page(env);
    EXPECT_TRUE(page.confirmationSoundSwitch().isChecked());
    Gestures::click(page.confirmationSoundSwitch());
    EXPECT_EQ(defaults().storedObject(K::playToastSound), QVariant(false));
    // The click above left the switch off, so writing true shows that an open page follows the key
    // as well as writing it.
    defaults().set(K::playToastSound, true);
    EXPECT_TRUE(page.confirmationSoundSwitch().isChecked());
}

TEST_F(GeneralSettingsTest, LaunchAtLoginMirrorsTheLoginItemAndAsksOnlyForAChange)
{
    GeneralSettings page(env);
    ToggleSwitch& toggle = page.launchAtLoginSwitch();
    EXPECT_FALSE(toggle.isChecked());
    Gestures::click(toggle);
    EXPECT_EQ(loginItem().current, Status::enabled);
    EXPECT_EQ(loginItem().changes, 1);
    EXPECT_TRUE(toggle.isChecked());

    // The desktop's own change shows once it is announced.
    loginItem().current = Status::notRegistered;
    // The switch still shows the old state here: the page does not poll the login item, it reads
    // it again when the notification is posted.
    EXPECT_TRUE(toggle.isChecked());
    Platform::NotificationCenter::shared().post(Platform::Notifications::loginItemChanged);
    EXPECT_FALSE(toggle.isChecked());

    // Turning it on while it already is (changed behind the page's back) sends nothing.
    loginItem().current = Status::enabled;
    // The switch is off while the service is already enabled, so this click asks for a state that
    // holds. The count stays at the 1 left by the first click.
    Gestures::click(toggle);
    EXPECT_EQ(loginItem().changes, 1);
    EXPECT_TRUE(toggle.isChecked());

    // A refused change is announced all the same, and the switch shows the real state.
    loginItem().failure = QStringLiteral("denied");
    // The switch is on, so this click asks to turn the login item off. The fake refuses, current
    // stays enabled, and the switch has to come back on instead of keeping the clicked position.
    Gestures::click(toggle);
    EXPECT_EQ(loginItem().current, Status::enabled);
    EXPECT_TRUE(toggle.isChecked());
}

TEST_F(GeneralSettingsTest, DefaultEditorMirrorsTheDesktopAndFollowsItsAnswers)
{
    GeneralSettings page(env);
    ToggleSwitch& toggle = page.defaultEditorSwitch();
    EXPECT_FALSE(toggle.isChecked());

    // Already the opener of both types: turning it on asks for nothing.
    openEverythingInMorvex();
    // The switch still shows off, since the map was filled without a notification. The page has to
    // look at the desktop at the moment of the click to find that nothing is left to ask.
    Gestures::click(toggle);
    EXPECT_TRUE(opener().requests.isEmpty());

    // Made the opener elsewhere: shown once announced.
    opener().defaults.clear();
    Platform::NotificationCenter::shared().post(Platform::Notifications::defaultEditorChanged);
    EXPECT_FALSE(toggle.isChecked());

    // Asking, with JPEG refused: both are asked for, and the switch ends as the desktop is.
    opener().refused.insert(QStringLiteral("image/jpeg"));
    // No request has been made so far, so the list checked next holds exactly what this click
    // sent, PNG before JPEG.
    Gestures::click(toggle);
    EXPECT_EQ(opener().requests, QStringList({"image/png=morvex.desktop", "image/jpeg=morvex.desktop"}));
    opener().answerAll();
    // Polled because the page may take in the answers after answerAll returns. PNG is now Morvex's
    // and JPEG is not, and one type out of two leaves the switch off. The wait is an assertion
    // because the next click must start from off to mean turning on.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toggle.isChecked(); }));

    opener().refused.clear();
    Gestures::click(toggle);
    opener().answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return toggle.isChecked(); }));
}

TEST_F(GeneralSettingsTest, UpdateRowFollowsTheStatus)
{
    GeneralSettings page(env);
    auto* checkNow = page.findChild<FormButton*>(QStringLiteral("checkNow"));
    auto* updateNow = page.findChild<FormButton*>(QStringLiteral("updateNow"));
    // Both buttons are dereferenced further down, so a missing one ends the test here.
    ASSERT_TRUE(checkNow && updateNow);
    EXPECT_EQ(page.versionLine().text(), QStringLiteral("Morvex ") + AboutFooter::version());
    // Before the manager has started: no caption line at all.
    EXPECT_FALSE(page.updateCaption());
    EXPECT_TRUE(page.captionLine().isHidden());
    EXPECT_EQ(page.updateControl(), checkNow);

    updater().checksAutomatically = false; // no probe at start
    // 310 seconds ago reads as 5 minutes. The 10 seconds beyond the full 5 minutes keep the value
    // off the boundary while the test takes a moment to run.
    updater().lastCheck = QDateTime::currentDateTime().addSecs(-5 * 60 - 10);
    updates->start();
    emit updates->statusChanged();
    EXPECT_EQ(page.captionLine().text(), "Last checked 5 minutes ago");

    // Run in order: the first case starts a check and the later ones report outcomes through the
    // updater's signals. A null control stands for the spinner, which the loop recognises by its
    // object name because the test holds no pointer to it.
    const struct {
        const char* name;
        std::function<void()> report;
        const char* caption;
        QWidget* control;
    } cases[] = {
        {"checking", [&] { updates->checkForUpdatesInBackground(); }, "Checking…", nullptr},
        {"failed", [&] { emit updater().didFinishUpdateCycle(QStringLiteral("offline")); },
         "Couldn't check — verify your connection and try again (offline)", checkNow},
        {"up to date", [&] { emit updater().didNotFindUpdate(); }, "Up to date", checkNow},
        {"available", [&] { emit updater().didFindValidUpdate(QStringLiteral("2.1")); }, "Version 2.1 is available", updateNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.report();
        EXPECT_EQ(page.captionLine().text(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(page.captionLine().isHidden());
        if (c.control)
            EXPECT_EQ(page.updateControl(), c.control);
        else
            EXPECT_EQ(page.updateControl()->objectName(), "updateSpinner");
    }
    // The last case left version 2.1 available, so this is the button in the row. It starts an
    // interactive check, where Check Now starts a probe.
    Gestures::click(*updateNow);
    EXPECT_EQ(updater().interactiveChecks, 1);
    emit updater().didNotFindUpdate();
    // Taken just before the click, so probes made earlier in this test do not matter.
    const int probes = updater().probes;
    Gestures::click(*checkNow);
    EXPECT_EQ(updater().probes, probes + 1);
    EXPECT_EQ(page.captionLine().text(), "Checking…");
}

TEST_F(GeneralSettingsTest, CheckNowAlwaysAnswersInTheRow)
{
    GeneralSettings page(env);
    auto* checkNow = page.findChild<FormButton*>(QStringLiteral("checkNow"));
    ASSERT_TRUE(checkNow);
    // With automatic checks off, starting the manager probes nothing, so the probe counts below
    // can be exact: 0 after the refused click, 1 after the one that runs.
    updater().checksAutomatically = false;
    updates->start();

    // No check can start: the row says why, and the button stays for another try.
    updater().canCheck = false;
    Gestures::click(*checkNow);
    EXPECT_EQ(page.captionLine().text(), "Couldn't check — no update feed is set up for this build");
    EXPECT_FALSE(page.captionLine().isHidden());
    EXPECT_EQ(page.updateControl(), checkNow);
    EXPECT_EQ(updater().probes, 0);

    // Then one runs: the row says so until its outcome.
    updater().canCheck = true;
    Gestures::click(*checkNow);
    EXPECT_EQ(updater().probes, 1);
    EXPECT_EQ(page.captionLine().text(), "Checking…");
    EXPECT_EQ(page.updateControl()->objectName(), "updateSpinner");
    emit updater().didNotFindUpdate();
    EXPECT_EQ(page.captionLine().text(), "Up to date");
    EXPECT_EQ(page.updateControl(), checkNow);

    // Another check is reading the feed (a scheduled one, or the tray menu's): the row says a
    // check runs and shows that one's answer.
    updater().checking = true;
    updater().canCheck = false;
    updater().cannotCheckReason = QStringLiteral("a check is already running");
    Gestures::click(*checkNow);
    EXPECT_EQ(page.captionLine().text(), "Checking…");
    EXPECT_EQ(page.updateControl()->objectName(), "updateSpinner");
    EXPECT_EQ(updater().probes, 1) << "no second check";
    // The other check ends before its result is emitted, and the row shows that result although
    // its own click started nothing.
    updater().checking = false;
    emit updater().didFindValidUpdate(QStringLiteral("2.2"));
    EXPECT_EQ(page.captionLine().text(), "Version 2.2 is available");
}

TEST_F(GeneralSettingsTest, TheUpdateTextsSayWhatThisBuildDoes)
{
    // Whatever the words, none promises an install this build never makes.
    const auto promisesAnInstall = [](const QString& text) {
        return text.contains(QStringLiteral("Install"), Qt::CaseInsensitive) && !text.contains(QStringLiteral("package manager"));
    };
    const struct {
        const char* name;
        bool feed;
        bool checks;
        const char* footerStart;
    } cases[] = {
        {"a feed, checked daily", true, true, "Morvex checks once a day and lets you know when a new version is out; your package manager installs it."},
        {"a feed, never checked", true, false, "Morvex won't check for updates on its own."},
        {"no feed", false, true, "This build has no update feed, so Morvex never checks for updates; your package manager keeps it up to date."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater().feed = c.feed;
        updater().checksAutomatically = c.checks;
        // Each case gets its own manager, started after the feed and checks flags are set. The
        // page is declared after it and so is destroyed first, which keeps the pointer in the
        // environment valid for the page's whole life.
        UpdateManager manager(updater());
        manager.start();
        SettingsEnvironment withFeed = env;
        withFeed.updates = &manager;
        GeneralSettings page(withFeed);
        QStringList texts;
        for (const QLabel* label : page.findChildren<QLabel*>())
            texts.append(label->text());
        for (int i = 0; i < page.updateModeMenu().count(); ++i)
            texts.append(page.updateModeMenu().itemText(i));
        for (const QString& text : texts)
            EXPECT_FALSE(promisesAnInstall(text)) << text.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Check for updates")));
        EXPECT_EQ(page.updateModeMenu().count(), 2) << "two choices this build tells apart";
        EXPECT_TRUE(page.updateFooter().text().startsWith(QString::fromUtf8(c.footerStart))) << page.updateFooter().text().toStdString();
        // The feed alone decides this: the third case has automatic checks on, yet its menu is
        // disabled because there is nothing to check against.
        EXPECT_EQ(page.updateModeMenu().isEnabled(), c.feed);
    }
}

TEST(AboutFooterVersion, IsTheShortVersionElseOnePointZero)
{
    // The argument is an optional: a given version is returned as it is, and no version gives 1.0.
    EXPECT_EQ(AboutFooter::version(QStringLiteral("2.3")), "2.3");
    EXPECT_EQ(AboutFooter::version(std::nullopt), "1.0");
}

} // namespace
