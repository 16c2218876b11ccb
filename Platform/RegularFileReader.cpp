#include "Platform/RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFileReader {

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

Result failed(Failure failure, int error = 0) { return {QByteArray(), failure, error}; }

} // namespace

Result read(const QString& path, qint64 maximumBytes)
{
    // Opened before it is looked at, so what is looked at is what is read. Without blocking:
    // opening a pipe would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failed(errno == ENOENT ? Failure::missing : Failure::unreadable, errno);
    const FileDescriptor file{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed(Failure::unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return failed(Failure::notRegular);
    if (info.st_size > maximumBytes)
        return failed(Failure::tooLarge);
    // Back to blocking reads, which a regular file never holds up for long.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray data;
    data.reserve(qsizetype(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(Failure::unreadable, errno);
        if (n == 0)
            break;
        if (data.size() + n > maximumBytes)
            return failed(Failure::tooLarge); // it grew while it was read
        data.append(chunk, n);
    }
    return {data, Failure::none, 0};
}

QString unreadableText(int error)
{
    return QStringLiteral("It could not be read: ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace RegularFileReader
