#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// A desktop program (the xcompmgr compositor, the openbox window manager) running for the
// length of one test, stopped when it goes out of scope; on `display` when one is given.
class DesktopProgram {
public:
    explicit DesktopProgram(const QString& program, const QStringList& arguments = {}, const QString& display = {})
    {
        if (!display.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            m_process.setProcessEnvironment(env);
        }
        m_process.start(program, arguments);
    }
    ~DesktopProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    bool started() { return m_process.waitForStarted(5000); }
    qint64 pid() const { return m_process.processId(); }

    // Waits until some client owns the selection on the program's display: a window manager
    // owns "WM_S0" once it manages the screen, a compositor "_NET_WM_CM_S0" once it composites.
    bool owns(const char* selection, int timeoutMs = 30000)
    {
        const QByteArray display = m_process.processEnvironment().value(QStringLiteral("DISPLAY")).toLocal8Bit();
        xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
        bool owned = false;
        if (!xcb_connection_has_error(c)) {
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(selection)), selection), nullptr);
            const QDeadlineTimer deadline(timeoutMs);
            while (atom && !owned && m_process.state() == QProcess::Running) {
                xcb_get_selection_owner_reply_t* owner =
                    xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
                owned = owner && owner->owner != XCB_NONE;
                std::free(owner);
                if (owned || deadline.hasExpired())
                    break;
                QThread::msleep(10);
            }
            std::free(atom);
        }
        xcb_disconnect(c);
        return owned;
    }

    // The first line the program writes, without its end; empty when none comes in time.
    QByteArray firstLine(int timeoutMs = 10000)
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(timeoutMs)) {
        }
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

private:
    QProcess m_process;
};
