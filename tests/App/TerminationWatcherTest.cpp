/*
 * Raises real SIGTERM and SIGINT in the test process and checks that a live watcher turns them
 * into a signal delivered by the Qt event loop, and that its destruction puts the default action
 * back.
 */
#include "App/TerminationWatcher.h"
#include "common/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationWatcher, TurnsSignalsIntoOneRequestOnTheEventLoop)
{
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminationWatcher watcher;
        ASSERT_TRUE(watcher.isActive());
        // The spy is attached before the raise, so a request sent too early, from inside the
        // handler, would be counted as well.
        QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);

        ASSERT_EQ(::raise(c.signal), 0); // the process survives: the handler only notes it
        EXPECT_EQ(spy.count(), 0) << "nothing happens inside the signal handler";
        ASSERT_TRUE(TestSupport::waitUntil([&] { return spy.count() > 0; }));
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), c.signal);

        // Signals that pile up before the loop runs make one request.
        ASSERT_EQ(::raise(c.signal), 0);
        ASSERT_EQ(::raise(c.signal), 0);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return spy.count() > 0; }));
        // One more pass of the loop gives a second, unwanted request the chance to arrive before
        // the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(TerminationWatcher, RestoresTheDefaultActionWhenGone)
{
    {
        // The inner scope destroys the watcher before the action is read.
        TerminationWatcher watcher;
    }
    struct sigaction action {};
    // With a null new action, sigaction only reads the current one.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}
