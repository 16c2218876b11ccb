#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Whether this start can show its windows, asked before the application object is made: Qt
// aborts the process when the platform it is asked for (-platform, else QT_QPA_PLATFORM, else
// xcb) is not installed or cannot reach its display, and crashes on a display it cannot draw
// on, which says nothing a user can act on.
namespace Platform::Linux::DisplayReach {

// Nothing when one of the platforms asked for is installed and, for xcb, its X display answers
// and Qt can draw on it; otherwise what to tell the user. `arguments` are the program's, its name first.
std::optional<QString> problem(const QStringList& arguments);

} // namespace Platform::Linux::DisplayReach
