#pragma once

#include <QProcess>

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
