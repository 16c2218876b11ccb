/*
 * Writes log lines to syslog or to stderr; the choice is made at the first line and kept for the
 * life of the process. Both public functions go through writeLine(), whose mutex keeps lines from
 * different threads whole.
 */
#include "Platform/Log.h"

#include <QFileInfo>

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace Platform {

namespace {

bool journalAvailable()
{
    // A non-empty MORVEX_TEST_MODE sends the lines to stderr even where the syslog socket exists.
    static const bool available = QFileInfo::exists(QStringLiteral("/dev/log"))
        && qEnvironmentVariableIsEmpty("MORVEX_TEST_MODE");
    return available;
}

void writeLine(int priority, const QByteArray& line)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (journalAvailable()) {
        static const bool opened = [] { openlog("morvex", LOG_PID, LOG_USER); return true; }();
        (void)opened;
        syslog(priority, "%s", line.constData());
    } else {
        std::fputs(line.constData(), stderr);
        std::fputc('\n', stderr);
    }
}

} // namespace

void logFailure(const QString& message) { writeLine(LOG_ERR, message.toUtf8()); }

void logCategory(const char* subsystem, const char* category, const QString& message)
{
    writeLine(LOG_INFO, QByteArray("[") + subsystem + ":" + category + "] " + message.toUtf8());
}

} // namespace Platform
