#include "Platform/LoadableModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/mman.h>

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

// The files the process maps, from /proc/self/maps.
QSet<QString> mappedFiles()
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf(" /");
        if (path > 0)
            files.insert(QString::fromLocal8Bit(line.mid(path + 1)));
    }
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
        const QSet<QString> before = mappedFiles();
        m_loaded = m_library.load();
        for (const QString& mapped : mappedFiles()) {
            if (!before.contains(mapped))
                m_files.append(mapped);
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
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    // Each mapping: "start-end perms offset device inode path", then lines of figures.
    struct Mapping {
        quintptr start = 0, end = 0;
        bool ours = false;
        bool written = false;
    };
    std::vector<Mapping> mappings;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            const QList<QByteArray> range = fields[0].split('-');
            Mapping m;
            m.start = quintptr(range.value(0).toULongLong(nullptr, 16));
            m.end = quintptr(range.value(1).toULongLong(nullptr, 16));
            const QString path = fields.size() >= 6 ? QString::fromLocal8Bit(fields[5]) : QString();
            m.ours = !fields[1].contains('w') && m_files.contains(path);
            mappings.push_back(m);
        } else if (!mappings.empty() && fields.size() >= 2 && fields[0] == "Anonymous:" && fields[1] != "0") {
            mappings.back().written = true;
        }
    }
    for (const Mapping& m : mappings) {
        if (m.ours && !m.written && m.end > m.start)
            ::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    }
}

QString LoadableModule::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

} // namespace Platform
