/*
 * Runs UpdateManager against a real AppcastUpdater that reads its feed from a small HTTP server in
 * the same process, and at the end against a fake updater whose signals the tests emit by hand. A
 * test sets the server's answer, starts a check, and lets the event loop run until the status
 * leaves checking or an alert is shown. Server and updater share one thread, so nothing is
 * answered until the loop turns. Checks must come after start(), which takes effect only once per
 * manager.
 */
#include "App/Services/UpdateManager.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeSoftwareUpdater.h"
#include "Platform/Linux/AppcastUpdater.h"
#include "Platform/Services.h"

#include "common/TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using Status = UpdateManager::Status;
using Platform::Linux::AppcastUpdater;

// Serves one fixed HTTP answer on the loopback interface and counts the requests.
class FeedServer : public QObject {
public:
    FeedServer()
    {
        // No port is given, so the system picks a free one and url() reads it back. Test runs side
        // by side therefore do not collide.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* peer = m_server.nextPendingConnection()) {
                connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                    m_request += peer->readAll();
                    // The request may come in pieces. Nothing is answered until the blank line
                    // that ends the HTTP headers has arrived.
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // The buffer belongs to the server and not to a connection, so it is emptied
                    // for the next request. This counts on requests coming one after another.
                    m_request.clear();
                    ++requests;
                    peer->write("HTTP/1.1 " + status + "\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes have been written. The disconnected
                    // signal then deletes the socket.
                    peer->disconnectFromHost();
                });
                connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(m_server.serverPort()); }

    QByteArray status = "200 OK";
    QByteArray body;
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_request;
};

QByteArray feed(const QByteArray& items)
{
    // The up prefix is bound to a namespace here, and the version attributes written by item()
    // depend on that binding.
    return R"(<?xml version="1.0"?><rss version="2.0" xmlns:up="https://example.com/appcast"><channel><title>Morvex</title>)"
        + items + "</channel></rss>";
}

QByteArray item(const char* version, const char* display, const char* link)
{
    // The up:version attribute is the build number that gets compared, and up:shortVersionString
    // is the text shown to the user. The link goes in unescaped, so it must already be valid XML
    // text.
    return QByteArray("<item><title>Morvex</title><link>") + link + "</link><enclosure url=\"https://example.com/m.tar\" up:version=\""
        + version + "\" up:shortVersionString=\"" + display + "\"/></item>";
}

// What the updater's user interface was asked to show.
struct ShownAlerts : Platform::SoftwareUpdater::UserDriver {
    // The page follows the version after one blank. An update without a page therefore reads
    // "found 2.5 " with the blank left at the end.
    void showUpdateFound(const QString& version, const QUrl& page) override { shown << QStringLiteral("found ") + version + QLatin1Char(' ') + page.toString(); }
    void showUpToDate() override { shown << QStringLiteral("up to date"); }
    void showUpdateError(const QString&) override { shown << QStringLiteral("error"); }
    QStringList shown;
};

class UpdateManagerFeedTest : public testing::Test {
protected:
    // Runs after all members exist, so the updater was built before the feed address was stored
    // and has to look the address up later.
    UpdateManagerFeedTest()
    {
        defaults.set(AppcastUpdater::feedURLKey, server.url());
        updater.setUserDriver(&alerts);
    }
    // The order of the members matters: the updater keeps using the defaults and the manager uses
    // the updater, so each is declared after what it needs and destroyed before it.
    FeedServer server;
    Platform::DefaultsStore defaults;
    // 41 is the build that counts as installed. A feed item is an update only when its number is
    // higher.
    AppcastUpdater updater{defaults, QStringLiteral("41")};
    UpdateManager manager{updater};
    ShownAlerts alerts;
};

// Covers the three ways a background probe can end. In the first case the feed offers builds 40
// and 42 to the installed 41, so 42 wins and its display version 2.4 ends up in the status.
TEST_F(UpdateManagerFeedTest, TheSilentProbeAtStartSetsTheStatusFromTheFeed)
{
    const struct {
        const char* name;
        QByteArray status;
        QByteArray body;
        Status expected;
    } cases[] = {
        {"newer build", "200 OK", feed(item("40", "2.2", "https://example.com/2.2") + item("42", "2.4", "https://example.com/2.4")),
         Status::available(QStringLiteral("2.4"))},
        {"same build", "200 OK", feed(item("41", "2.3", "https://example.com/2.3")), Status{Status::Kind::upToDate, {}}},
        {"empty feed", "200 OK", feed(""), Status{Status::Kind::upToDate, {}}},
        {"server error", "500 Internal Server Error", "", Status{Status::Kind::failed, {}}},
        {"not a feed", "200 OK", "<html><body>hello", Status{Status::Kind::failed, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.status = c.status;
        server.body = c.body;
        // Each case gets its own store, updater and manager, since a manager starts only once and
        // an earlier result must not carry over.
        Platform::DefaultsStore store;
        store.set(AppcastUpdater::feedURLKey, server.url());
        AppcastUpdater feedUpdater(store, QStringLiteral("41"));
        UpdateManager fresh(feedUpdater);
        fresh.start();
        // The answer needs the event loop, which has not run since start(), so the status must
        // still be checking at this point.
        EXPECT_EQ(fresh.status().kind, Status::Kind::checking);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return fresh.status().kind != Status::Kind::checking; }, 10000));
        EXPECT_EQ(fresh.status(), c.expected);
    }
    EXPECT_TRUE(alerts.shown.isEmpty()) << "a silent probe shows nothing";
}

TEST_F(UpdateManagerFeedTest, TheLastCheckDateIsWhenTheFeedWasLastReadAndOutlivesTheUpdater)
{
    server.status = "500 Internal Server Error";
    EXPECT_FALSE(manager.lastUpdateCheckDate()) << "not started";
    // One millisecond of slack keeps the lower bound valid if the recorded time is rounded down.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    manager.start();
    EXPECT_FALSE(manager.lastUpdateCheckDate()) << "no check has ended yet";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.status().kind != Status::Kind::checking; }, 10000));
    const std::optional<QDateTime> checked = manager.lastUpdateCheckDate();
    ASSERT_TRUE(checked);
    EXPECT_GE(*checked, before);
    EXPECT_LE(*checked, QDateTime::currentDateTimeUtc());
    // A failed check is still a check; the next run knows it too.
    AppcastUpdater nextRun(defaults, QStringLiteral("41"));
    // The second updater shares only the defaults store with the first, so an equal date proves
    // that the date was written there.
    EXPECT_EQ(nextRun.lastUpdateCheckDate(), checked);
}

TEST_F(UpdateManagerFeedTest, WithAutomaticChecksOffStartSendsNoProbeAndStartsOnlyOnce)
{
    // Must be stored before start(), which is the point where the setting decides whether a probe
    // goes out.
    defaults.set(AppcastUpdater::automaticChecksKey, false);
    manager.start();
    manager.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.status(), Status{});
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());
    EXPECT_EQ(server.requests, 0);

    // With checks allowed again, a start that had any effect would now send a probe. No request
    // shows that the earlier call already used up the one start.
    defaults.set(AppcastUpdater::automaticChecksKey, true);
    manager.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0) << "a second start does nothing";
}

TEST_F(UpdateManagerFeedTest, TheUsersCheckAnswersThroughTheUserInterfaceAndKeepsToWebPages)
{
    // The item is a valid newer build, but its link is not a web address. The update must still be
    // reported while the link is dropped.
    server.body = feed(item("43", "2.5", "javascript:alert(1)"));
    manager.checkForUpdates();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests, 0) << "nothing before start";

    // Keeps start() from sending its own probe, so the answers below can only come from the user's
    // check.
    defaults.set(AppcastUpdater::automaticChecksKey, false);
    manager.start();
    manager.checkForUpdates();
    EXPECT_EQ(manager.status(), Status{}) << "the user's check never shows as checking";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !alerts.shown.isEmpty(); }, 10000));
    // The version is there and the page is empty, which leaves the trailing blank.
    EXPECT_EQ(alerts.shown, QStringList{QStringLiteral("found 2.5 ")});
    EXPECT_EQ(manager.status(), Status::available(QStringLiteral("2.5")));

    // A failing cycle that was not a background check leaves the status alone.
    server.status = "404 Not Found";
    // Without clearing, the wait below would end at once on the alert of the first check.
    alerts.shown.clear();
    manager.checkForUpdates();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !alerts.shown.isEmpty(); }, 10000));
    EXPECT_EQ(alerts.shown, QStringList{QStringLiteral("error")});
    EXPECT_EQ(manager.status(), Status::available(QStringLiteral("2.5")));
}

TEST_F(UpdateManagerFeedTest, CheckNowEndsInAnOutcomeOrSaysWhyNoCheckCouldStart)
{
    // Called before start() on purpose. Unlike checkForUpdates(), which stays silent in that
    // state, checkNow() must fail with a reason that can be shown.
    manager.checkNow();
    EXPECT_EQ(manager.status().kind, Status::Kind::failed);
    EXPECT_EQ(manager.failureReason(), "updates have not started yet");

    defaults.set(AppcastUpdater::automaticChecksKey, false);
    manager.start();
    // Changed after start(), so the address is read again for each check. A file address does not
    // count as a feed, and the check fails before any request is made.
    defaults.set(AppcastUpdater::feedURLKey, QStringLiteral("file:///etc/passwd"));
    manager.checkNow();
    EXPECT_EQ(manager.status().kind, Status::Kind::failed);
    EXPECT_EQ(manager.failureReason(), "no update feed is set up for this build");
    EXPECT_EQ(server.requests, 0);

    defaults.set(AppcastUpdater::feedURLKey, server.url());
    server.body = feed(item("41", "2.3", "https://example.com/2.3"));
    manager.checkNow();
    EXPECT_EQ(manager.status().kind, Status::Kind::checking);
    manager.checkNow(); // a second press while it runs changes nothing
    EXPECT_EQ(manager.status().kind, Status::Kind::checking);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.status().kind != Status::Kind::checking; }, 10000));
    EXPECT_EQ(manager.status().kind, Status::Kind::upToDate);
    // Covers the whole test so far: neither the two refused checks nor the second press reached
    // the server.
    EXPECT_EQ(server.requests, 1);
    EXPECT_TRUE(alerts.shown.isEmpty()) << "the row answers, not a dialog";

    server.status = "500 Internal Server Error";
    manager.checkNow();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.status().kind != Status::Kind::checking; }, 10000));
    EXPECT_EQ(manager.status().kind, Status::Kind::failed);
    // Only the start of the reason is compared, as the part in brackets depends on the network
    // error.
    EXPECT_TRUE(manager.failureReason().startsWith("verify your connection and try again (")) << manager.failureReason().toStdString();
}

TEST_F(UpdateManagerFeedTest, CheckNowWhileTheUsersCheckRunsWaitsForItsAnswer)
{
    defaults.set(AppcastUpdater::automaticChecksKey, false);
    manager.start();
    server.body = feed(item("43", "2.5", "https://example.com/2.5"));
    manager.checkForUpdates(); // from the tray menu
    // The rest of the test means something only while the user's check is still under way.
    ASSERT_TRUE(updater.isChecking());
    // The updater is busy, so no second check can begin. The status moves to checking all the same
    // and takes its result from the cycle already running.
    manager.checkNow();
    EXPECT_EQ(manager.status().kind, Status::Kind::checking) << manager.failureReason().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.status().kind != Status::Kind::checking; }, 10000));
    EXPECT_EQ(manager.status(), Status::available(QStringLiteral("2.5")));
    // The status can settle before the updater has ended its cycle, so the end is awaited before
    // the next check is started below.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !updater.isChecking(); }, 10000));
    EXPECT_EQ(server.requests, 1) << "the feed is read once";

    // The running check fails: the row says why.
    server.status = "500 Internal Server Error";
    // The same overlap with a failing answer. A user's check alone would leave the status as it
    // was, but checkNow() has joined it, so the failure must show there.
    manager.checkForUpdates();
    manager.checkNow();
    EXPECT_EQ(manager.status().kind, Status::Kind::checking);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.status().kind != Status::Kind::checking; }, 10000));
    EXPECT_EQ(manager.status().kind, Status::Kind::failed);
    EXPECT_TRUE(manager.failureReason().startsWith("verify your connection and try again (")) << manager.failureReason().toStdString();
    // Lets the cycle end before the fixture takes the updater and the server down.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !updater.isChecking(); }, 10000));
}

// At start the manager takes its flags over from the updater. Writing them back at that moment
// would turn plain defaults into stored choices, so isStored() must stay false until a flag is
// really set.
TEST_F(UpdateManagerFeedTest, FlagWritesReachTheUpdaterButTheCopyAtStartWritesNothing)
{
    manager.start();
    EXPECT_FALSE(defaults.isStored(AppcastUpdater::automaticChecksKey));
    EXPECT_FALSE(defaults.isStored(AppcastUpdater::automaticDownloadsKey));
    manager.setAutomaticallyDownloadsUpdates(true);
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    EXPECT_TRUE(defaults.isStored(AppcastUpdater::automaticDownloadsKey));
}

TEST(UpdateManager, StatusEquality)
{
    EXPECT_EQ(Status::available(QStringLiteral("2.4")), Status::available(QStringLiteral("2.4")));
    EXPECT_NE(Status::available(QStringLiteral("2.4")), Status::available(QStringLiteral("2.5")));
    // The kind takes part in the comparison: an available update with an empty version still
    // differs from the initial status.
    EXPECT_NE(Status::available(QString()), Status{});
}

// Emits the updater's signals directly, which allows orders of events that are hard to bring about
// with a server.
TEST(UpdateManager, ReportsMoveTheStatusAndTheInstallFlag)
{
    Platform::Fake::FakeSoftwareUpdater updater;
    UpdateManager manager(updater);
    manager.start();
    EXPECT_EQ(updater.probes, 1);
    EXPECT_EQ(manager.status().kind, Status::Kind::checking);

    emit updater.didNotFindUpdate();
    // By now the status is already up to date and no longer checking, so the error that closes the
    // cycle has nothing to fail.
    emit updater.didFinishUpdateCycle(QStringLiteral("offline"));
    EXPECT_EQ(manager.status().kind, Status::Kind::upToDate) << "an error only fails a running background check";
    emit updater.didFindValidUpdate(QStringLiteral("2.4"));
    emit updater.didFinishUpdateCycle(QStringLiteral("offline"));
    EXPECT_EQ(manager.status(), Status::available(QStringLiteral("2.4")));

    // When the updater cannot check, a background check must neither probe nor move the status to
    // checking, because no result would follow to end that state.
    updater.canCheck = false;
    manager.checkForUpdatesInBackground();
    EXPECT_EQ(updater.probes, 1);
    EXPECT_EQ(manager.status(), Status::available(QStringLiteral("2.4")));

    // Qt signals are ordinary member functions, so both can be called through a pointer. Either
    // one alone must raise the install flag, and an abort must lower it again.
    for (const auto report : {&Platform::SoftwareUpdater::willInstallUpdate, &Platform::SoftwareUpdater::willRelaunchApplication}) {
        emit(updater.*report)();
        EXPECT_TRUE(manager.isInstallingUpdate());
        emit updater.didAbortWithError(QStringLiteral("disk full"));
        EXPECT_FALSE(manager.isInstallingUpdate());
    }
    // The manager acts as the updater's delegate: it says that it supports gentle reminders and
    // declines to have a scheduled update shown.
    EXPECT_TRUE(updater.delegate()->supportsGentleScheduledUpdateReminders());
    EXPECT_FALSE(updater.delegate()->shouldShowScheduledUpdate());
}

} // namespace
