// The built program on the X server: a second start hands its files to the first one and
// ends, and SIGTERM ends the first one in order, giving the desktop's screenshot shortcuts back.

#include "MorvexProgram.h"

#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>

namespace {

// A stand-in for gsettings that keeps GNOME's three screenshot bindings in files.
const char* fakeGsettings = R"sh(#!/bin/sh
dir="$FAKE_GSETTINGS_DIR"
case "$1" in
list-keys) printf 'screenshot\nshow-screenshot-ui\nscreenshot-window\n' ;;
get) cat "$dir/$3" ;;
set) printf '%s' "$4" > "$dir/$3" ;;
reset) printf '%s' "$(cat "$dir/$3.default")" > "$dir/$3" ;;
*) exit 1 ;;
esac
)sh";

// xcb_connect gives back a connection object even when it fails, so the error has to be asked for,
// and the object is disconnected on failure too.
bool xServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return ok;
}

// Polls while collecting the first instance's error output, so it never blocks on a full pipe.
bool waitFor(QProcess& process, QByteArray& errors, const std::function<bool()>& done, int timeoutMs)
{
    // The condition is tested before the deadline, so one that already holds gives true even if no
    // time is left.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // A process that ends stops the wait at once instead of using up the timeout. The
        // condition is asked one last time, so a change during the final 20 ms still counts.
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return done();
        // No event loop turns here, so this call both paces the polling and lets QProcess read its
        // pipes and notice that the process has ended.
        process.waitForReadyRead(20);
        errors += process.readAllStandardError();
    }
    return true;
}

using TestSupport::catchesSigterm;
using TestSupport::readFile;
using TestSupport::writeFile;

TEST(SecondStart, HandsFilesToTheRunningInstanceAndSigtermGivesTheShortcutsBack)
{
    if (!xServerReachable())
        GTEST_SKIP() << "no X server reachable (scripts/test starts one)";
    // Declared before the processes, so it is destroyed after them: QProcess kills a child still
    // running when an assertion leaves the test, and then the directory goes.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    for (const char* sub : {"config/morvex", "runtime", "bin", "gsettings"})
        ASSERT_TRUE(dir.mkpath(QString::fromLatin1(sub)));
    // The XDG base directory rules want the runtime directory open to its owner alone, which
    // mkpath does not ensure.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(dir.filePath(QStringLiteral("config/morvex/defaults.json")), R"({"hasCompletedOnboarding": true})");

    const QString gsettings = dir.filePath(QStringLiteral("bin/gsettings"));
    writeFile(gsettings, fakeGsettings);
    QFile::setPermissions(gsettings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Shift+Ctrl+4 is also Morvex's area chord, so it takes that one over.
    const QByteArray areaBinding = "['<Shift><Primary>4']";
    const QString bindings = dir.filePath(QStringLiteral("gsettings"));
    // The value and its .default start out equal, since the script's reset copies the second over
    // the first.
    for (const char* key : {"screenshot", "show-screenshot-ui", "screenshot-window"}) {
        const QByteArray value = QByteArray(key) == "screenshot-window" ? areaBinding : QByteArray("['Print']");
        writeFile(bindings + QLatin1Char('/') + QLatin1String(key), value);
        writeFile(bindings + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".default"), value);
    }
    const QString windowBinding = bindings + QStringLiteral("/screenshot-window");

    QProcessEnvironment env = TestSupport::morvexEnvironment(dir.filePath(QStringLiteral("config")));
    // Both starts get this same directory, where the socket checked below appears, so they can
    // find each other.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("FAKE_GSETTINGS_DIR"), bindings);
    // The fake's directory goes in front, so a lookup of gsettings finds it before an installed
    // one.
    env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(TestSupport::morvexExecutable(), {});
    ASSERT_TRUE(first.waitForStarted(10000)) << qPrintable(first.errorString());
    QByteArray errors;
    // Both conditions matter: without a handler SIGTERM would simply kill the process, and without
    // the change to "[]", an empty list, there would be no shortcut to give back.
    ASSERT_TRUE(waitFor(first, errors, [&] { return catchesSigterm(first.processId()) && readFile(windowBinding) == "[]"; }, 60000))
        << "the first instance did not come up and take the shortcut: " << errors.toStdString();

    const QFileInfo socket(dir.filePath(QStringLiteral("runtime/morvex.socket")));
    ASSERT_TRUE(socket.exists());
    // Masks out everything but group and other read and write bits: mode 0600 leaves nothing and
    // passes, 0660 leaves two bits and fails.
    EXPECT_EQ(socket.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions()) << "only the owner may connect";

    const QString image = dir.filePath(QStringLiteral("shot.png"));
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(image));
    for (const QStringList& arguments : {QStringList{image}, QStringList{}}) {
        SCOPED_TRACE(arguments.isEmpty() ? "reopen" : "with a file");
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(dir.path());
        second.start(TestSupport::morvexExecutable(), arguments);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    // The running instance opens the file in an editor window of its own.
    EXPECT_TRUE(waitFor(
        first, errors, [&] { return !X11Tools::visibleWindows(first.processId(), QStringLiteral("^shot\\.png$")).isEmpty(); },
        30000))
        << errors.toStdString();

    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(30000)) << "still running after SIGTERM";
    // A process killed by the signal's default action would be reported as CrashExit, so this
    // shows that SIGTERM was handled.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    // The polls have already drained part of the error output into errors, so the message joins
    // that with the rest.
    EXPECT_EQ(first.exitCode(), 0) << (errors + first.readAllStandardError()).toStdString();
    EXPECT_EQ(readFile(windowBinding), areaBinding) << "the shortcut is given back";
}

} // namespace
