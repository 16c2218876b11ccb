#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

namespace Platform {

// A part of Morvex built as a module of its own and loaded when first needed, so that the
// libraries behind it (tens of them for text recognition and HEIC) cost nothing at launch.
// Looked for beside the executable, then where the build puts modules. Loaded once and never
// unloaded. Thread-safe.
class LoadableModule {
public:
    // `fileName` is the module's file name, without a folder.
    explicit LoadableModule(QString fileName);

    // The named entry point, or nullptr with error() saying why (the first failure is kept).
    void* resolve(const char* symbol);
    QString error() const;

    // Gives back the resident pages of the module's code and constants, and of the libraries
    // it brought in: while it is not used they are only memory held. They are read again from
    // their files when next used. Pages the process has written (relocated constants, data)
    // stay.
    void releaseCode();

private:
    bool load();

    QString m_fileName;
    QSet<QByteArray> m_files;  // the files mapped by loading it, as the kernel names them: the module and its libraries
    QLibrary m_library;
    bool m_tried = false;
    bool m_loaded = false;
    QString m_error;
    mutable std::mutex m_lock;
};

} // namespace Platform
