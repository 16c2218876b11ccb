#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts a program as a launcher does, with an argument list (never through a shell), in a
// session of its own and with the signals Morvex ignores back at their defaults, and says
// whether it came up: not when it could not be started, or when it ended with a failure within
// `settleMs` (a settings program of another desktop exits at once with an error); it did when
// it still runs then, or ended well before (a program that hands over to its instance already
// running exits at once, with success). The program outlives Morvex; Morvex collects it
// whenever it ends. Main thread only; `outcome` is called once, on the main thread, never
// from within start().
namespace Platform::Linux::ProgramStart {

void start(const QString& program, const QStringList& arguments, int settleMs, std::function<void(bool started)> outcome);

} // namespace Platform::Linux::ProgramStart
