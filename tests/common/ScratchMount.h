#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of a test's own, to fill up or to have read-only, mounted at a fresh folder
// (or at a given empty one) and unmounted with the object. Mounting wants root; where the
// system refuses it, `problem` says why and the test skips that variant.
class ScratchMount {
public:
    enum class Access { readWrite, readOnly };

    explicit ScratchMount(qint64 bytes, Access access = Access::readWrite, const QString& at = {});
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString problem() const { return m_problem; }

    // Takes up the free space with one file but for `room` bytes, so that a larger write is
    // cut short as on a disk that fills up while it is written; true once the disk was full.
    bool fill(qint64 room = 8192) const;

private:
    QTemporaryDir m_folder;
    QString m_path;
    QString m_problem;
    bool m_mounted = false;
};
