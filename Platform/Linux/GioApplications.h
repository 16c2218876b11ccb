#pragma once

#include "Platform/Workspace.h"

namespace Platform::Linux {

// The desktop's applications for a type of file, from GIO's application database, which
// reads the desktop entries and expands their command lines itself.
class GioApplications {
public:
    GioApplications() = delete;

    // The default first, then the others by name; each once; Morvex itself left out.
    static QList<Workspace::Application> forType(const QString& mimeType);
    // Starts the application (a desktop entry id) with the file's URI.
    static bool launch(const QString& applicationId, const QString& filePath);
};

} // namespace Platform::Linux
