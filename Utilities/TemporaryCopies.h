#pragma once

#include <QString>

#include <mutex>
#include <optional>

// Where the copies handed to other applications (drag files, files to share) live: one folder
// of this run's own in a private folder of the temporary directory, each copy in a folder of
// its own named by a fresh UUID, so that it keeps its template name. The run holds a lock on
// its folder while it lives; a start tells by it the folders of runs that ended without
// tidying up (killed, crashed) from those of instances that still run, and removes them.
// Safe to call from any thread.
class TemporaryCopies {
public:
    // `base`: the private folder the runs' folders go in, made when it is missing; empty: the
    // standard one of the temporary directory at the time a run's folder is made.
    explicit TemporaryCopies(QString base = {});
    ~TemporaryCopies(); // closes
    TemporaryCopies(const TemporaryCopies&) = delete;
    TemporaryCopies& operator=(const TemporaryCopies&) = delete;

    // "morvex-<uid>-copies" in the temporary directory.
    static QString standardBase();
    static TemporaryCopies& shared();

    // A new empty folder, private to the user, for one copy; nothing when none can be made
    // (a base that is not the user's own), or once closed.
    std::optional<QString> newFolder();
    // Removes the copy at `file` with its folder, when it is one this run made; anything else
    // is left alone.
    void remove(const QString& file);
    // Removes every copy of this run and its folder (and the base, when no other run is in
    // it); no new ones are made after.
    void close();
    // Removes the folders of runs that have ended; how many went.
    int removeLeftOvers();

    // This run's folder; empty until its first copy. Should it go from under the run (a
    // cleaner of the temporary directory), the next copy makes a new one.
    QString runFolder() const;

private:
    QString base() const;
    bool makeRunLocked();

    const QString m_base;
    mutable std::mutex m_mutex;
    QString m_runFolder;
    int m_run = -1; // m_runFolder, open and locked while the run has one
    bool m_closed = false;
};
