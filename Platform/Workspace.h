#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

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

    // An application the desktop offers for a type of file.
    struct Application {
        QString id;       // its desktop entry, "name.desktop"
        QString name;     // as the desktop shows it
        QString iconName; // a theme icon name; may be empty
        bool isDefault = false;
        friend bool operator==(const Application&, const Application&) = default;
    };
    // The applications for a MIME type, the default first; none when the desktop keeps no list.
    virtual QList<Application> applicationsFor(const QString& mimeType)
    {
        Q_UNUSED(mimeType);
        return {};
    }
    // Starts the application with the file; false when it could not be started.
    virtual bool openWith(const QString& applicationId, const QString& filePath)
    {
        Q_UNUSED(applicationId);
        Q_UNUSED(filePath);
        return false;
    }
    // Whether a new message can be opened with a file attached, and opening it; sends nothing.
    virtual bool canComposeMailWithAttachment() { return false; }
    virtual bool composeMailWithAttachment(const QString& filePath)
    {
        Q_UNUSED(filePath);
        return false;
    }
};

} // namespace Platform
