#include "Platform/AtomicFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

constexpr int maximumAttempts = 100000;
constexpr mode_t newFileMode = 0666; // narrowed by the umask, as for any new file

const QString sidePrefix = QStringLiteral(".morvex-");
const QString sideSuffix = QStringLiteral(".part");

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

std::mutex hookMutex;
std::shared_ptr<const StepHook> installedHook;

// The errno a test wants `step` to fail with; 0 to go on.
int injected(Step step)
{
    std::shared_ptr<const StepHook> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = installedHook;
    }
    return hook && *hook ? (*hook)(step) : 0;
}

// Fails with `code` after removing the side file; errno carries the code to the caller.
std::nullopt_t failed(const QByteArray& side, int code)
{
    ::unlink(side.constData());
    errno = code;
    return std::nullopt;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        if (const int code = injected(Step::write)) {
            // A full disk takes part of the bytes before it refuses the rest.
            [[maybe_unused]] const ssize_t part = ::write(fd, data + done, size_t(size - done) / 2);
            errno = code;
            return false;
        }
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// A fresh side file in the folder holding all of `data`, synced to the device; errno tells a
// failure, and nothing is left behind then.
std::optional<QByteArray> writeSideFile(const QString& folder, const QByteArray& data, std::optional<mode_t> mode)
{
    const QByteArray side = QFile::encodeName(
        QDir(folder).filePath(sidePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + sideSuffix));
    if (const int code = injected(Step::create)) {
        errno = code;
        return std::nullopt;
    }
    const int fd = ::open(side.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newFileMode);
    if (fd < 0)
        return std::nullopt;
    if (mode && ::fchmod(fd, *mode) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(side, code);
    }
    if (!writeAll(fd, data.constData(), data.size())) {
        const int code = errno;
        ::close(fd);
        return failed(side, code);
    }
    int code = injected(Step::sync);
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    if (code != 0) {
        ::close(fd);
        return failed(side, code);
    }
    code = injected(Step::close);
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code != 0)
        return failed(side, code);
    return side;
}

// The rename is on disk once the folder is; a failure here leaves the new file in place, so
// it is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// 1: something is at the path (a dangling link too); 0: nothing; -1: cannot tell, errno says why.
int somethingAt(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0)
        return 1;
    return errno == ENOENT ? 0 : -1;
}

// Moves the side file to `target` only when nothing is there; errno EEXIST when taken.
bool placeExclusively(const QByteArray& side, const QByteArray& target)
{
    if (const int code = injected(Step::place)) {
        errno = code;
        return false;
    }
    if (::renameat2(AT_FDCWD, side.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just as exclusively.
    if (::link(side.constData(), target.constData()) != 0)
        return false;
    ::unlink(side.constData());
    return true;
}

} // namespace

QString numberedName(const QString& fileName, int attempt, qsizetype maxBytes)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot <= 0 ? fileName : fileName.left(dot);
    const QString tail = (attempt <= 1 ? QString() : QStringLiteral(" ") + QString::number(attempt))
        + (dot <= 0 ? QString() : fileName.mid(dot));
    const qsizetype room = maxBytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= room || room <= 0)
        return stem + tail; // fits, or nothing of the stem could
    // The longest run of whole characters (a letter with its accents, an emoji with its
    // modifiers) from the start that fits.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        bytes += QStringView(stem).mid(kept, end - kept).toUtf8().size();
        if (bytes > room)
            break;
        kept = end;
    }
    return stem.left(kept) + tail;
}

qsizetype nameLimit(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : defaultNameLimit;
}

QString fittedName(const QString& folder, const QString& fileName)
{
    return numberedName(fileName, 1, nameLimit(folder));
}

Result createUnique(const QString& folder, const QString& fileName, const QByteArray& data)
{
    auto side = writeSideFile(folder, data, std::nullopt);
    if (!side && errno == ENOENT) {
        QDir().mkpath(folder); // the folder went away: make it again before giving up
        side = writeSideFile(folder, data, std::nullopt);
    }
    if (!side)
        return {std::nullopt, systemError(errno)};

    const QDir dir(folder);
    const qsizetype limit = nameLimit(folder);
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QString path = dir.filePath(numberedName(fileName, attempt, limit));
        const QByteArray target = QFile::encodeName(path);
        const int taken = somethingAt(target);
        if (taken == 1)
            continue;
        if (taken == 0 && placeExclusively(*side, target)) {
            syncFolder(folder);
            return {path, {}};
        }
        if (taken == 0 && errno == EEXIST)
            continue; // another writer took the name between the test and the move
        const int code = errno; // a name the folder cannot hold, or a folder that fails
        ::unlink(side->constData());
        return {std::nullopt, systemError(code)};
    }
    ::unlink(side->constData());
    return {std::nullopt, systemError(EEXIST)};
}

Result replace(const QString& path, const QByteArray& data, std::optional<unsigned> permissions)
{
    // The name itself is replaced, a link too: the rename puts the new file where the link was
    // and leaves what it pointed at alone. Followed, a link put in the folder by anyone who can
    // write there would aim the rewrite at any file of the user's.
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray targetName = QFile::encodeName(target);

    std::optional<mode_t> mode;
    struct stat existing {};
    if (permissions)
        mode = mode_t(*permissions);
    else if (::lstat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;

    const auto side = writeSideFile(folder, data, mode);
    if (!side)
        return {std::nullopt, systemError(errno)};
    int code = injected(Step::place);
    if (code == 0 && std::rename(side->constData(), targetName.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(side->constData());
        return {std::nullopt, systemError(code)};
    }
    syncFolder(folder);
    return {path, {}};
}

bool isSideFileName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.morvex-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.part$"));
    return pattern.match(fileName).hasMatch();
}

int removeStaleSideFiles(const QString& folder, std::chrono::seconds age)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    int removed = 0;
    const QStringList names = dir.entryList({sidePrefix + QLatin1Char('*') + sideSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isSideFileName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.lastModified().toUTC() < before && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

void setStepHookForTesting(StepHook hook)
{
    std::lock_guard lock(hookMutex);
    installedHook = hook ? std::make_shared<const StepHook>(std::move(hook)) : nullptr;
}

} // namespace AtomicFileWriter
