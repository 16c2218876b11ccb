#pragma once

#include "Platform/Workspace.h"

#include <QList>

#include <mutex>

namespace Platform::Fake {

// Records what would have been opened or revealed.
class FakeWorkspace : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& filePath) override;

    QList<QUrl> openedUrls() const;
    QStringList revealedFiles() const;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_openedUrls;
    QStringList m_revealedFiles;
};

} // namespace Platform::Fake
