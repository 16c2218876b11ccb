#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>
#include <QProcessEnvironment>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

class QProcess;
class QWidget;

namespace TestSupport {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs a few turns of the event loop, however long they take: what was handed back "on the
// next turn" (a ready future's watcher, a queued call), and what that posts in turn, arrives.
// For checks that nothing more comes of work no thread is doing.
void runTurns(int turns = 5);

// Folder with the files tests ship (tests/data).
QString dataPath(const QString& name);

// A black one-bit PNG: small as a file, vast as a picture.
QByteArray monochromePng(int width, int height);

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes the bytes, making the folders on the way; a file that cannot be written fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

// The pointer enters (or leaves) the widget, as the window system tells it.
void hover(QWidget& widget, bool inside);

// The widget as it shows over a busy desktop: drawn onto upright black and white stripes,
// `stripe` pixels wide, the first black. Whatever lets the desktop through shows them.
QImage renderedOverStripes(QWidget& widget, int stripe = 4);
// The spread (largest less smallest grey level) of a row of pixels, from `from` for `length`.
int greySpread(const QImage& image, QPoint from, int length);

// The built morvex program.
QString morvexExecutable();
// What the program is started with: a real start rather than the test runner's, on the X
// display, its settings under `configHome`, the sanitizers' suppressions.
QProcessEnvironment morvexEnvironment(const QString& configHome);
// Whether the process has installed its own SIGTERM handler (so SIGTERM no longer kills it).
bool catchesSigterm(qint64 pid);
// Ends a started program as the session does (SIGTERM), killing it when it does not end in 30 s.
void stopProgram(QProcess& process);

// How work that gives no result may end: with an error, or cancelled without one (as queued
// work is when its owner stops at quit).
enum class NoResult { failed, cancelled };
inline const char* name(NoResult how) { return how == NoResult::failed ? "failed" : "cancelled"; }
// A finished future that gave no result, ended so.
template <class T>
QFuture<T> finishedWithout(NoResult how)
{
    QPromise<T> promise;
    promise.start();
    if (how == NoResult::failed)
        promise.setException(std::make_exception_ptr(std::runtime_error("failed")));
    else
        promise.future().cancel();
    promise.finish();
    return promise.future();
}

// The calling thread's id, for threadSleeps.
int currentThreadId();
// Whether that thread of this process sleeps in the kernel: it waits on a lock, a condition
// or a join. Lets a test go on only once another thread blocks where it is expected to.
bool threadSleeps(int threadId);

} // namespace TestSupport
