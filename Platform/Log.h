#pragma once

#include <QString>

namespace Platform {

// Failure lines: the message is passed as data, never as a format string, to the journal
// (syslog socket) when there is one, else to stderr.
void logFailure(const QString& message);

// The opt-in capture trace and other categorised lines ("com.morvex" / "capture").
void logCategory(const char* subsystem, const char* category, const QString& message);

} // namespace Platform
