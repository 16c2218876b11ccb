#pragma once

#include "Platform/Workspace.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <mutex>

namespace Platform::Fake {

// Records what would have been opened, revealed or composed.
class FakeWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& filePath) override;
    std::optional<QString> desktopPictureFile() override;
    void setDesktopPictureFile(std::optional<QString> file);
    bool composeMail(const QUrl& mailto) override;
    QList<Application> applicationsFor(const QString& mimeType) override;
    bool openWith(const QString& applicationId, const QString& filePath) override;
    bool canComposeMailWithAttachment() override;
    bool composeMailWithAttachment(const QString& filePath) override;

    // What the desktop offers: applications per MIME type, and whether mail can attach.
    void setApplications(const QString& mimeType, QList<Application> applications);
    void setMailWithAttachment(bool available);
    // "<application id> <file>" for each start.
    QStringList openedWith() const;
    QStringList attachedMails() const;

    QList<QUrl> openedUrls() const;
    QStringList revealedFiles() const;
    QList<QUrl> composedMails() const;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_openedUrls;
    QStringList m_revealedFiles;
    std::optional<QString> m_desktopPicture;
    QList<QUrl> m_composedMails;
    QMap<QString, QList<Application>> m_applications;
    bool m_mailWithAttachment = true;
    QStringList m_openedWith;
    QStringList m_attachedMails;
};

} // namespace Platform::Fake
