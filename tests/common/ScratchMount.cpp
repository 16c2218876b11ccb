/*
 * Mounts a size-limited tmpfs for as long as the object lives, and can fill it to a chosen margin.
 * A refused mount is kept as a message instead of failing, so the caller must ask whether it is
 * mounted before using the path.
 */
#include "common/ScratchMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

ScratchMount::ScratchMount(qint64 bytes, Access access, const QString& at) : m_path(at.isEmpty() ? m_folder.path() : at)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (access == Access::readOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", flags, options.constData()) != 0) {
        m_problem = QStringLiteral("cannot mount a tmpfs here (") + QString::fromLocal8Bit(std::strerror(errno))
            + QStringLiteral("); the variant on a real file system is skipped");
        return;
    }
    m_mounted = true;
}

ScratchMount::~ScratchMount()
{
    // The detaching unmount works even while files are still open there. It runs before the
    // members are destroyed, so the temporary folder is removed only after the mount has left it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool ScratchMount::fill(qint64 room) const
{
    const QByteArray filler = QFile::encodeName(m_path + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A partly successful write is not the end: the loop goes on until a write puts down
            // nothing. Errors other than ENOSPC count as failure.
            full = n == 0 || errno == ENOSPC;
            break;
        }
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Gives the room back from the filler's end: a filler of 1048576 bytes with room 8192 is cut
    // to 1040384.
    if (full && size > room)
        full = ::ftruncate(fd, size - room) == 0;
    ::close(fd);
    return full;
}
