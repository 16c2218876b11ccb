/*
 * Queues replacements and removals for one folder and applies them in commit(). stage() writes new
 * bytes to a sibling ending in ".staged"; commit() gives existing targets a second name ending in
 * ".previous", then switches target by target and uses those second names to undo finished steps
 * if one fails. Changes are applied in the order they were queued.
 */
#include "History/StagedFileSet.h"

#include "History/HistoryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString kStagedSuffix = QStringLiteral(".staged");
const QString kKeptSuffix = QStringLiteral(".previous");

bool renameReplacing(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool removeIfPresent(const QString& path)
{
    // A file that is already gone counts as removed, so removing an absent name does not fail a
    // commit.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// A second name for the current file, so it stays readable under its own name meanwhile.
bool keepAside(const QString& target, const QString& kept)
{
    // Neither link() nor QFile::copy overwrites, so a leftover under this name would make both
    // fail.
    removeIfPresent(kept);
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    // Fallback for file systems without hard links.
    return QFile::copy(target, kept);
}

} // namespace

StagedFileSet::StagedFileSet(QString directory) : m_directory(std::move(directory)) {}

StagedFileSet::~StagedFileSet()
{
    if (m_committed)
        return;
    for (const Change& change : m_changes) {
        if (change.replace)
            removeIfPresent(path(change.name) + kStagedSuffix);
    }
}

QString StagedFileSet::path(const QString& name) const { return m_directory + QLatin1Char('/') + name; }

bool StagedFileSet::stage(const QString& name, const QByteArray& data)
{
    if (!HistoryFiles::writeAtomically(path(name) + kStagedSuffix, data, &m_error))
        return false;
    m_changes.push_back({name, true});
    return true;
}

void StagedFileSet::removeOnCommit(const QString& name) { m_changes.push_back({name, false}); }

bool StagedFileSet::commit()
{
    struct Step {
        // Points into m_changes, which must not grow while commit() runs.
        const Change* change;
        QString target;
        QString kept; // empty when there was no file before
    };
    std::vector<Step> steps;
    steps.reserve(m_changes.size());
    const auto dropKept = [&] {
        for (const Step& step : steps) {
            if (!step.kept.isEmpty())
                removeIfPresent(step.kept);
        }
    };

    // No target changes in this loop, so a failure here only has to drop the second names.
    for (const Change& change : m_changes) {
        Step step{&change, path(change.name), {}};
        if (QFileInfo(step.target).isFile()) {
            step.kept = step.target + kKeptSuffix;
            if (!keepAside(step.target, step.kept)) {
                m_error = QString::fromLocal8Bit(std::strerror(errno));
                step.kept.clear();
                dropKept();
                return false;
            }
        }
        steps.push_back(step);
    }

    for (std::size_t done = 0; done < steps.size(); ++done) {
        const Step& step = steps[done];
        // Staged and target files share a folder, so rename() swaps the content in one step.
        const bool ok = step.change->replace ? renameReplacing(step.target + kStagedSuffix, step.target)
                                             : removeIfPresent(step.target);
        if (ok)
            continue;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        // Put back what was switched already, newest first.
        for (std::size_t i = done; i-- > 0;) {
            const Step& back = steps[i];
            // With an earlier file its second name is renamed back; without one, a newly created
            // target is removed. Removing a file that never existed needs no undo.
            if (!back.kept.isEmpty())
                renameReplacing(back.kept, back.target);
            else if (back.change->replace)
                removeIfPresent(back.target);
        }
        // These targets, the failed one included, were not switched, so only their extra names go.
        for (std::size_t i = done; i < steps.size(); ++i) {
            if (!steps[i].kept.isEmpty())
                removeIfPresent(steps[i].kept);
        }
        return false;
    }
    dropKept();
    // Tells the destructor that no staged files are left to clean up.
    m_committed = true;
    return true;
}
