#pragma once

#include "Platform/WorkspaceApplication.h"

#include <QString>

#include <optional>
#include <vector>

namespace Platform::Linux {

// The desktop's application database through GIO, which reads the desktop entries and the
// mimeapps.list associations and expands Exec lines itself. Safe from any thread.
class GioApplicationDatabase {
public:
    GioApplicationDatabase() = delete;

    static std::optional<WorkspaceApplication> defaultFor(const QString& mimeType);
    // Every application for the type, in the database's order (the default one among them).
    static std::vector<WorkspaceApplication> allFor(const QString& mimeType);
    // Starts the application with the file's URI; false when it is unknown or did not start.
    static bool launch(const QString& applicationId, const QString& filePath);
};

} // namespace Platform::Linux
