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

} // namespace Platform::Fake
