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

} // namespace Platform::Fake
