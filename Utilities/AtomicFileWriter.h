#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file writes: a reader sees the old file or the complete new one, never a part.
namespace AtomicFileWriter {

struct Result {
    std::optional<QString> path; // the file written; empty on failure
    QString error;               // the system's description of the failure
};

// Writes a new file in `folder` under `fileName`, or, when something is there already,
// under "stem 2.ext", "stem 3.ext" and so on. The name is taken by an exclusive move into
// place, so concurrent writers never replace each other's files. A missing folder is
// created.
Result createUnique(const QString& folder, const QString& fileName, const QByteArray& data);

// Replaces the file at `path` (or creates it) with `data`.
Result replace(const QString& path, const QByteArray& data);

// "stem N.ext" for the name split at its last dot; attempt 1 is the name itself.
QString numberedName(const QString& fileName, int attempt);

} // namespace AtomicFileWriter
