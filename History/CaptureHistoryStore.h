#pragma once

#include "Capture/Imaging/CaptureWorkers.h"
#include "History/CaptureHistoryInterface.h"
#include "History/HistoryEntry.h"
#include "Models/CaptureResult.h"
#include "Platform/TaskScope.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CaptureActivity;
class CoalescingFileWriter;
namespace Platform {
class DefaultsStore;
}

// The user's recent captures, kept in the private history folder ("Morvex/History" in the
// user's data folder): "index.json" plus a base image, an edited image, a thumbnail and an
// annotations file per capture, capped at the retention count. It is the only writer of the
// folder. Every member runs on the main thread; images are encoded and written in the
// background and the index is rewritten in the background after every change of the entries
// (a burst of changes is one write). The files of a capture the index drops go only once an
// index without it has been written, so an index on disk never names a capture whose files
// are gone. A write that fails is logged and said through `writeFailed`; a failed write of the
// index is tried again with the next change, after a while and at quit, so a capture whose
// files are written reaches the index once the disk has room. At start the files no entry
// names and side files left by killed writes go.
class CaptureHistoryStore : public QObject, public CaptureHistoryInterface {
    Q_OBJECT
public:
    struct Options {
        // The user's data folder; empty means the standard one ($XDG_DATA_HOME).
        QString dataRoot;
        // None: no capture is ever in progress.
        std::shared_ptr<const CaptureActivity> captureActivity;
    };

    // An index larger than this is not read: it is set aside like a damaged one.
    static constexpr qint64 maximumIndexBytes = 1 << 20;

    // Makes the folder and loads the index.
    explicit CaptureHistoryStore(Options options = {}, QObject* parent = nullptr);
    ~CaptureHistoryStore() override; // waits for the background writes

    static CaptureHistoryStore& shared();

    void setCaptureActivity(std::shared_ptr<const CaptureActivity> activity);
    // How long after a failed write of the index it is tried again (15 s unless set).
    void setIndexRetryDelay(std::chrono::milliseconds delay);

    // Most recently used first (reuse date when set, else capture date).
    std::vector<HistoryEntry> entries() const override { return {m_entries.cbegin(), m_entries.cend()}; }

    // The history folder; empty when it could not be made, and history is then unavailable
    // for this run (captures go on without it).
    QString directory() const override { return m_directory; }
    bool isAvailable() const { return !m_directory.isEmpty(); }
    // Where the index found at start was moved because it could not be used (wholly or in
    // part); empty when it was read.
    QString setAsideIndexFile() const { return m_setAsideIndex; }
    // Waits for the index write and the clean-up started so far (not for recordings); an index
    // write that had failed is tried once more.
    void flush();
    // At quit, with the event loop over: waits for the captures and edits being written while
    // they get on (giving up once none has ended for quitWaitMs, as on a hung disk), then stops
    // taking work: what has not begun by then is dropped, what runs ends. Every capture whose
    // files are written is indexed, and the index is on disk when it returns (unless its write
    // fails once more).
    void shutdown();
    static constexpr int quitWaitMs = 2000;

    // Keeps a finished capture while history is on. Returns at once; the entry appears once its
    // files are written, which waits while a capture is in progress (2 s at most). `savedFile`
    // is where the capture was already saved; `pngData`, when it yields data, is the PNG of
    // the image encoded for saving, reused so the capture is not encoded twice.
    void record(const CaptureResult& result, const std::optional<QString>& savedFile,
                const std::optional<QFuture<std::optional<QByteArray>>>& pngData) override;

    std::optional<HistoryEntry> entry(const QUuid& id) const;
    // The image as last edited, else the base image, null when neither gives a picture. The
    // files are read as outside input, on the capture road's workers: regular files only (a
    // pipe or a device in their place could block for good), within the decoder's size and
    // pixel limits. One that lies there and is refused is logged.
    QFuture<QImage> fullImage(const HistoryEntry& entry) const override;
    QFuture<QImage> baseImage(const HistoryEntry& entry) const override;
    // The edited image when it exists, else the base image (not tested for existence).
    QUrl fullImageURL(const HistoryEntry& entry) const;
    // The cached thumbnail. Else null for now, while the thumbnail file (else the base image
    // reduced to a thumbnail's size) is read in the background as the images are;
    // `thumbnailRead` says when that has ended. One that gives nothing is not read again until
    // the capture's files change.
    QImage thumbnail(const HistoryEntry& entry);
    // The annotations of the last annotated edit as their JSON array; empty when none, or when
    // what lies there is no regular file of a size an annotations file may have. Reads on the
    // calling thread: the strip, the editor and reopening read the file off the main thread
    // instead (readStoredAnnotations, which also checks every mark).
    QJsonArray annotations(const HistoryEntry& entry) const;

    // Stores an edit from the editor: the flattened image, the new base image (null keeps the
    // old one), its annotations (empty: none) and where it was saved. Written in the
    // background after any earlier edit of the same capture; a capture not in the history
    // (yet) is ignored. An edit whose files cannot all be written changes nothing.
    void updateImage(const QImage& image, const QImage& base, const QJsonArray& annotations, const QUuid& id,
                     const std::optional<QString>& savedPath);
    void setSavedPath(const std::optional<QString>& path, const QUuid& id);
    void markReused(const QUuid& id);
    void deleteCapture(const QUuid& id);
    void clearAll();
    void clearUnsaved();
    // Deletes exactly these captures (those still in the history), with their files, in one
    // change of the index; captures recorded meanwhile are kept.
    void deleteCaptures(const QSet<QUuid>& ids);

signals:
    void entriesChanged();
    // The thumbnail of that capture has been read: cached now, or known to give nothing.
    void thumbnailRead(const QUuid& id);
    // A background write of that capture has ended, whether or not it changed anything.
    void writeFinished(const QUuid& id);
    // A capture, an edit or the index could not be written (or the folder is unusable), the
    // first time after writes last worked.
    void writeFailed(const QString& error);

private:
    struct Recording;
    // What background writes hand back to the main thread, kept until it is taken there (or
    // at shutdown, when no event loop runs any more).
    struct Landing {
        std::mutex mutex;
        std::vector<std::function<void(CaptureHistoryStore&)>> done;
    };
    static void land(const std::shared_ptr<Landing>& landing, QPointer<CaptureHistoryStore> store,
                     std::function<void(CaptureHistoryStore&)> done);
    void takeLanded();

    // Watches the defaults store the registry holds now (tests install a new one per test).
    void followDefaults();
    void load();
    void persist();
    bool setIndexAside(const QString& reason);
    void removeLeftOvers(const QList<HistoryEntry>& onDisk);
    void noteWrite(const QString& error);
    bool historyEnabled() const;
    bool capturing() const;
    void waitThenWrite(const Recording& recording);
    void write(const Recording& recording);
    void insertRecorded(const HistoryEntry& entry, qint64 cap, quint64 generation, bool written, const QString& error);
    void prune(qint64 cap);
    // Deletes the entries it holds true for, with their files, in one change of the index.
    void removeWhere(const std::function<bool(const HistoryEntry&)>& doomed);
    void deleteFiles(const QUuid& id) const;
    // The capture's files go once the next index write (which no longer names it) has ended.
    void dropFiles(const QUuid& id);
    QStringList captureFiles(const QUuid& id) const;
    void applyUpdate(HistoryEntry updated, const std::optional<QString>& savedPathAtCall, bool written,
                     const QString& error);
    qsizetype indexOf(const QUuid& id) const;
    QString filePath(const QString& name) const;
    // Reads the first of the files that gives a picture, on the workers.
    QFuture<QImage> readImage(const QStringList& names) const;
    // The capture's files changed or went: its thumbnail is read again when next asked for.
    void forgetThumbnail(const QUuid& id);

    std::shared_ptr<const CaptureActivity> m_activity;
    QList<HistoryEntry> m_entries;
    QHash<QString, QImage> m_thumbnailCache;
    // Thumbnails being read, and those that gave nothing; each with the turn of the capture's
    // files it was read for, so a read that a change overtook is dropped.
    QHash<QString, quint64> m_thumbnailsReading;
    QSet<QString> m_thumbnailsMissing;
    quint64 m_thumbnailTurn = 0;
    QFuture<void> m_cleanUp;
    QString m_directory;
    QString m_unavailable; // why there is no folder
    QString m_setAsideIndex;
    bool m_writeFailing = false;
    // Bumped when history is cleared or switched off: recordings still waiting are dropped.
    quint64 m_generation = 0;
    QPointer<Platform::DefaultsStore> m_watchedDefaults;
    QMetaObject::Connection m_defaultsWatch;
    QStringList m_dropped; // files to go with the next index write
    std::vector<Recording> m_waiting; // recordings waiting for the capture in progress to end
    std::shared_ptr<Landing> m_landing = std::make_shared<Landing>();
    // Every write of files on the capture road's workers, one at a time in call order, so one
    // capture's edits land in order.
    CaptureWorkers::Tasks m_queue{CaptureWorkers::Tasks::Order::serial};
    // The reads of images, side by side; ended before the writes.
    mutable CaptureWorkers::Tasks m_reads;
    Platform::TaskScope m_writes; // the recordings and edits handed to the queue
    std::unique_ptr<CoalescingFileWriter> m_indexWriter; // after the queue: finishes first
};
