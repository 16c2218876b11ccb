#pragma once

#include "Platform/WorkspaceApplication.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace Platform {

// The desktop's file manager and URL handlers. Safe to call from any thread; each call
// starts the work and returns, so a missing handler shows only as a `false`.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Hands the URL to the desktop's handler for its scheme.
    virtual bool openUrl(const QUrl& url) = 0;

    // Shows the file selected in a file-manager window.
    virtual bool revealInFileManager(const QString& filePath) = 0;

    // The picture file the desktop shows as wallpaper, if its settings name one. May wait for
    // a settings query: call off the main thread.
    virtual std::optional<QString> desktopPictureFile() { return std::nullopt; }

    // Opens a new message from a mailto URL in the user's mail application; sends nothing.
    virtual bool composeMail(const QUrl& mailto) = 0;

    // The desktop's application for a MIME type, and every application that declares it.
    virtual std::optional<WorkspaceApplication> defaultApplication(const QString& /*mimeType*/) { return std::nullopt; }
    virtual std::vector<WorkspaceApplication> applications(const QString& /*mimeType*/) { return {}; }
    // Starts the application (by its id) with the one file.
    virtual bool openFile(const QString& /*filePath*/, const QString& /*applicationId*/) { return false; }

    // A new message with the file attached, in the user's mail application.
    virtual bool canComposeMailWithAttachment() { return false; }
    virtual bool composeMailWithAttachment(const QString& /*filePath*/) { return false; }
};

} // namespace Platform
