/*
 * Writes whole files in two ways. createUnique puts the bytes in a side file in the target folder,
 * then moves it to the first free numbered name; replace leaves the swap to QSaveFile. The
 * low-level helpers report failure through errno, so it must be read or saved before another
 * system call can change it. Both public writers turn failures into the text of a Result.
 */
#include "Utilities/AtomicFileWriter.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

constexpr int maximumAttempts = 100000;

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool somethingAt(const QByteArray& path)
{
    // lstat does not follow links, so a dangling symlink counts as taken. So does any error other
    // than ENOENT, since the name is not known to be free.
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// A fresh side file in the folder holding all of `data`; errno tells a failure.
std::optional<QByteArray> writeSideFile(const QString& folder, const QByteArray& data)
{
    const QByteArray side = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part")));
    // O_EXCL refuses an existing file, and the umask narrows 0666. The side file sits in the
    // target folder because a rename cannot cross file systems.
    const int fd = ::open(side.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::nullopt;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in. The code is saved because
            // close and unlink may overwrite it.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(side.constData());
            errno = code;
            return std::nullopt;
        }
        done += n;
    }
    // Some file systems report a failed write only at close, so the side file is not used until
    // this succeeds.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(side.constData());
        errno = code;
        return std::nullopt;
    }
    return side;
}

// Moves the side file to `target` only when nothing is there; errno EEXIST when taken.
bool placeExclusively(const QByteArray& side, const QByteArray& target)
{
    if (::renameat2(AT_FDCWD, side.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a missing flag leads to the link fallback; other errors, EEXIST among them, go back in
    // errno for createUnique to judge.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just as exclusively.
    if (::link(side.constData(), target.constData()) != 0)
        return false;
    ::unlink(side.constData());
    return true;
}

} // namespace

QString numberedName(const QString& fileName, int attempt)
{
    if (attempt <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral(" ") + QString::number(attempt);
    // "shot.png" with attempt 2 gives "shot 2.png" and "a.tar.gz" gives "a.tar 2.gz". A leading
    // dot starts no extension: ".notes" gives ".notes 2".
    if (dot <= 0)
        return fileName + number;
    return fileName.left(dot) + number + fileName.mid(dot);
}

Result createUnique(const QString& folder, const QString& fileName, const QByteArray& data)
{
    auto side = writeSideFile(folder, data);
    if (!side && errno == ENOENT) {
        QDir().mkpath(folder); // the folder went away: make it again before giving up
        side = writeSideFile(folder, data);
    }
    if (!side)
        return {std::nullopt, systemError(errno)};

    const QDir dir(folder);
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QString path = dir.filePath(numberedName(fileName, attempt));
        const QByteArray target = QFile::encodeName(path);
        // This test only skips names early and reserves nothing; placeExclusively decides who gets
        // the name.
        if (somethingAt(target))
            continue;
        if (placeExclusively(*side, target))
            return {path, {}};
        if (errno == EEXIST)
            continue; // another writer took the name between the test and the move
        const int code = errno;
        ::unlink(side->constData());
        return {std::nullopt, systemError(code)};
    }
    ::unlink(side->constData());
    return {std::nullopt, systemError(EEXIST)};
}

Result replace(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {std::nullopt, file.errorString()};
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        // The error text is taken first, then the partial data is dropped so the file at `path`
        // stays as it was.
        file.cancelWriting();
        return {std::nullopt, error};
    }
    if (!file.commit())
        return {std::nullopt, file.errorString()};
    return {path, {}};
}

} // namespace AtomicFileWriter
