#pragma once

#include "Platform/Workspace.h"

#include <QList>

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

    QList<QUrl> openedUrls() const;
    QStringList revealedFiles() const;
    QList<QUrl> composedMails() const;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_openedUrls;
    QStringList m_revealedFiles;
    std::optional<QString> m_desktopPicture;
    QList<QUrl> m_composedMails;
};

} // namespace Platform::Fake
