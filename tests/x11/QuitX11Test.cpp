// Ending the built morvex program while it works, as the session does (SIGTERM) and as a crash
// or the OOM killer does (SIGKILL): a quit ends with exit code 0 and no sanitizer report, and
// whatever ends it, the history and the settings are whole.

#include "ColourTiles.h"
#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "TestWindow.h"
#include "TextScreen.h"

#include "History/HistoryFiles.h"
#include "History/HistoryIndex.h"
#include "Platform/AtomicFileWriter.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

namespace F = HistoryFiles;
using X11Tools::xdotool;

QString historyDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvex/History");
}

// The history folder as the next start finds it.
struct HistoryOnDisk {
    bool indexReads = true;  // no index reads as an empty one
    QStringList named;       // the captures the index names
    QStringList savedPaths;  // where those of them were saved
    QStringList missing;     // named, but a base image or thumbnail is gone
    QStringList unnamed;     // capture files no entry names: the next start removes them
    QStringList sideFiles;   // writes cut short

    static HistoryOnDisk read()
    {
        HistoryOnDisk disk;
        const QDir dir(historyDir());
        if (QFile::exists(dir.filePath(F::indexName))) {
            const HistoryIndex::Decoded decoded = HistoryIndex::decode(TestSupport::readFile(dir.filePath(F::indexName)));
            disk.indexReads = !decoded.isDamaged();
            for (const HistoryEntry& entry : decoded.entries) {
                disk.named.append(F::stem(entry.id));
                if (entry.savedPath)
                    disk.savedPaths.append(*entry.savedPath);
                if (!QFile::exists(dir.filePath(F::baseImageName(entry.id))) || !QFile::exists(dir.filePath(F::thumbnailName(entry.id))))
                    disk.missing.append(F::stem(entry.id));
            }
        }
        const QSet<QString> named(disk.named.cbegin(), disk.named.cend());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (AtomicFileWriter::isSideFileName(name))
                disk.sideFiles.append(name);
            else if (F::isCaptureFileName(name) && !named.contains(name.left(36)))
                disk.unnamed.append(name);
        }
        return disk;
    }
    std::string describe() const
    {
        return QStringLiteral("index %1, named %2, missing files [%3], unnamed [%4], side files [%5]")
            .arg(indexReads ? QStringLiteral("reads") : QStringLiteral("damaged"))
            .arg(named.size())
            .arg(missing.join(QLatin1Char(' ')), unnamed.join(QLatin1Char(' ')), sideFiles.join(QLatin1Char(' ')))
            .toStdString();
    }
};

bool hasSanitizerReport(const QByteArray& output)
{
    return output.contains("runtime error") || output.contains("AddressSanitizer") || output.contains("LeakSanitizer");
}

// Twenty rounds of a fault, each at a moment picked at random (the seed is in the trace), with
// every capture saved into a folder of the rounds' own as a PNG as it is taken, into a history
// long enough to keep them all. After each round what the next start finds is checked: every
// capture in the save folder is in the history, with its files; a capture lost is told once.
class FaultRounds {
public:
    static constexpr int count = 20;

    FaultRounds() : m_seed(QRandomGenerator::global()->generate()), m_random(m_seed) {}

    QJsonObject defaults() const
    {
        return {
            {PreferenceKeys::afterCaptureActions, 4},
            {PreferenceKeys::saveLocationBookmark,
             QJsonObject{{QStringLiteral("$data"),
                          QString::fromLatin1(Preferences::saveFolderBookmark(m_saveFolder.path()).toBase64())}}},
            {PreferenceKeys::saveFormatAuto, false},
            {PreferenceKeys::retinaDownscale, false},
            {PreferenceKeys::historyRetentionCount, 500},
        };
    }
    // A moment between `fromMs` and `toMs`, and the trace of round `round` that names it.
    int moment(int fromMs, int toMs) { return int(m_random.bounded(fromMs, toMs)); }
    std::string trace(int round, int momentMs, const char* what) const
    {
        return QStringLiteral("seed %1, round %2: %3 at %4 ms").arg(m_seed).arg(round).arg(QLatin1String(what)).arg(momentMs).toStdString();
    }

    void expectEverySavedCaptureInTheHistory()
    {
        const HistoryOnDisk disk = HistoryOnDisk::read();
        QStringList lost;
        for (const QString& name : savedFiles()) {
            if (!disk.savedPaths.contains(m_saveFolder.filePath(name)))
                lost.append(name);
        }
        for (const QString& id : disk.missing)
            lost.append(QStringLiteral("entry without its files: ") + id);
        QStringList fresh;
        for (const QString& name : std::as_const(lost)) {
            if (!m_told.contains(name))
                fresh.append(name);
            m_told.insert(name);
        }
        EXPECT_TRUE(fresh.isEmpty()) << "saved but not in the history: " << qPrintable(fresh.join(QLatin1Char(' ')));
        m_roundsLosing += !fresh.isEmpty();
    }
    std::string summary() const
    {
        return QStringLiteral("%1 of %2 rounds left a saved capture out of the history; %3 captures saved")
            .arg(m_roundsLosing)
            .arg(count)
            .arg(savedFiles().size())
            .toStdString();
    }

private:
    QStringList savedFiles() const { return QDir(m_saveFolder.path()).entryList({QStringLiteral("*.png")}, QDir::Files); }

    QTemporaryDir m_saveFolder;
    const quint32 m_seed;
    QRandomGenerator m_random;
    QSet<QString> m_told;
    int m_roundsLosing = 0;
};

class QuitX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                         << "); scripts/test provides one";
        QString missing;
        if (!X11Tools::toolsInstalled({QStringLiteral("xdotool")}, &missing))
            GTEST_SKIP() << qPrintable(missing) << " is not installed (scripts/packages.txt lists it)";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        // Something to capture other than a black root.
        for (int i = 0; i < 4; ++i) {
            tiles.push_back(std::make_unique<TestWindow>(conn, ColourTiles::tile(i), ColourTiles::kColours[i], true));
            tiles.back()->map();
            tiles.back()->fill(QRect(QPoint(0, 0), ColourTiles::tile(i).size()), ColourTiles::kColours[i]);
            tiles.back()->sync();
        }
        // The program shares this run's data folder: captures of earlier checks are not ours.
        ASSERT_TRUE(QDir(historyDir()).removeRecursively());
    }
    void TearDown() override
    {
        tiles.clear();
        if (conn)
            xcb_disconnect(conn);
    }

    // Ends the program with `signal` and says how it went.
    void end(MorvexProgram& program, int signal, const char* during)
    {
        SCOPED_TRACE(during);
        ASSERT_EQ(::kill(pid_t(program.pid()), signal), 0);
        const std::optional<int> code = program.waitForExit();
        const QByteArray output = program.output();
        if (signal == SIGTERM) {
            EXPECT_EQ(code, 0) << output.toStdString();
            EXPECT_FALSE(hasSanitizerReport(output)) << output.toStdString();
        } else {
            EXPECT_FALSE(program.isRunning());
        }
        const HistoryOnDisk disk = HistoryOnDisk::read();
        EXPECT_TRUE(disk.indexReads && disk.missing.isEmpty()) << disk.describe();
        if (signal == SIGTERM) {
            EXPECT_TRUE(disk.unnamed.isEmpty() && disk.sideFiles.isEmpty()) << disk.describe();
        }
        const QByteArray settings = TestSupport::readFile(program.configFolder() + QStringLiteral("/morvex/defaults.json"));
        EXPECT_TRUE(QJsonDocument::fromJson(settings).isObject()) << "settings: " << settings.toStdString();
    }

    // Presses the full-screen chord `count` times.
    static void captureFullScreen(int count)
    {
        for (int i = 0; i < count; ++i)
            xdotool({"key", "ctrl+shift+3"});
    }
    // Waits until the index names a capture it did not name before.
    static bool historyTakesANewOne(const QStringList& before, int timeoutMs = 30000)
    {
        return TestSupport::waitUntil(
            [&] {
                const QStringList named = HistoryOnDisk::read().named;
                return std::any_of(named.cbegin(), named.cend(), [&](const QString& id) { return !before.contains(id); });
            },
            timeoutMs);
    }

    xcb_connection_t* conn = nullptr;
    std::vector<std::unique_ptr<TestWindow>> tiles;
};

} // namespace

TEST_F(QuitX11Test, QuittingDuringEachKindOfWorkEndsCleanly)
{
    const struct {
        const char* during;
        std::function<void(qint64 pid)> work;
    } cases[] = {
        {"a sound playing", [](qint64) { captureFullScreen(1); }},
        {"the recogniser loading", [](qint64 pid) {
             xdotool({"mousemove", "700", "600"});
             xdotool({"key", "ctrl+shift+2"});
             X11Tools::pointAt(pid, 230, 170);
         }},
        {"a recognition running", [](qint64 pid) {
             xdotool({"mousemove", "700", "600"});
             xdotool({"key", "ctrl+shift+2"});
             X11Tools::pointAt(pid, 230, 170);
             X11Tools::dragFrom(QPoint(230, 170), QPoint(330, 250));
         }},
        {"a history write", [](qint64) {
             captureFullScreen(1);
             historyTakesANewOne({});
             captureFullScreen(1);
         }},
        {"a burst of captures being encoded", [](qint64) {
             captureFullScreen(5);
             historyTakesANewOne({});
         }},
        {"a settings write", [](qint64) { xdotool({"key", "ctrl+shift+4"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        MorvexProgram program;
        ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::historyRetentionCount, 3}}));
        program.output();
        c.work(program.pid());
        end(program, SIGTERM, c.during);
        ASSERT_TRUE(QDir(historyDir()).removeRecursively());
    }
}

// Round after round on one history of three: a burst of captures, each round pruning, ended by
// a kill or by the session. A kill leaves an index that reads and names only captures whose
// files are there; a quit also leaves no file of a capture written but not indexed.
TEST_F(QuitX11Test, KilledOrQuitDuringBurstsTheHistoryStaysWhole)
{
    for (const int signal : {SIGKILL, SIGTERM}) {
        // Writes a kill cut short leave side files a quit need not tidy: a history of its own.
        ASSERT_TRUE(QDir(historyDir()).removeRecursively());
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(signal == SIGKILL ? "SIGKILL" : "SIGTERM").arg(round).toStdString());
            MorvexProgram program;
            ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::historyRetentionCount, 3}}));
            const QStringList before = HistoryOnDisk::read().named;
            captureFullScreen(4);
            // Once the first of the burst is in the index, the rest are being written.
            ASSERT_TRUE(historyTakesANewOne(before)) << program.output().toStdString();
            end(program, signal, signal == SIGKILL ? "killed" : "quit");
        }
    }
}

// Ten full-screen captures in a burst, each saved as it is taken, and the session's SIGTERM at
// a random moment of it, twenty times: each quit ends with exit code 0 and no sanitizer report,
// and after the restart every capture in the save folder is in the history with its files.
TEST_F(QuitX11Test, SigtermAtRandomMomentsOfBurstsKeepsEverySavedCaptureInTheHistory)
{
    FaultRounds rounds;
    std::unique_ptr<MorvexProgram> program;
    const auto restart = [&] {
        program = std::make_unique<MorvexProgram>();
        program->start(rounds.defaults());
    };
    ASSERT_NO_FATAL_FAILURE(restart());
    for (int round = 0; round < FaultRounds::count; ++round) {
        const int moment = rounds.moment(100, 2500);
        SCOPED_TRACE(rounds.trace(round, moment, "SIGTERM into the burst"));
        QStringList keys = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        for (int i = 0; i < 10; ++i)
            keys.append(QStringLiteral("ctrl+shift+3"));
        QProcess burst;
        burst.start(QStringLiteral("xdotool"), keys);
        ASSERT_TRUE(burst.waitForStarted(5000));
        TestSupport::waitUntil([] { return false; }, moment); // the moment the session picks
        ASSERT_EQ(::kill(pid_t(program->pid()), SIGTERM), 0);
        const std::optional<int> code = program->waitForExit(60000);
        burst.waitForFinished(10000);
        const QByteArray output = program->output();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_FALSE(hasSanitizerReport(output)) << output.toStdString();
        // What the next start finds; it takes the next round.
        ASSERT_NO_FATAL_FAILURE(restart());
        rounds.expectEverySavedCaptureInTheHistory();
    }
    std::cout << "SIGTERM in bursts: " << rounds.summary() << "\n";
}

namespace {

// An X server of the test's own with one large screen, killed in the middle of a capture.
class DisplayLossX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        QString missing;
        if (!X11Tools::toolsInstalled({QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, &missing))
            GTEST_SKIP() << qPrintable(missing) << " is not installed (scripts/packages.txt lists it)";
        if (qEnvironmentVariableIsSet("DISPLAY"))
            savedDisplay = qgetenv("DISPLAY");
        ASSERT_TRUE(QDir(historyDir()).removeRecursively());
    }
    void TearDown() override
    {
        program.reset();
        server.reset();
        if (savedDisplay)
            qputenv("DISPLAY", *savedDisplay);
        else
            qunsetenv("DISPLAY");
    }

    // A fresh server for the program (and the tools) to use.
    void startServer()
    {
        program.reset();
        server = std::make_unique<DesktopProgram>(QStringLiteral("Xvfb"), QStringList{"-displayfd", "1", "-screen", "0",
                                                                                      "7680x4320x24", "-nolisten", "tcp",
                                                                                      "-noreset"});
        const QByteArray number = server->firstLine();
        ASSERT_FALSE(number.isEmpty()) << "the private X server did not come up";
        qputenv("DISPLAY", ":" + number);
    }
    void startProgram(const QJsonObject& defaults)
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        program = std::make_unique<MorvexProgram>();
        ASSERT_NO_FATAL_FAILURE(program->start(defaults));
    }

    std::optional<QByteArray> savedDisplay;
    std::unique_ptr<DesktopProgram> server;
    std::unique_ptr<MorvexProgram> program;
};

} // namespace

// The X server ends (SIGTERM) at a random moment of a full-screen capture of a 7680 x 4320
// screen, twenty times: Morvex ends in order every time, with exit code 1 and the message, no
// crash and no sanitizer report, and after the restart every capture in the save folder is in
// the history with its files.
TEST_F(DisplayLossX11Test, LosingTheDisplayDuringACaptureEndsInOrderAndKeepsEverySavedCapture)
{
    FaultRounds rounds;
    int outOfOrder = 0; // ended by a signal, with a sanitizer report, or with exit 1 but no message
    ASSERT_NO_FATAL_FAILURE(startProgram(rounds.defaults()));
    for (int round = 0; round < FaultRounds::count; ++round) {
        const int moment = rounds.moment(30, 4000);
        SCOPED_TRACE(rounds.trace(round, moment, "the server killed after the chord"));
        xdotool({"key", "ctrl+shift+3"});
        TestSupport::waitUntil([] { return false; }, moment); // the moment the server dies
        ASSERT_EQ(::kill(pid_t(server->pid()), SIGTERM), 0);
        const std::optional<int> code = program->waitForExit(120000);
        const QByteArray output = program->output();
        const bool ended = code == 0 || code == 1;
        const bool said = code != 1 || output.contains("The X11 connection broke");
        EXPECT_TRUE(ended) << "ended by a signal or still running; " << output.toStdString();
        EXPECT_TRUE(said) << output.toStdString();
        EXPECT_FALSE(hasSanitizerReport(output)) << output.toStdString();
        outOfOrder += !ended || !said || hasSanitizerReport(output);
        // What the next start finds; it takes the next round.
        ASSERT_NO_FATAL_FAILURE(startProgram(rounds.defaults()));
        rounds.expectEverySavedCaptureInTheHistory();
    }
    std::cout << "X server killed during a capture: " << outOfOrder << " of " << FaultRounds::count
              << " rounds did not end in order; " << rounds.summary() << "\n";
}

// Quit while a large area is read: the reading is stopped, not waited for. It takes at most a
// second longer than the quit of the same program idle, after the same first capture (which
// loads the recogniser, so that the second reads at once). Before, it waited seconds for the
// reading.
TEST_F(QuitX11Test, QuittingWhileALargeAreaIsReadEndsWithinASecond)
{
    TextScreen text;
    text.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return text.windowHandle() && text.windowHandle()->isExposed(); }));
    const auto takeText = [](const MorvexProgram& program, QPoint from, QPoint to) {
        xdotool({"key", "ctrl+shift+2"});
        X11Tools::pointAt(program.pid(), from.x(), from.y());
        X11Tools::dragFrom(from, to);
    };
    // Milliseconds from SIGTERM to the exit, which must be clean.
    const auto quit = [](MorvexProgram& program, QByteArray& output) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
        const std::optional<int> code = program.waitForExit();
        const qint64 ms = clock.elapsed();
        output += program.output();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_FALSE(hasSanitizerReport(output)) << output.toStdString();
        return ms;
    };
    qint64 idle = 0, reading = 0;
    QByteArray output;
    for (const bool whileReading : {false, true}) {
        SCOPED_TRACE(whileReading ? "while reading" : "idle");
        MorvexProgram program;
        ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::traceCapture, true}}));
        takeText(program, QPoint(110, 70), QPoint(900, 320));
        ASSERT_TRUE(TestSupport::waitUntil([] { return !X11Tools::clipboardData(QStringLiteral("UTF8_STRING")).isEmpty(); }, 180000))
            << program.output().toStdString();
        output = program.output();
        if (!whileReading) {
            idle = quit(program, output);
            continue;
        }
        takeText(program, QPoint(1, 1), QPoint(1279, 799));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return (output += program.output()).contains("pixels in hand"); }, 60000))
            << output.toStdString();
        reading = quit(program, output);
    }
    EXPECT_LE(reading, idle + 1000) << "the quit waited for the reading (an idle quit took " << idle << " ms): " << output.toStdString();
}
