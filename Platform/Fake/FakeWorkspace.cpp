#include "Platform/Fake/FakeWorkspace.h"

namespace Platform::Fake {

bool FakeWorkspace::openUrl(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_openedUrls.append(url);
    return true;
}

bool FakeWorkspace::revealInFileManager(const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    m_revealedFiles.append(filePath);
    return true;
}

bool FakeWorkspace::composeMail(const QUrl& mailto)
{
    std::lock_guard lock(m_mutex);
    m_composedMails.append(mailto);
    return true;
}

QList<QUrl> FakeWorkspace::openedUrls() const
{
    std::lock_guard lock(m_mutex);
    return m_openedUrls;
}

QStringList FakeWorkspace::revealedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_revealedFiles;
}

std::optional<QString> FakeWorkspace::desktopPictureFile()
{
    std::lock_guard lock(m_mutex);
    return m_desktopPicture;
}

void FakeWorkspace::setDesktopPictureFile(std::optional<QString> file)
{
    std::lock_guard lock(m_mutex);
    m_desktopPicture = std::move(file);
}

QList<QUrl> FakeWorkspace::composedMails() const
{
    std::lock_guard lock(m_mutex);
    return m_composedMails;
}

std::optional<WorkspaceApplication> FakeWorkspace::defaultApplication(const QString& mimeType)
{
    std::lock_guard lock(m_mutex);
    m_askedTypes.append(mimeType);
    return m_defaults.value(mimeType);
}

std::vector<WorkspaceApplication> FakeWorkspace::applications(const QString& mimeType)
{
    std::lock_guard lock(m_mutex);
    return m_applications.value(mimeType);
}

bool FakeWorkspace::openFile(const QString& filePath, const QString& applicationId)
{
    std::lock_guard lock(m_mutex);
    m_openedFiles.append({filePath, applicationId});
    return true;
}

bool FakeWorkspace::canComposeMailWithAttachment()
{
    std::lock_guard lock(m_mutex);
    return m_canComposeMail;
}

bool FakeWorkspace::composeMailWithAttachment(const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    if (!m_canComposeMail)
        return false;
    m_mailedFiles.append(filePath);
    return true;
}

void FakeWorkspace::setApplications(const QString& mimeType, std::optional<WorkspaceApplication> defaultApp,
                                    std::vector<WorkspaceApplication> all)
{
    std::lock_guard lock(m_mutex);
    m_defaults.insert(mimeType, std::move(defaultApp));
    m_applications.insert(mimeType, std::move(all));
}

void FakeWorkspace::setCanComposeMail(bool can)
{
    std::lock_guard lock(m_mutex);
    m_canComposeMail = can;
}

QList<std::pair<QString, QString>> FakeWorkspace::openedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_openedFiles;
}

QStringList FakeWorkspace::mailedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_mailedFiles;
}

QStringList FakeWorkspace::askedTypes() const
{
    std::lock_guard lock(m_mutex);
    return m_askedTypes;
}

} // namespace Platform::Fake
