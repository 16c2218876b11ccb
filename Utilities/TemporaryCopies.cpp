#include "Utilities/TemporaryCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString runPrefix = QStringLiteral("run-");
// A run's folder has this name until it is locked, so a start never takes one being made for
// one that ended.
const QString newPrefix = QStringLiteral(".new-");
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Deeper than the copies go: whatever else is there is not ours to walk.
constexpr int maximumDepth = 4;

QString freshName() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The base folder when it is the user's own and nobody else's to read; made when missing.
bool usableBase(const QString& base)
{
    QDir().mkpath(QFileInfo(base).absolutePath());
    const QByteArray name = QFile::encodeName(base);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

// Empties the folder open as `folder`, never following a link: links and files are unlinked,
// folders emptied and removed.
void removeContents(int folder, int depth = 0)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            ::unlinkat(folder, name, 0);
            continue;
        }
        if (depth >= maximumDepth)
            continue;
        const int inner = ::openat(folder, name, folderFlags);
        if (inner < 0)
            continue;
        removeContents(inner, depth + 1);
        ::close(inner);
        ::unlinkat(folder, name, AT_REMOVEDIR);
    }
    ::closedir(entries);
}

// Whether the folder open as `fd` is now locked by this caller (its run has ended, or it is
// this caller's own).
bool lockWithoutWaiting(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

} // namespace

TemporaryCopies::TemporaryCopies(QString base)
    : m_base(base.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(base).absoluteFilePath()))
{
}

TemporaryCopies::~TemporaryCopies() { close(); }

QString TemporaryCopies::standardBase() { return QDir::tempPath() + QStringLiteral("/morvex-%1-copies").arg(::getuid()); }

TemporaryCopies& TemporaryCopies::shared()
{
    static TemporaryCopies copies;
    return copies;
}

QString TemporaryCopies::base() const { return m_base.isEmpty() ? QDir::cleanPath(standardBase()) : m_base; }

bool TemporaryCopies::makeRunLocked()
{
    const QString base = this->base();
    if (!usableBase(base))
        return false;
    const QString id = freshName();
    const QByteArray made = QFile::encodeName(base + QLatin1Char('/') + newPrefix + id);
    const QByteArray named = QFile::encodeName(base + QLatin1Char('/') + runPrefix + id);
    if (::mkdir(made.constData(), 0700) != 0)
        return false;
    const int fd = ::open(made.constData(), folderFlags);
    if (fd < 0 || !lockWithoutWaiting(fd) || ::rename(made.constData(), named.constData()) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(made.constData());
        return false;
    }
    m_run = fd;
    m_runFolder = base + QLatin1Char('/') + runPrefix + id;
    return true;
}

std::optional<QString> TemporaryCopies::newFolder()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return std::nullopt;
    const QString id = freshName();
    const QByteArray name = QFile::encodeName(id);
    if (m_run >= 0 && ::mkdirat(m_run, name.constData(), 0700) == 0)
        return m_runFolder + QLatin1Char('/') + id;
    if (m_run >= 0) {
        if (errno != ENOENT)
            return std::nullopt;
        // The run's folder went from under it (a cleaner of the temporary directory): a new one.
        ::close(m_run);
        m_run = -1;
        m_runFolder.clear();
    }
    if (!makeRunLocked() || ::mkdirat(m_run, name.constData(), 0700) != 0)
        return std::nullopt;
    return m_runFolder + QLatin1Char('/') + id;
}

void TemporaryCopies::remove(const QString& file)
{
    std::lock_guard lock(m_mutex);
    if (m_run < 0)
        return;
    // Only a folder of one copy, directly in this run's folder.
    const QString copyFolder = QFileInfo(file).absolutePath();
    if (QDir::cleanPath(QFileInfo(copyFolder).absolutePath()) != m_runFolder)
        return;
    const QByteArray name = QFile::encodeName(QFileInfo(copyFolder).fileName());
    const int folder = ::openat(m_run, name.constData(), folderFlags);
    if (folder < 0)
        return;
    removeContents(folder);
    ::close(folder);
    ::unlinkat(m_run, name.constData(), AT_REMOVEDIR);
}

void TemporaryCopies::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    if (m_run < 0)
        return;
    removeContents(m_run);
    ::rmdir(QFile::encodeName(m_runFolder).constData());
    // The base too, unless another instance's run is in it.
    ::rmdir(QFile::encodeName(QFileInfo(m_runFolder).absolutePath()).constData());
    ::close(m_run); // the lock goes with it
    m_run = -1;
}

int TemporaryCopies::removeLeftOvers()
{
    const QString folder = base();
    const int listing = ::open(QFile::encodeName(folder).constData(), folderFlags);
    if (listing < 0)
        return 0;
    struct stat info {};
    if (::fstat(listing, &info) != 0 || info.st_uid != ::getuid()) {
        ::close(listing);
        return 0;
    }
    QString own;
    {
        std::lock_guard lock(m_mutex);
        own = m_runFolder;
    }
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (folder + QLatin1Char('/') + name == own || !(name.startsWith(runPrefix) || name.startsWith(newPrefix)))
            continue;
        const QByteArray native = QFile::encodeName(name);
        const int run = ::openat(listing, native.constData(), folderFlags);
        if (run < 0)
            continue;
        // Held: an instance that runs now still hands its copies out.
        if (lockWithoutWaiting(run)) {
            removeContents(run);
            if (::unlinkat(listing, native.constData(), AT_REMOVEDIR) == 0)
                ++removed;
        }
        ::close(run);
    }
    ::close(listing);
    return removed;
}

QString TemporaryCopies::runFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_runFolder;
}
