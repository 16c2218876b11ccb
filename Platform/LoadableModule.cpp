#include "Platform/LoadableModule.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace Platform {

namespace {

QStringList moduleFolders()
{
    QStringList folders;
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    if (const QString own = QFileInfo(executable.canonicalFilePath()).absolutePath(); !own.isEmpty())
        folders.append(own);
#ifdef MORVEX_MODULE_DIR
    if (const QString built = QStringLiteral(MORVEX_MODULE_DIR); !folders.contains(built))
        folders.append(built);
#endif
    return folders;
}

// Each line of a file of the kernel's, read into one buffer. The lists of a process's regions run
// to thousands of lines: a heap block for each, freed after the heap was last trimmed, would stay
// resident as the allocator's. The tail of a line longer than the buffer is skipped.
template <typename Each>
void forEachLine(const char* path, Each each)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[16384];
    std::size_t held = 0;
    bool skipping = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + held, sizeof buffer - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        held += std::size_t(n);
        std::size_t from = 0;
        while (const char* end = static_cast<const char*>(std::memchr(buffer + from, '\n', held - from))) {
            if (!skipping)
                each(std::string_view(buffer + from, std::size_t(end - (buffer + from))));
            skipping = false;
            from = std::size_t(end - buffer) + 1;
        }
        std::memmove(buffer, buffer + from, held - from);
        held -= from;
        if (held == sizeof buffer) {
            if (!skipping)
                each(std::string_view(buffer, held));
            skipping = true;
            held = 0;
        }
    }
    if (held > 0 && !skipping)
        each(std::string_view(buffer, held));
    ::close(fd);
}

// A mapping's line: "start-end perms offset device inode   path"; its figures follow it.
bool isMappingLine(std::string_view line)
{
    const std::size_t space = line.find(' ');
    const std::string_view first = line.substr(0, space);
    return space != std::string_view::npos && space > 0 && first.find('-') != std::string_view::npos && first.back() != ':';
}

// The path of a mapping's line, empty for none.
std::string_view pathOf(std::string_view mappingLine)
{
    const std::size_t path = mappingLine.find(" /");
    return path == std::string_view::npos ? std::string_view() : mappingLine.substr(path + 1);
}

// The files the process maps, from /proc/self/maps.
QSet<QByteArray> mappedFiles()
{
    QSet<QByteArray> files;
    forEachLine("/proc/self/maps", [&](std::string_view line) {
        if (const std::string_view path = pathOf(line); !path.empty())
            files.insert(QByteArray(path.data(), qsizetype(path.size())));
    });
    return files;
}

} // namespace

LoadableModule::LoadableModule(QString fileName) : m_fileName(std::move(fileName)) {}

bool LoadableModule::load()
{
    if (m_tried)
        return m_loaded;
    m_tried = true;
    const QStringList folders = moduleFolders();
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(m_fileName));
        if (!file.isFile())
            continue;
        m_library.setFileName(file.absoluteFilePath());
        // Its libraries keep static state that outlives any one user.
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        const QSet<QByteArray> before = mappedFiles();
        m_loaded = m_library.load();
        for (const QByteArray& mapped : mappedFiles()) {
            if (!before.contains(mapped))
                m_files.insert(mapped);
        }
        if (!m_loaded)
            m_error = m_library.errorString();
        return m_loaded;
    }
    m_error = QStringLiteral("%1 was not found in %2").arg(m_fileName, folders.join(QStringLiteral(", ")));
    return false;
}

void* LoadableModule::resolve(const char* symbol)
{
    std::lock_guard guard(m_lock);
    if (!load())
        return nullptr;
    if (void* entry = reinterpret_cast<void*>(m_library.resolve(symbol)))
        return entry;
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 has no %2").arg(m_fileName, QString::fromLatin1(symbol));
    return nullptr;
}

void LoadableModule::releaseCode()
{
    std::lock_guard guard(m_lock);
    if (m_files.isEmpty())
        return;
    // Each mapping's line comes before its figures; one is given back once its figures have
    // said that the process never wrote to it.
    struct Mapping {
        quintptr start = 0, end = 0;
        bool ours = false;
        bool written = false;
    } current;
    const auto giveBack = [](const Mapping& m) {
        if (m.ours && !m.written && m.end > m.start)
            ::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    };
    forEachLine("/proc/self/smaps", [&](std::string_view line) {
        if (isMappingLine(line)) {
            giveBack(current);
            current = {};
            const std::size_t dash = line.find('-');
            const std::size_t space = line.find(' ');
            const std::from_chars_result start = std::from_chars(line.data(), line.data() + dash, current.start, 16);
            const std::from_chars_result end = std::from_chars(line.data() + dash + 1, line.data() + space, current.end, 16);
            const std::string_view perms = line.substr(space + 1, 4);
            const std::string_view path = pathOf(line);
            current.ours = start.ec == std::errc() && end.ec == std::errc() && perms.find('w') == std::string_view::npos &&
                           !path.empty() && m_files.contains(QByteArray::fromRawData(path.data(), qsizetype(path.size())));
            return;
        }
        constexpr std::string_view anonymous = "Anonymous:";
        if (line.substr(0, anonymous.size()) == anonymous) {
            const std::string_view figure = line.substr(anonymous.size());
            const std::size_t digit = figure.find_first_not_of(' ');
            current.written = digit != std::string_view::npos && figure[digit] != '0';
        }
    });
    giveBack(current);
}

QString LoadableModule::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

} // namespace Platform
