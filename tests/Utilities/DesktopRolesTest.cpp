// The login item, the default opener and the taskbar presence over the platform fakes.

#include "Platform/Fake/FakeDefaultOpener.h"
#include "Platform/Fake/FakeLoginItemService.h"
#include "Platform/Fake/FakeWindowActivation.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Utilities/DefaultImageEditor.h"
#include "Utilities/DockIcon.h"
#include "Utilities/LaunchAtLogin.h"

#include "common/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Platform::LoginItemService;

// Counts the posts of one notification from now on.
class PostCounter : public QObject {
public:
    // Create it before the calls to be counted. The object passes itself as the observer.
    explicit PostCounter(const QString& name)
    {
        Platform::NotificationCenter::shared().observe(name, this, [this](const QVariant&) { ++count; });
    }
    int count = 0;
};

TEST(LaunchAtLogin, ChangesOnlyWhatDiffersAndAnnouncesEveryChangeAlsoAFailedOne)
{
    auto& service = Platform::services().get<Platform::Fake::FakeLoginItemService>();
    PostCounter posts(Platform::Notifications::loginItemChanged);

    // The entry is off at the start, so this asks for what already holds: the service is not
    // changed and nothing is posted.
    LaunchAtLogin::set(false);
    EXPECT_EQ(service.changes, 0);
    EXPECT_EQ(posts.count, 0);

    LaunchAtLogin::set(true);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(posts.count, 1);
    LaunchAtLogin::set(true);
    EXPECT_EQ(service.changes, 1);
    EXPECT_EQ(posts.count, 1);

    // From here the fake refuses changes. The entry stays on, but the post still goes out, so a
    // listener can read the real state again.
    service.failure = QStringLiteral("read-only folder");
    LaunchAtLogin::set(false);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(posts.count, 2);
}

// The first run turns the entry on only for a user who never chose; a user's own "off" stays,
// also when the first run comes again.
TEST(LaunchAtLogin, FirstRunEnablesOnlyWhenNothingWasChosen)
{
    auto& service = Platform::services().get<Platform::Fake::FakeLoginItemService>();
    LaunchAtLogin::enableUnlessChosen();
    EXPECT_TRUE(LaunchAtLogin::isEnabled()) << "never chosen: on";

    LaunchAtLogin::set(false); // the user turns it off in the settings
    LaunchAtLogin::enableUnlessChosen();
    EXPECT_FALSE(LaunchAtLogin::isEnabled()) << "the user's off stays off";
    // One change for turning on and one for the user's off; the second first run added none.
    EXPECT_EQ(service.changes, 2);
}

TEST(LaunchAtLogin, AnOffChosenBeforeTheFirstRunStaysOff)
{
    auto& service = Platform::services().get<Platform::Fake::FakeLoginItemService>();
    LaunchAtLogin::set(false); // already off: nothing changes, but the choice counts
    LaunchAtLogin::enableUnlessChosen();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(service.changes, 0);
    // The choice is remembered even though the service saw no change, and that is what holds
    // enableUnlessChosen back.
    EXPECT_TRUE(LaunchAtLogin::hasBeenChosen());
}

// Runs DefaultImageEditor over a fake desktop that holds requests until answerAll, so a test can
// look at the state between the question and the answer. The record maps an image type to the
// handler that had it before the takeover, and lives in the defaults store.
class DefaultImageEditorTest : public testing::Test {
protected:
    Platform::Fake::FakeDefaultOpener& desktop() { return Platform::services().get<Platform::Fake::FakeDefaultOpener>(); }
    Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    QVariantMap record() { return defaults().dictionary(PreferenceKeys::defaultEditorPreviousHandlers).value_or(QVariantMap()); }

    // Answers the requests and lets the notification arrive.
    void answer()
    {
        // Answers first, then events: the notification that follows the answers may still sit in
        // the event queue.
        desktop().answerAll();
        QCoreApplication::processEvents();
    }

    // Counts from the construction of the fixture on, so the totals cover every set call of a
    // test.
    PostCounter posts{Platform::Notifications::defaultEditorChanged};
};

TEST_F(DefaultImageEditorTest, TakesOverBothTypesAndGivesThemBackToTheFormerHandlers)
{
    desktop().defaults = {{QStringLiteral("image/png"), QStringLiteral("viewer.desktop")},
                          {QStringLiteral("image/jpeg"), QStringLiteral("photos.desktop")}};
    desktop().installed = {QStringLiteral("viewer.desktop"), QStringLiteral("photos.desktop")};
    desktop().imageViewer = QStringLiteral("system-viewer.desktop");
    EXPECT_FALSE(DefaultImageEditor::isDefault());

    DefaultImageEditor::set(true);
    // The former handlers are written down before any answer arrives; once the types have changed
    // hands, the old ones could no longer be read from the desktop.
    EXPECT_EQ(record(), (QVariantMap{{QStringLiteral("image/png"), QStringLiteral("viewer.desktop")},
                                     {QStringLiteral("image/jpeg"), QStringLiteral("photos.desktop")}}));
    EXPECT_EQ(posts.count, 0) << "only after the answers";
    answer();
    EXPECT_TRUE(DefaultImageEditor::isDefault());
    // One post for the whole takeover, although two types were asked for.
    EXPECT_EQ(posts.count, 1);

    // Taking over again keeps the record of what came before.
    DefaultImageEditor::set(true);
    answer();
    // By now the current handler is the application itself. Recording that would lose
    // viewer.desktop and leave nothing to give back.
    EXPECT_EQ(record().value(QStringLiteral("image/png")), QStringLiteral("viewer.desktop"));

    DefaultImageEditor::set(false);
    answer();
    EXPECT_EQ(desktop().defaults.value(QStringLiteral("image/png")), QStringLiteral("viewer.desktop"));
    EXPECT_EQ(desktop().defaults.value(QStringLiteral("image/jpeg")), QStringLiteral("photos.desktop"));
    // Both types went back, so the record is gone and a later takeover can start a new one.
    EXPECT_FALSE(defaults().isStored(PreferenceKeys::defaultEditorPreviousHandlers));
    // One post for each of the three set calls, the repeated takeover included.
    EXPECT_EQ(posts.count, 3);
}

TEST_F(DefaultImageEditorTest, WithoutARecordOrAnInstalledFormerHandlerTheSystemViewerGetsTheTypes)
{
    desktop().imageViewer = QStringLiteral("system-viewer.desktop");
    // PNG has a record, but gone.desktop is not among the installed handlers; JPEG has no record
    // at all. Both end at the system viewer.
    defaults().set(PreferenceKeys::defaultEditorPreviousHandlers, QVariantMap{{QStringLiteral("image/png"), QStringLiteral("gone.desktop")}});
    DefaultImageEditor::set(false);
    answer();
    EXPECT_EQ(desktop().requests, (QStringList{QStringLiteral("image/png=system-viewer.desktop"),
                                               QStringLiteral("image/jpeg=system-viewer.desktop")}));

    // No viewer either: nothing is asked, and the answer still comes once.
    desktop().imageViewer.reset();
    desktop().requests.clear();
    DefaultImageEditor::set(false);
    answer();
    EXPECT_TRUE(desktop().requests.isEmpty());
    EXPECT_EQ(posts.count, 2);
}

TEST_F(DefaultImageEditorTest, ARefusedHandBackKeepsTheRecordOfThatType)
{
    defaults().set(PreferenceKeys::defaultEditorPreviousHandlers,
                   QVariantMap{{QStringLiteral("image/png"), QStringLiteral("viewer.desktop")},
                               {QStringLiteral("image/jpeg"), QStringLiteral("photos.desktop")}});
    desktop().installed = {QStringLiteral("viewer.desktop"), QStringLiteral("photos.desktop")};
    desktop().refused = {QStringLiteral("image/jpeg")};
    DefaultImageEditor::set(false);
    answer();
    // Records are dropped per type: PNG went back and loses its entry, JPEG was refused and keeps
    // photos.desktop for another try.
    EXPECT_EQ(record(), (QVariantMap{{QStringLiteral("image/jpeg"), QStringLiteral("photos.desktop")}}));
    EXPECT_EQ(posts.count, 1);

    desktop().refused.clear();
    // The second try hands back JPEG, the one type left in the record, and the emptied record is
    // removed from the store.
    DefaultImageEditor::set(false);
    answer();
    EXPECT_EQ(desktop().defaults.value(QStringLiteral("image/jpeg")), QStringLiteral("photos.desktop"));
    EXPECT_FALSE(defaults().isStored(PreferenceKeys::defaultEditorPreviousHandlers));
}

// Drives one DockIcon through claims that stand for open windows. One fake records which windows
// were activated, the other holds the scene from which the next window is picked.
class DockIconTest : public testing::Test {
protected:
    Platform::Fake::FakeWindowActivation& activation() { return Platform::services().get<Platform::Fake::FakeWindowActivation>(); }
    Platform::Fake::FakeWindowServer& server() { return Platform::services().get<Platform::Fake::FakeWindowServer>(); }

    // The defaults describe an ordinary window: layer 0, on screen, 400 by 300, opaque. A case
    // names only what differs.
    static Platform::WindowInfo window(Platform::WindowId id, qint64 pid, int layer = 0, Platform::Rect bounds = {0, 0, 400, 300},
                                       double alpha = 1)
    {
        Platform::WindowInfo w;
        w.id = id;
        w.ownerPid = pid;
        w.layer = layer;
        w.bounds = bounds;
        w.onScreen = true;
        w.alpha = alpha;
        return w;
    }

    // Opens a window, lets the user visit `previous` and come back, closes the window while
    // Morvex is active; the windows the activation went to.
    std::vector<Platform::WindowId> closeLastWindow(qint64 previous)
    {
        // Claim, other application, own application, release: the release has to come last, as it
        // is what sets off the hand-over of the focus.
        icon.acquireClaim();
        activation().becomeActive(previous);
        activation().becomeActive(QCoreApplication::applicationPid()); // Morvex's own window never counts
        icon.releaseClaim();
        // The release takes effect in a later turn of the loop, so the activations can be read
        // only after this.
        QCoreApplication::processEvents();
        return {activation().activated.begin(), activation().activated.end()};
    }

    DockIcon icon;
    // Answers the active check installed in the focus test; true means that the application holds
    // the focus and has one to pass on.
    bool active = true;
};

TEST_F(DockIconTest, TheTaskbarEntryFollowsTheClaimsAndSurvivesACloseAndOpenInOneTurn)
{
    EXPECT_FALSE(icon.isInTaskbar());
    // Reports the application as inactive throughout, so the closes below must leave the focus
    // alone.
    icon.setActiveCheck([] { return false; });
    icon.acquireClaim();
    icon.acquireClaim();
    // Two claims less one leave one, enough to keep the entry.
    icon.releaseClaim();
    QCoreApplication::processEvents();
    EXPECT_TRUE(icon.isInTaskbar());

    icon.releaseClaim();
    icon.acquireClaim(); // the same turn of the loop
    QCoreApplication::processEvents();
    // The count is back at 1 before the loop runs, so the deferred step finds a claim and keeps
    // the entry.
    EXPECT_TRUE(icon.isInTaskbar());

    icon.releaseClaim();
    icon.releaseClaim(); // unbalanced
    QCoreApplication::processEvents();
    // The extra release stops at 0. With a count of -1 the next claim would only reach 0, and an
    // open window would have no entry.
    EXPECT_EQ(icon.claims(), 0);
    EXPECT_FALSE(icon.isInTaskbar());
    EXPECT_TRUE(activation().activated.isEmpty()) << "not active: nobody gets the focus";
}

TEST_F(DockIconTest, FocusGoesToThePreviousApplicationElseTheFrontWindowElseTheDesktop)
{
    const qint64 own = QCoreApplication::applicationPid();
    // Windows are listed front to back. Window 3 wins the first case although 2 is further
    // forward, because its owner was active before. In the second, 3 is only 30 wide and 4 has
    // alpha 0, so the front window 2 is taken. Layer 3 floats above ordinary windows and is passed
    // over; layer -1000 is the desktop and serves when no ordinary window is there.
    const struct {
        const char* name;
        QList<Platform::WindowInfo> windows;
        qint64 previous;
        std::vector<Platform::WindowId> expected;
    } cases[] = {
        {"previous application", {window(1, own), window(2, 200), window(3, 100)}, 100, {3}},
        {"previous one only tiny or hidden",
         {window(2, 200), window(3, 100, 0, {0, 0, 30, 300}), window(4, 100, 0, {0, 0, 400, 300}, 0.0)}, 100, {2}},
        {"previous one gone, floating windows passed over", {window(5, 300, 3), window(6, 400)}, 100, {6}},
        {"only the desktop", {window(7, 500, -1000)}, 100, {7}},
        {"nothing", {window(8, 600, 3)}, 700, {}},
    };
    icon.setActiveCheck([this] { return active; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes and the icon are shared by the cases, so the recorded activations and the
        // scene are emptied to keep one case out of the next.
        activation().activated.clear();
        server().clearScene();
        for (auto it = c.windows.rbegin(); it != c.windows.rend(); ++it) // each in front of the ones so far
            server().addWindow(*it, Qt::gray);
        // An empty list means that no window was suitable, as with the lone floating window of the
        // last case.
        EXPECT_EQ(closeLastWindow(c.previous), c.expected);
    }
}

} // namespace
