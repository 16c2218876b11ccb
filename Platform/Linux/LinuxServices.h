#pragma once

namespace Platform::Linux {

// Installs the real back end of every platform service. Called once at start-up, after the
// QApplication exists.
void installLinuxServices();

} // namespace Platform::Linux
