#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QThread>

// A desktop tool (xdotool, xclip, xprop) run to its end: its standard output when it succeeds,
// else nothing.
inline QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs = 5000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

inline void xdotool(const QStringList& arguments) { runTool(QStringLiteral("xdotool"), arguments); }

// Gives the selection overlay time to come up and the pointer time to be seen over it.
inline void pointAt(int x, int y)
{
    QThread::msleep(1200);
    xdotool({"mousemove", QString::number(x - 3), QString::number(y - 3)});
    QThread::msleep(300);
    xdotool({"mousemove", QString::number(x), QString::number(y)});
    QThread::msleep(300);
}

// The area chord and a drag from `from` to `to`, the pointer first out of the way.
inline void dragArea(QPoint from, QPoint to)
{
    xdotool({"mousemove", "700", "600"});
    xdotool({"key", "ctrl+shift+4"});
    pointAt(from.x(), from.y());
    xdotool({"mousedown", "1"});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});
}
