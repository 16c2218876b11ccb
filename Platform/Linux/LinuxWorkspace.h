#pragma once

#include "Platform/Workspace.h"

namespace Platform::Linux {

// xdg-open for URLs (started without a shell); org.freedesktop.FileManager1 over D-Bus for
// revealing, falling back to opening the file's folder when no file manager answers;
// xdg-email for new messages; GIO for the applications of a file type.
class LinuxWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& filePath) override;
    // GNOME's org.gnome.desktop.background picture-uri, read through gsettings.
    std::optional<QString> desktopPictureFile() override;

    // The file of a gsettings-printed URI value ('file:///...'); none for anything else.
    static std::optional<QString> fileFromSettingValue(const QString& printed);
    bool composeMail(const QUrl& mailto) override;
    // GIO's application database.
    QList<Application> applicationsFor(const QString& mimeType) override;
    bool openWith(const QString& applicationId, const QString& filePath) override;
    // xdg-email --attach, when xdg-email is installed.
    bool canComposeMailWithAttachment() override;
    bool composeMailWithAttachment(const QString& filePath) override;
};

} // namespace Platform::Linux
