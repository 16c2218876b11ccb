#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Changes several files of one folder together: new contents are written beside their
// targets first and switched in only when all of them are on disk. When any step fails the
// files are left as they were, so a set of files that belong together never gets mixed.
class StagedFileSet {
public:
    explicit StagedFileSet(QString directory);
    ~StagedFileSet(); // drops what was staged and not committed
    StagedFileSet(const StagedFileSet&) = delete;
    StagedFileSet& operator=(const StagedFileSet&) = delete;

    // Writes the new content of `name` aside; false when it cannot be written.
    bool stage(const QString& name, const QByteArray& data);
    void removeOnCommit(const QString& name);

    // Everything or nothing.
    bool commit();

    // The system's description of the step that failed.
    QString error() const { return m_error; }

private:
    struct Change {
        QString name;
        bool replace = false; // else remove
    };
    QString path(const QString& name) const;

    QString m_directory;
    std::vector<Change> m_changes;
    QString m_error;
    bool m_committed = false;
};
