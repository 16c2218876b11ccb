/*
 * Helpers shared by the tests: they turn the event loop until something happens, draw and measure
 * widgets, read and write files, and start, watch and stop the real program. The event loop
 * helpers process the calling thread's events, so handlers may run inside them. What the kernel
 * knows of a process or thread is read from /proc, which ties those checks to Linux.
 */
#include "common/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace TestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so even a timeout of 0 checks it once. The
    // short sleep keeps an idle loop from spinning, since processEvents() returns at once when
    // nothing is queued.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QImage renderedOverStripes(QWidget& widget, int stripe)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // With stripe 4, x = 0 gives 0 and black, x = 4 gives 1 and white, x = 8 gives 2 and black
    // again.
    for (int x = 0; x < image.width(); x += stripe)
        painter.fillRect(x, 0, stripe, image.height(), (x / stripe) % 2 ? Qt::white : Qt::black);
    // DrawChildren without DrawWindowBackground keeps render() from first painting the window's
    // background, which would cover the stripes.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

int greySpread(const QImage& image, QPoint from, int length)
{
    // Starting from the opposite ends makes the first pixel set both. An even row gives 0, and a
    // row crossing pure black and white gives 255. The row must lie inside the image.
    int low = 255, high = 0;
    for (int x = from.x(); x < from.x() + length; ++x) {
        const int grey = qGray(image.pixel(x, from.y()));
        low = std::min(low, grey);
        high = std::max(high, grey);
    }
    return high - low;
}

void runTurns(int turns)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

QString dataPath(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MORVEX_TEST_DATA")) + QLatin1Char('/') + name;
}

QByteArray monochromePng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    // Index 0 of a mono image's default colour table is black. At one bit a pixel, 8000 by 8000
    // takes 8 MB here but 256 MB once decoded to 32 bits.
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QFile buffers writes, so an error such as a full disk may show only at the flush. The
    // failure is recorded without stopping the test.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
}

void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
        // sendEvent() delivers before it returns, so the widget has reacted by the time hover()
        // does. The real pointer does not move.
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

QString morvexExecutable()
{
    return QStringLiteral(MORVEX_EXECUTABLE_PATH);
}

QProcessEnvironment morvexEnvironment(const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test runner sets these two for itself, and a child would otherwise inherit them.
    env.remove(QStringLiteral("MORVEX_TEST_MODE"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" MORVEX_LSAN_SUPPRESSIONS));
    return env;
}

bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value is a hexadecimal mask with signal n at bit n - 1. SIGTERM is 15, so bit 14 is
        // tested: a mask of 4000 gives true, 2000 gives false.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

void stopProgram(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    // After a kill the process must still be waited for; the last wait collects it and returns at
    // once if it had already ended.
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(5000);
}

int currentThreadId() { return int(::gettid()); }

bool threadSleeps(int threadId)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(threadId));
    if (threadId <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "tid (name) S ...": the state follows the name, which may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    // Searching from the end copes with brackets in the name: in "12 (a) b) S 1" the last one is
    // just before the state, which is two characters on, past the space.
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) == "S";
}

} // namespace TestSupport
