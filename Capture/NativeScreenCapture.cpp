/*
 * Grabs a screen area or a window by running an external program that writes an image file, then
 * decoding that file. displayRect() and window() build the arguments and pass them to capture(),
 * which hides our windows and queues runTool() on a pool of its own. The result comes back through
 * a future, and a null image stands for failure. The test program name and the output folder are
 * shared between threads, each behind its own mutex.
 */
#include "Capture/NativeScreenCapture.h"

#include "Capture/CaptureChrome.h"
#include "Capture/CaptureTrace.h"
#include "Capture/DisplayHelpers.h"
#include "Platform/FutureWatch.h"
#include "Platform/Services.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <cmath>
#include <memory>

namespace {

QMutex g_lock;
QString g_toolForTesting;

QString toolProgram()
{
    QMutexLocker lock(&g_lock);
    if (!g_toolForTesting.isEmpty())
        return g_toolForTesting;
    return QStringLiteral("import");
}

QThreadPool& toolPool()
{
    // Kept apart from the global pool, so a slow tool does not hold up other background work.
    static QThreadPool pool; // each run blocks one of these threads until the tool exits
    return pool;
}

QImage decode(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

// Runs the tool into a fresh file of the private folder, reads it and deletes it. Off the
// main thread.
QImage runTool(const QString& program, const QStringList& arguments)
{
    const QString folder = NativeScreenCapture::outputFolder();
    if (folder.isEmpty())
        return {};
    // A new UUID for each run keeps runs that overlap from writing to the same file.
    const QString path = folder + QStringLiteral("/morvex-shot-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".tiff");

    QProcess process;
    process.setProgram(program);
    process.setArguments(QStringList(arguments) << path);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // False when the program cannot be started, for example because it is not installed; the wait
    // for its exit and the decoding are then skipped.
    bool ok = process.waitForStarted();
    if (ok) {
        CaptureTrace::mark([&] { return QStringLiteral("t2 spawned pid ") + QString::number(process.processId()); });
        // Waits without a time limit. The exit status is checked before the exit code because the
        // code means nothing after a crash.
        ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    CaptureTrace::mark([&] { return QStringLiteral("t3 tool exited (ok ") + (ok ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'); });

    QImage image;
    if (ok) {
        image = decode(path);
        if (!image.isNull())
            CaptureTrace::mark([&] { return QStringLiteral("t4 decoded ") + QString::number(image.width()) + QChar(0x00D7) + QString::number(image.height()); });
    }
    // Reached on failure too, since a tool that failed may have left a partial file.
    QFile::remove(path);
    return image;
}

// Hides our windows on the main thread, runs the tool in the background and ends the hiding
// when it is done.
QFuture<QImage> capture(const QStringList& arguments)
{
    // Comes before the run is queued, so the tool cannot start before the request to hide. The
    // callback ignores its image, so a null result ends the hiding as well.
    CaptureChrome::setHiddenFromCaptures(true);
    // The program name is read here, on the calling thread, so a later setToolForTesting() does
    // not change a run already queued.
    const QFuture<QImage> future = QtConcurrent::run(&toolPool(), runTool, toolProgram(), arguments);
    Platform::whenReady<QImage>(future, QCoreApplication::instance(),
                                [](const QImage&) { CaptureChrome::setHiddenFromCaptures(false); });
    return future;
}

Platform::ScreenSpace currentSpace()
{
    if (const auto server = Platform::services().find<Platform::WindowServer>())
        return server->screenSpace();
    // Without a window server, callers get a space built from an empty rectangle.
    return Platform::ScreenSpace(QRectF());
}

} // namespace

Platform::Rect NativeScreenCapture::topLeftGlobalRect(const Platform::Rect& globalRect, double primaryHeight)
{
    // With a primary height of 1080, a rectangle at y 100 and 200 high has its top at 300 and so
    // moves to y 780.
    return Platform::Rect(globalRect.minX(), primaryHeight - globalRect.maxY(), globalRect.width(), globalRect.height());
}

Platform::Rect NativeScreenCapture::topLeftGlobalRect(const Platform::Rect& globalRect)
{
    const auto primary = DisplayHelpers::mainScreen();
    // With no primary display the rectangle's own height stands in, which turns y into -minY; a
    // rectangle at y 0 stays at 0.
    return topLeftGlobalRect(globalRect, primary ? primary->frame.height() : globalRect.height());
}

QStringList NativeScreenCapture::displayRectArguments(const QRect& rootArea)
{
    // An area at (10, 20) sized 300x200 becomes "300x200+10+20". The +repage below drops the
    // canvas offset that -crop leaves in the image.
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(rootArea.width())
                             .arg(rootArea.height())
                             .arg(rootArea.x())
                             .arg(rootArea.y());
    return {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop,
            QStringLiteral("+repage")};
}

QStringList NativeScreenCapture::windowArguments(Platform::WindowId id)
{
    // The id goes out in hexadecimal: 31457283 becomes 0x1e00003.
    return {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("0x") + QString::number(id, 16)};
}

QFuture<QImage> NativeScreenCapture::displayRect(const Platform::Rect& topLeftGlobalRect, bool)
{
    // Top-left global points sit on root pixels offset by the primary display's root origin.
    const QPointF origin = currentSpace().primaryRootFrame().topLeft();
    // Position and size are rounded separately, halves away from zero: x 10.5 with an origin of
    // 1920 gives 1931.
    const QRect root(int(std::lround(topLeftGlobalRect.minX() + origin.x())), int(std::lround(topLeftGlobalRect.minY() + origin.y())),
                     int(std::lround(topLeftGlobalRect.width())), int(std::lround(topLeftGlobalRect.height())));
    // A side under half a point rounds to zero and ends here, before any window is hidden or
    // process started.
    if (root.isEmpty())
        return QtFuture::makeReadyFuture(QImage());
    return capture(displayRectArguments(root));
}

QFuture<QImage> NativeScreenCapture::window(Platform::WindowId id)
{
    if (id == 0)
        return QtFuture::makeReadyFuture(QImage());
    return capture(windowArguments(id));
}

QString NativeScreenCapture::outputFolder()
{
    // Runs on several pool threads may ask for the folder at once, and the lock lets just one of
    // them create it.
    static QMutex lock;
    static std::unique_ptr<QTemporaryDir> folder;
    QMutexLocker locker(&lock);
    if (!folder) {
        // mkdtemp: a fresh folder only we can enter.
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/morvex-shots-XXXXXX"));
        if (!folder->isValid())
            return {};
    }
    // A failed creation is remembered: the invalid object stays in place, so later calls return an
    // empty path without trying again.
    return folder->isValid() ? folder->path() : QString();
}

void NativeScreenCapture::setToolForTesting(const QString& program)
{
    QMutexLocker lock(&g_lock);
    g_toolForTesting = program;
}
