#pragma once

#include <QProcess>

// An xcompmgr running for the length of one test, stopped when it goes out of scope.
class Compositor {
public:
    Compositor() { m_process.start(QStringLiteral("xcompmgr"), QStringList()); }
    ~Compositor()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};
