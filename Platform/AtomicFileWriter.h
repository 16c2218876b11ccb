#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Whole-file writes for every file Morvex keeps: a reader sees the old file or the complete
// new one, never a part. The bytes go to a side file in the target's folder first; every
// write, the sync and the close are checked before the side file is moved into place, so a
// full disk or a failing device never replaces a good file with a short one.
namespace AtomicFileWriter {

struct Result {
    std::optional<QString> path; // the file written; empty on failure
    QString error;               // the system's description of the failure
};

// Writes a new file in `folder` under `fileName`, or, when something is there already,
// under "stem 2.ext", "stem 3.ext" and so on, each name shortened to what the folder's file
// system takes (fittedName). The name is taken by an exclusive move into place, so concurrent
// writers never replace each other's files. A missing folder is created.
Result createUnique(const QString& folder, const QString& fileName, const QByteArray& data);

// Replaces the file at `path` (or creates it) with `data`. A link at `path` is replaced by the
// new file; what it pointed at is never written. The file gets `permissions` (octal, as for
// chmod) when given, else those of the file it replaces.
Result replace(const QString& path, const QByteArray& data, std::optional<unsigned> permissions = std::nullopt);

// The longest file name, in bytes, of the usual file systems, and NAME_MAX.
inline constexpr qsizetype defaultNameLimit = 255;

// "stem N.ext" for the name split at its last dot; attempt 1 is the name itself. A name longer
// than `maxBytes` in UTF-8 loses the end of its stem, at whole characters, so that the number
// and the extension stay.
QString numberedName(const QString& fileName, int attempt, qsizetype maxBytes = defaultNameLimit);

// The longest file name, in bytes, the file system of `folder` takes (defaultNameLimit where
// it does not say).
qsizetype nameLimit(const QString& folder);
// `fileName` shortened to what the file system of `folder` takes, as numberedName does.
QString fittedName(const QString& folder, const QString& fileName);

// Side files are ".morvex-<uuid>.part"; one that outlives its write was left by a process
// that was killed. Removes those in `folder` not changed for `age`; returns how many went.
bool isSideFileName(const QString& fileName);
int removeStaleSideFiles(const QString& folder, std::chrono::seconds age);

// The steps of a write, for tests that make one of them fail or wait.
enum class Step { create, write, sync, close, place };
// Called before each step; a non-zero answer is the errno the step then fails with (a write
// that fails has put half its bytes down first, as a full disk does). Empty: none.
using StepHook = std::function<int(Step)>;
void setStepHookForTesting(StepHook hook);

} // namespace AtomicFileWriter
