#include "Platform/LoadableModule.h"

#include <QDir>
#include <QFileInfo>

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
        m_loaded = m_library.load();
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

QString LoadableModule::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

} // namespace Platform
