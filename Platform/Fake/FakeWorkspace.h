#pragma once

#include "Platform/Workspace.h"

#include <QHash>
#include <QList>

#include <mutex>
#include <utility>

namespace Platform::Fake {

// Records what would have been opened, revealed or composed; the applications of each type
// are set by the test (none by default), as is whether mail can be composed (it can).
class FakeWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& filePath) override;
    std::optional<QString> desktopPictureFile() override;
    void setDesktopPictureFile(std::optional<QString> file);
    bool composeMail(const QUrl& mailto) override;

    std::optional<WorkspaceApplication> defaultApplication(const QString& mimeType) override;
    std::vector<WorkspaceApplication> applications(const QString& mimeType) override;
    bool openFile(const QString& filePath, const QString& applicationId) override;
    bool canComposeMailWithAttachment() override;
    bool composeMailWithAttachment(const QString& filePath) override;

    void setApplications(const QString& mimeType, std::optional<WorkspaceApplication> defaultApp,
                         std::vector<WorkspaceApplication> all);
    void setCanComposeMail(bool can);

    QList<QUrl> openedUrls() const;
    QStringList revealedFiles() const;
    QList<QUrl> composedMails() const;
    // (file, application id) in the order asked.
    QList<std::pair<QString, QString>> openedFiles() const;
    QStringList mailedFiles() const;
    // The MIME types applications were asked for.
    QStringList askedTypes() const;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_openedUrls;
    QStringList m_revealedFiles;
    std::optional<QString> m_desktopPicture;
    QList<QUrl> m_composedMails;
    QHash<QString, std::optional<WorkspaceApplication>> m_defaults;
    QHash<QString, std::vector<WorkspaceApplication>> m_applications;
    QList<std::pair<QString, QString>> m_openedFiles;
    QStringList m_mailedFiles;
    QStringList m_askedTypes;
    bool m_canComposeMail = true;
};

} // namespace Platform::Fake
