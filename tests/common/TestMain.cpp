// Shared main of every test executable: a QApplication on the offscreen platform, private
// XDG folders, and fresh fakes of the platform services before each test.

#include "Platform/Fake/FakeServices.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

namespace {

class FreshFakes : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Platform::Fake::installFakeServices(); }
};

// Each failed check once more after the summary, shortened: a long run's log is read from its
// end, where the failures' own lines are far above.
class FailureRecap : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override
    {
        m_current = std::string(test.test_suite_name()) + '.' + test.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { m_current = "between tests"; }

    // Called with gtest's own lock held: nothing here may ask gtest for anything.
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        std::string line = m_current;
        line += std::string(" at ") + (result.file_name() ? result.file_name() : "?") + ':' + std::to_string(result.line_number());
        std::string message = result.message();
        if (message.size() > maxMessage)
            message = message.substr(0, maxMessage) + " [...]";
        m_failures.push_back(line + '\n' + message);
    }

    void print() const
    {
        if (m_failures.empty())
            return;
        std::printf("\nWhat failed:\n");
        for (size_t i = 0; i < m_failures.size() && i < maxShown; ++i)
            std::printf("%s\n", m_failures[i].c_str());
        if (m_failures.size() > maxShown)
            std::printf("and %zu more failed checks above\n", m_failures.size() - maxShown);
        std::fflush(stdout);
    }

private:
    static constexpr size_t maxMessage = 1500;
    static constexpr size_t maxShown = 8;
    std::string m_current = "set-up";
    std::vector<std::string> m_failures;
};

// The threads of Qt's pools that are still on their way out, told by the name Qt gives them.
int poolThreadsLeft()
{
    int left = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)")
            ++left;
    }
    closedir(tasks);
    return left;
}

// A pool lets its threads go when it is destroyed, at exit, and each then ends on its own: once
// its pool has waited for it and gone, only the thread's own storage still holds Qt's record of
// it until it has ended, and the leak check at exit, which does not look there, would report the
// record of one that had not ended yet. Registered before any pool exists, this runs after every
// pool is destroyed and before the check.
void awaitPoolThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (poolThreadsLeft() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

int main(int argc, char* argv[])
{
    std::atexit(awaitPoolThreads);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MORVEX_TEST_MODE", "1");

    // Nothing a test does may reach the real user's folders.
    QTemporaryDir home;
    if (!home.isValid())
        return 3;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, path.toUtf8());
    }
    qputenv("HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new FreshFakes); // gtest owns listeners
    auto* recap = new FailureRecap;
    listeners.Append(recap);
    const int result = RUN_ALL_TESTS();
    recap->print();
    // End as the program does, through the event loop, so that what tidies up at quit runs: a
    // recognition a test left going must not outlive the recogniser's statics.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
