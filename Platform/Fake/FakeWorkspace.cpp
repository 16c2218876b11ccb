/*
 * Stands in for the desktop's opening and mailing services by appending each request to a list and
 * reporting success, without starting anything. Setters script what the desktop offers, and the
 * list getters return copies of what was recorded, in call order. One mutex guards all of it, so
 * calls may come from different threads.
 */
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

// Nothing until setDesktopPictureFile() gives a path; passing it nothing clears the path again.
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

QList<Workspace::Application> FakeWorkspace::applicationsFor(const QString& mimeType)
{
    std::lock_guard lock(m_mutex);
    // A MIME type that was never set gives an empty list.
    return m_applications.value(mimeType);
}

bool FakeWorkspace::openWith(const QString& applicationId, const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    // The id is not checked against applicationsFor(), so an unlisted application is recorded as
    // started too.
    m_openedWith.append(applicationId + QLatin1Char(' ') + filePath);
    return true;
}

bool FakeWorkspace::canComposeMailWithAttachment()
{
    std::lock_guard lock(m_mutex);
    return m_mailWithAttachment;
}

bool FakeWorkspace::composeMailWithAttachment(const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    // The one request that can fail: with attachments switched off nothing is recorded, so
    // attachedMails() holds accepted files only.
    if (!m_mailWithAttachment)
        return false;
    m_attachedMails.append(filePath);
    return true;
}

void FakeWorkspace::setApplications(const QString& mimeType, QList<Application> applications)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole list for this type rather than adding to it.
    m_applications.insert(mimeType, std::move(applications));
}

void FakeWorkspace::setMailWithAttachment(bool available)
{
    std::lock_guard lock(m_mutex);
    m_mailWithAttachment = available;
}

QStringList FakeWorkspace::openedWith() const
{
    std::lock_guard lock(m_mutex);
    return m_openedWith;
}

QStringList FakeWorkspace::attachedMails() const
{
    std::lock_guard lock(m_mutex);
    return m_attachedMails;
}

} // namespace Platform::Fake
