/*
 * Keeps a list of captures in memory, most recently used first, with their image files and an
 * index in one private folder. The main thread owns the list; image files are read and written on
 * worker queues, and finished writes report back through a shared landing list that takeLanded()
 * empties. New files are written before the index names them, and dropped files are deleted after
 * an index without them is written. A generation counter, raised by clearing and by switching
 * history off, stops recordings that are still on their way.
 */
#include "History/CaptureHistoryStore.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/AnnotationFile.h"
#include "History/CaptureActivity.h"
#include "History/HistoryFiles.h"
#include "History/HistoryImageCodec.h"
#include "History/HistoryIndex.h"
#include "History/StagedFileSet.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/CoalescingFileWriter.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/Log.h"
#include "Platform/RegularFileReader.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#include <unistd.h>

namespace K = PreferenceKeys;
namespace F = HistoryFiles;

namespace {

// A recording that is held back asks again every 150 ms whether a capture runs, and after 2000 ms
// it is written even if one does.
constexpr int kPollIntervalMs = 150;
constexpr int kMaxWaitMs = 2000;
// Stands in for a stored count below 1.
constexpr qint64 kDefaultRetention = 25;

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Passed to the clean-up as an age, so that side files of a write still going on are not taken for
// leftovers.
constexpr std::chrono::seconds kSideFileAge{60};

// "Morvex/History" in the data folder, private to the user. No fallback anywhere else: a
// shared temporary folder would expose the captures. On failure `problem` says why.
QString makeDirectory(QString root, QString* problem)
{
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty()) {
        *problem = QStringLiteral("There is no data folder.");
        Platform::logFailure(QStringLiteral("Morvex: history is unavailable: there is no data folder"));
        return {};
    }
    const QString path = QDir(root).filePath(QStringLiteral("Morvex/History"));
    // The results of the creating calls are not looked at; the check of the finished folder below
    // decides.
    QDir().mkpath(root);
    QString level = root;
    // Made level by level so that each new folder is private from the start. An existing "Morvex"
    // keeps its permissions, while "History" has them set again below.
    for (const QString& part : {QStringLiteral("Morvex"), QStringLiteral("History")}) {
        QDir parent(level);
        if (!parent.exists(part))
            parent.mkdir(part, kPrivateFolder);
        level = parent.filePath(part);
    }
    // A folder that is private already may stay as it is (a read-only one cannot change).
    const QFileInfo info(path);
    // Private means owned by this user with no rights for group or others. Qt also reports the
    // current user's own access in the User bits, so these are allowed next to the Owner bits. A
    // folder with mode 755 fails, since its group bits remain.
    const bool isPrivate = info.isDir() && info.ownerId() == ::getuid()
        && (info.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                   | QFile::WriteUser | QFile::ExeUser))
            == 0;
    // Setting the permissions is tried first; isPrivate counts only when that fails.
    if (!info.isDir() || (!QFile::setPermissions(path, kPrivateFolder) && !isPrivate)) {
        *problem = QStringLiteral("Could not create ") + path;
        Platform::logFailure(QStringLiteral("Morvex: history is unavailable: could not create ") + path);
        return {};
    }
    return path;
}

// Reads at most `limit` bytes; nothing when the file holds more (or cannot be read).
std::optional<QByteArray> readBounded(QFile& file, qint64 limit)
{
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is asked for, which also catches a file that grew after its size
    // was checked: with a limit of 100, getting 101 bytes means it is too long.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

// One image file of the history, read as outside input; null when it is missing or refused
// (which is logged: something else lies where the history keeps its pictures).
QImage readImageFile(const QString& path)
{
    QString refusal;
    if (std::optional<QImage> image = ImageDecoder::decodeFile(path, ImageDecoder::Orientation::asStored, &refusal))
        return *image;
    // A missing file is an ordinary case, such as a capture without an edit, and stays silent. The
    // link is tested separately because exists() is false for one that points nowhere.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        Platform::logFailure(QStringLiteral("Morvex: history image ") + path + QStringLiteral(" not read: ") + refusal);
    return {};
}

// Files first, entry after: the entry is inserted only when this succeeds. A failed write
// puts its reason in `error`.
bool writeRecording(const QString& dir, const QUuid& id, const QImage& image,
                    const std::optional<QFuture<std::optional<QByteArray>>>& pngTask, QString* error)
{
    QByteArray png;
    if (pngTask) {
        // The PNG may still be in the making; this blocks the worker, not the main thread.
        CaptureWorkers::waitFor(*pngTask);
        // Two layers can be empty: the future may have brought no result, or its result may hold
        // no bytes. Both end in an empty array and so in encoding the image here.
        png = Platform::resultOf(*pngTask).value_or(std::nullopt).value_or(QByteArray());
    }
    if (png.isEmpty()) {
        const auto encoded = HistoryImageCodec::encodePNG(image);
        // `error` stays empty here, so insertRecorded() adds no entry but reports no write failure
        // either.
        if (!encoded)
            return false;
        png = *encoded;
    }
    if (!F::writeAtomically(dir + QLatin1Char('/') + F::baseImageName(id), png, error))
        return false;
    // Its failure does not count, since thumbnail() falls back to the base image.
    if (const auto thumb = HistoryImageCodec::thumbnailJPEG(image))
        F::writeAtomically(dir + QLatin1Char('/') + F::thumbnailName(id), *thumb);
    return true;
}

// All of an edit's files change together or none does, so a new base image never sits
// beside old annotations (or the other way round).
bool writeEdit(const QString& dir, const QUuid& id, const QImage& image, const QImage& base,
               const std::optional<QByteArray>& annotations, QString* error)
{
    StagedFileSet files(dir);
    const auto failed = [&] {
        *error = files.error();
        return false;
    };
    // A null base means that it did not change, and the stored one stays.
    if (!base.isNull()) {
        const auto png = HistoryImageCodec::encodePNG(base);
        if (!png)
            return false;
        if (!files.stage(F::baseImageName(id), *png))
            return failed();
    }
    // With annotations, the edited image and the annotations are stored as a pair. Without them
    // both are removed, and fullImage() then falls back to the base image.
    if (annotations) {
        const auto png = HistoryImageCodec::encodePNG(image);
        if (!png)
            return false;
        if (!files.stage(F::editedImageName(id), *png) || !files.stage(F::annotationsName(id), *annotations))
            return failed();
    } else {
        files.removeOnCommit(F::editedImageName(id));
        files.removeOnCommit(F::annotationsName(id));
    }
    // A thumbnail that cannot be made keeps the old one; the edit still counts.
    if (const auto thumb = HistoryImageCodec::thumbnailJPEG(image))
        files.stage(F::thumbnailName(id), *thumb);
    return files.commit() || failed();
}

// Runs `work` on the main thread unless the store has gone meanwhile.
template <class Work>
void onMainThread(QPointer<CaptureHistoryStore> store, Work work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // shutting down
    // Posted to the application object rather than to the store, which may be destroyed while a
    // worker is here. The pointer is tested only when the work runs on the main thread, where the
    // store cannot vanish between the test and the call.
    QMetaObject::invokeMethod(
        app,
        [store, work = std::move(work)]() mutable {
            if (store)
                work(*store);
        },
        Qt::QueuedConnection);
}

} // namespace

// A capture on its way to disk, with the settings that held when record() was called.
struct CaptureHistoryStore::Recording {
    HistoryEntry entry;
    QImage image;
    std::optional<QFuture<std::optional<QByteArray>>> png;
    qint64 cap = kDefaultRetention;
    // The store's counter at the time of record(). If it differs later, the history was cleared or
    // switched off in between, even if it is on again by then.
    quint64 generation = 0;
    QDeadlineTimer deadline;
};

CaptureHistoryStore::CaptureHistoryStore(Options options, QObject* parent)
    : QObject(parent), m_activity(std::move(options.captureActivity))
{
    m_directory = makeDirectory(options.dataRoot, &m_unavailable);
    if (!m_directory.isEmpty()) {
        m_indexWriter = std::make_unique<CoalescingFileWriter>(
            filePath(F::indexName), [store = QPointer(this)](const AtomicFileWriter::Result& result) {
                // A result with a path is a success, which noteWrite() is told by an empty error.
                const QString error = result.path ? QString() : result.error;
                onMainThread(store, [error](CaptureHistoryStore& s) { s.noteWrite(error); });
            });
    }
    followDefaults();
    load();
}

// Nothing queued may still be running when the members go.
CaptureHistoryStore::~CaptureHistoryStore() { m_queue.wait(); }

void CaptureHistoryStore::flush()
{
    if (m_indexWriter)
        m_indexWriter->flush();
    m_cleanUp.waitForFinished();
}

void CaptureHistoryStore::shutdown()
{
    // No capture comes after quit: the recordings waiting for one to end are written now.
    for (const Recording& recording : std::exchange(m_waiting, {})) {
        // The list was emptied before this loop, so a timer still pending finds nothing and cannot
        // write the recording a second time.
        if (recording.generation == m_generation && historyEnabled())
            write(recording);
    }
    // The wait has a limit, so writes that hang cannot hold up quitting without end.
    m_writes.waitForIdleUnlessStalled(std::chrono::milliseconds(quitWaitMs));
    // From here on record() refuses new captures.
    m_writes.close();
    m_reads.close(); // what reads now ends by itself: nothing of it blocks
    // What the ended writes would have told the main thread, which no event loop carries now.
    takeLanded();
    // Comes last because the work just taken over can add entries and schedule another index.
    flush();
}

// Called on a worker. The work goes into the shared list and the event only prompts its
// collection, so shutdown() can still collect it when no event loop delivers the event. The
// landing is held by shared pointer and can therefore outlast the store.
void CaptureHistoryStore::land(const std::shared_ptr<Landing>& landing, QPointer<CaptureHistoryStore> store,
                               std::function<void(CaptureHistoryStore&)> done)
{
    {
        std::lock_guard lock(landing->mutex);
        landing->done.push_back(std::move(done));
    }
    onMainThread(std::move(store), [](CaptureHistoryStore& s) { s.takeLanded(); });
}

void CaptureHistoryStore::takeLanded()
{
    std::vector<std::function<void(CaptureHistoryStore&)>> done;
    {
        std::lock_guard lock(m_landing->mutex);
        // Swapped out under the lock and run without it, so workers can go on adding. Each piece
        // runs once, in order of arrival, because a later call finds only what has come since.
        done.swap(m_landing->done);
    }
    for (const auto& work : done)
        work(*this);
}

void CaptureHistoryStore::noteWrite(const QString& error)
{
    // Reports only the first of a row of failures; a success ends the row. Failure, failure,
    // success, failure gives two reports.
    if (error.isEmpty()) {
        m_writeFailing = false;
        return;
    }
    if (m_writeFailing)
        return;
    m_writeFailing = true;
    Platform::logFailure(QStringLiteral("Morvex: capture history could not be written: ") + error);
    emit writeFailed(error);
}

CaptureHistoryStore& CaptureHistoryStore::shared()
{
    static CaptureHistoryStore store;
    // Preferences may use another defaults store than at the first call, so the watch is checked
    // on each access.
    store.followDefaults();
    return store;
}

void CaptureHistoryStore::followDefaults()
{
    Platform::DefaultsStore* defaults = &Preferences::shared().defaults();
    if (m_watchedDefaults == defaults)
        return;
    // The former store must no longer raise the generation.
    disconnect(m_defaultsWatch);
    m_watchedDefaults = defaults;
    m_defaultsWatch = connect(defaults, &Platform::DefaultsStore::changed, this, [this, defaults](const QString& key) {
        // Testing the setting later would not be enough: switched off and on again during a write,
        // it would look unchanged, and the old recording would come back.
        if (key == K::historyEnabled && !defaults->boolValue(key))
            ++m_generation;
    });
}

void CaptureHistoryStore::setCaptureActivity(std::shared_ptr<const CaptureActivity> activity)
{
    m_activity = std::move(activity);
}

void CaptureHistoryStore::setIndexRetryDelay(std::chrono::milliseconds delay)
{
    if (m_indexWriter)
        m_indexWriter->setRetryDelay(delay);
}

bool CaptureHistoryStore::historyEnabled() const
{
    return Preferences::shared().defaults().boolValue(K::historyEnabled);
}

bool CaptureHistoryStore::capturing() const { return m_activity && m_activity->isCapturing(); }

QString CaptureHistoryStore::filePath(const QString& name) const
{
    return m_directory.isEmpty() ? QString() : m_directory + QLatin1Char('/') + name;
}

qsizetype CaptureHistoryStore::indexOf(const QUuid& id) const
{
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const HistoryEntry& e) { return e.id == id; });
    return it == m_entries.cend() ? -1 : it - m_entries.cbegin();
}

// --- index ---------------------------------------------------------------------------------

void CaptureHistoryStore::load()
{
    if (m_directory.isEmpty())
        return;
    const QString indexPath = filePath(F::indexName);
    const QFileInfo info(indexPath);
    if (!info.exists()) {
        // Without an index no capture is named, so every capture file here is a leftover.
        removeLeftOvers({});
        return;
    }
    if (!info.isFile()) {
        setIndexAside(QStringLiteral("is not a file"));
        return;
    }
    QFile file(indexPath);
    // Refused by its size without opening it; readBounded() applies the limit again to what it
    // really reads.
    if (info.size() > maximumIndexBytes) {
        // Leftovers go only once the index is out of the way. If it cannot be moved, it still
        // names its files and nothing is removed.
        if (setIndexAside(QStringLiteral("is too large to read (") + QString::number(info.size()) + QStringLiteral(" bytes)")))
            removeLeftOvers({});
        return;
    }
    const std::optional<QByteArray> bytes = readBounded(file, maximumIndexBytes);
    if (!bytes) {
        // Unread, the index may still name every file: nothing is cleaned up.
        setIndexAside(QStringLiteral("could not be read"));
        return;
    }
    const HistoryIndex::Decoded decoded = HistoryIndex::decode(*bytes);

    // False only when a damaged index could not be moved aside; then it is neither replaced nor
    // followed by a clean-up.
    bool mayRewrite = true;
    if (decoded.isDamaged()) {
        // The good records replace the index only once the damaged file is safe aside.
        mayRewrite = setIndexAside(decoded.malformed
                                       ? QStringLiteral("could not be read")
                                       : QStringLiteral("had ") + QString::number(decoded.damagedRecords)
                                             + QStringLiteral(" unreadable record(s)"));
    }

    QList<HistoryEntry> kept;
    for (const HistoryEntry& entry : decoded.entries) {
        // The base image decides whether an entry counts; a thumbnail or an edited image alone
        // does not keep it.
        if (QFile::exists(filePath(F::baseImageName(entry.id))))
            kept.append(entry);
        else
            dropFiles(entry.id); // what is left of it goes with the index that drops it
    }
    // Entries with equal keys keep the order they had in the index.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const HistoryEntry& a, const HistoryEntry& b) { return a.sortKey() > b.sortKey(); });
    // With history off, only captures that were saved to a file of their own stay listed.
    if (!historyEnabled()) {
        const auto unsaved = std::stable_partition(kept.begin(), kept.end(),
                                                   [](const HistoryEntry& e) { return e.savedPath.has_value(); });
        for (auto it = unsaved; it != kept.end(); ++it)
            dropFiles(it->id);
        kept.erase(unsaved, kept.end());
    }
    m_entries = kept;
    // A sound index is rewritten only when entries fell away: 10 named and 1 without its base
    // image leaves 9, which differs from 10.
    if (mayRewrite && (decoded.isDamaged() || m_entries.size() != decoded.entries.size())) {
        persist();
    }
    // Else the index stays as it is, naming what it named: files dropped from it wait for the
    // next write of it.
    if (mayRewrite)
        removeLeftOvers(decoded.entries);
}

bool CaptureHistoryStore::setIndexAside(const QString& reason)
{
    const QString index = filePath(F::indexName);
    // The time down to the millisecond keeps earlier damaged indexes apart, and QFile::rename()
    // does not replace an existing file.
    const QString aside = index + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(index, aside)) {
        m_setAsideIndex = aside;
        Platform::logFailure(QStringLiteral("Morvex: history index ") + reason + QStringLiteral("; it was moved to ") + aside);
        return true;
    }
    Platform::logFailure(QStringLiteral("Morvex: history index ") + reason
                         + QStringLiteral(" and could not be moved aside: ") + index);
    return false;
}

// Once the index is known: the files of captures the index on disk does not name (left by a
// damaged index or a recording cut short) and side files of killed writes. Those of captures
// it names but the history dropped at load go with the write of the index without them. Only
// names listed now are removed, so recordings that start meanwhile are safe.
void CaptureHistoryStore::removeLeftOvers(const QList<HistoryEntry>& onDisk)
{
    QSet<QString> named;
    for (const HistoryEntry& entry : onDisk) {
        for (const QString& name : {F::baseImageName(entry.id), F::thumbnailName(entry.id), F::editedImageName(entry.id),
                                    F::annotationsName(entry.id)})
            named.insert(name);
    }
    QStringList orphans;
    for (const QString& name : QDir(m_directory).entryList(QDir::Files | QDir::System | QDir::NoSymLinks)) {
        // Files whose names are not those of a capture are left alone.
        if (F::isCaptureFileName(name) && !named.contains(name))
            orphans.append(name);
    }
    m_cleanUp = m_queue.run([dir = m_directory, orphans] {
        for (const QString& name : orphans)
            QFile::remove(dir + QLatin1Char('/') + name);
        AtomicFileWriter::removeStaleSideFiles(dir, kSideFileAge);
    });
}

void CaptureHistoryStore::persist()
{
    // There is no writer without a folder, and the list then lives in memory only.
    if (!m_indexWriter)
        return;
    std::function<void()> afterWrite;
    if (!m_dropped.isEmpty()) {
        // Deleting waits for the write: if the files went first and the program ended in between,
        // the index would name captures without images. The exchange hands each file to one write
        // only.
        afterWrite = [files = std::exchange(m_dropped, {})] {
            for (const QString& file : files)
                QFile::remove(file);
        };
    }
    // The closure holds its own copy of the list, so later changes do not reach an encoding that
    // runs afterwards.
    m_indexWriter->schedule([entries = m_entries] { return HistoryIndex::encode(entries); }, std::move(afterWrite));
}

// Lists all four possible files whether they exist or not; removing a missing one does nothing.
QStringList CaptureHistoryStore::captureFiles(const QUuid& id) const
{
    if (m_directory.isEmpty())
        return {};
    QStringList files;
    for (const QString& name : {F::baseImageName(id), F::thumbnailName(id), F::editedImageName(id), F::annotationsName(id)})
        files.append(filePath(name));
    return files;
}

// Deletes at once, for a recording that was never added to the list. Listed captures go through
// dropFiles().
void CaptureHistoryStore::deleteFiles(const QUuid& id) const
{
    for (const QString& file : captureFiles(id))
        QFile::remove(file);
}

// Only notes the files; the next persist() takes them over and deletes them after its write.
void CaptureHistoryStore::dropFiles(const QUuid& id) { m_dropped += captureFiles(id); }

// --- recording -----------------------------------------------------------------------------

void CaptureHistoryStore::record(const CaptureResult& result, const std::optional<QString>& savedFile,
                                 const std::optional<QFuture<std::optional<QByteArray>>>& pngData)
{
    followDefaults();
    if (!historyEnabled() || m_writes.isClosed())
        return;
    if (m_directory.isEmpty()) {
        // noteWrite() reports this for the first capture and stays silent for those that follow.
        noteWrite(m_unavailable);
        return;
    }
    Recording recording;
    recording.entry.id = result.id;
    recording.entry.date = result.date;
    recording.entry.mode = rawValue(result.mode);
    recording.entry.pixelScale = result.pixelScale;
    recording.entry.savedPath = savedFile;
    recording.image = result.image;
    recording.png = pngData;
    const qint64 stored = Preferences::shared().defaults().integer(K::historyRetentionCount);
    // A stored 10 gives 10, a stored 0 gives 25; the cap is thus at least 1, and the newest entry
    // survives pruning.
    recording.cap = stored >= 1 ? stored : kDefaultRetention;
    recording.generation = m_generation;
    recording.deadline = QDeadlineTimer(kMaxWaitMs);
    waitThenWrite(recording);
}

void CaptureHistoryStore::waitThenWrite(const Recording& recording)
{
    if (recording.generation != m_generation || !historyEnabled()) {
        // Sent for a recording given up here too, so that a listener is not left waiting for it.
        emit writeFinished(recording.entry.id);
        return;
    }
    // Once the deadline has passed, a capture that still runs no longer holds the recording back.
    if (capturing() && !recording.deadline.hasExpired()) {
        m_waiting.push_back(recording);
        // The timer carries only the id, because shutdown() may take the recording out of the list
        // first.
        QTimer::singleShot(kPollIntervalMs, this, [this, id = recording.entry.id] {
            const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Recording& r) { return r.entry.id == id; });
            if (it == m_waiting.end())
                return; // written at quit
            const Recording waited = std::move(*it);
            // Erased before the next call, which may append to the same list and make the iterator
            // invalid.
            m_waiting.erase(it);
            waitThenWrite(waited);
        });
        return;
    }
    write(recording);
}

void CaptureHistoryStore::write(const Recording& recording)
{
    // The worker gets copies and never touches the store itself; it only passes the guarded
    // pointer on to land().
    m_queue.run(m_writes.wrap([dir = m_directory, recording, store = QPointer(this), landing = m_landing] {
        QString error;
        const bool written = writeRecording(dir, recording.entry.id, recording.image, recording.png, &error);
        land(landing, store, [recording, written, error](CaptureHistoryStore& s) {
            s.insertRecorded(recording.entry, recording.cap, recording.generation, written, error);
        });
    }));
}

void CaptureHistoryStore::insertRecorded(const HistoryEntry& entry, qint64 cap, quint64 generation, bool written,
                                         const QString& error)
{
    if (!error.isEmpty())
        noteWrite(error);
    // The same test as before the write, since the main thread went on in the meantime. If the id
    // is in the list after all, its files stay.
    if (written && (generation != m_generation || !historyEnabled())) {
        // Cleared or switched off while the files were written: they must not come back.
        if (indexOf(entry.id) < 0)
            deleteFiles(entry.id);
        written = false;
    }
    if (written) {
        // Placed by its key, not simply in front, because a recording that was held back can
        // arrive after a newer one: with keys 9, 7 and 4, a new 8 goes before the 7.
        const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const HistoryEntry& e) { return e.sortKey() <= entry.sortKey(); });
        m_entries.insert(at, entry);
        // Pruned before persist(), so the same index write leaves out the pruned entries and
        // deletes their files.
        prune(cap);
        persist();
        emit entriesChanged();
    }
    emit writeFinished(entry.id);
}

void CaptureHistoryStore::prune(qint64 cap)
{
    while (cap >= 1 && m_entries.size() > cap) {
        // The last entry is the one unused for the longest time.
        const QUuid id = m_entries.takeLast().id;
        dropFiles(id);
        forgetThumbnail(id);
    }
}

// --- reading -------------------------------------------------------------------------------

std::optional<HistoryEntry> CaptureHistoryStore::entry(const QUuid& id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_entries.at(index);
}

QFuture<QImage> CaptureHistoryStore::readImage(const QStringList& names) const
{
    if (m_directory.isEmpty())
        return QtFuture::makeReadyFuture(QImage());
    // Full paths are made here so that the worker needs nothing from the store.
    QStringList paths;
    for (const QString& name : names)
        paths.append(filePath(name));
    return m_reads.run([paths] {
        for (const QString& path : paths) {
            // The first name that gives an image wins; an unreadable file is passed over like a
            // missing one.
            if (QImage image = readImageFile(path); !image.isNull())
                return image;
        }
        return QImage();
    });
}

QFuture<QImage> CaptureHistoryStore::fullImage(const HistoryEntry& entry) const
{
    // Only captures edited with annotations have an edited image; for the others the base image is
    // the whole picture.
    return readImage({F::editedImageName(entry.id), F::baseImageName(entry.id)});
}

QFuture<QImage> CaptureHistoryStore::baseImage(const HistoryEntry& entry) const
{
    return readImage({F::baseImageName(entry.id)});
}

QUrl CaptureHistoryStore::fullImageURL(const HistoryEntry& entry) const
{
    if (m_directory.isEmpty())
        return {};
    const QString edited = filePath(F::editedImageName(entry.id));
    // The choice holds for the moment of the call; a later edit can add or remove the edited
    // image.
    return QUrl::fromLocalFile(QFile::exists(edited) ? edited : filePath(F::baseImageName(entry.id)));
}

// Never waits for the disk: it returns the cached image or a null one and starts a read where
// needed. thumbnailRead then tells the caller to ask again.
QImage CaptureHistoryStore::thumbnail(const HistoryEntry& entry)
{
    const QString key = F::stem(entry.id);
    if (const auto cached = m_thumbnailCache.constFind(key); cached != m_thumbnailCache.constEnd())
        return *cached;
    // A running read is not doubled, and a capture without a readable image is not tried again
    // until forgetThumbnail().
    if (m_directory.isEmpty() || m_thumbnailsReading.contains(key) || m_thumbnailsMissing.contains(key))
        return {};
    const quint64 turn = ++m_thumbnailTurn;
    m_thumbnailsReading.insert(key, turn);
    const QFuture<QImage> read =
        m_reads.run([thumb = filePath(F::thumbnailName(entry.id)), base = filePath(F::baseImageName(entry.id))] {
            if (QImage image = readImageFile(thumb); !image.isNull())
                return image;
            // Kept at a thumbnail's size, not the capture's.
            QImage image = readImageFile(base);
            const int longest = std::max(image.width(), image.height());
            // Images are only made smaller, both sides by the same factor. If the reduction fails,
            // the full image is used.
            if (longest > HistoryImageCodec::kThumbnailMaxSide) {
                if (const auto reduced = ImageExtensions::resized(image, double(HistoryImageCodec::kThumbnailMaxSide) / longest,
                                                                  InterpolationQuality::high))
                    image = *reduced;
            }
            return image;
        });
    Platform::whenFinished<QImage>(read, this, [this, key, turn, id = entry.id](const std::optional<QImage>& image) {
        // A forgotten read has no number here and a restarted one has a higher number: if read 5
        // was replaced by read 6, the late answer of 5 is thrown away.
        if (m_thumbnailsReading.value(key) != turn)
            return; // the files changed meanwhile
        m_thumbnailsReading.remove(key);
        if (!image || image->isNull())
            m_thumbnailsMissing.insert(key);
        else
            m_thumbnailCache.insert(key, *image);
        // Sent for a failed read as well; the next request then returns a null image without
        // reading.
        emit thumbnailRead(id);
    });
    return {};
}

void CaptureHistoryStore::forgetThumbnail(const QUuid& id)
{
    const QString key = F::stem(id);
    m_thumbnailCache.remove(key);
    // Also disowns a read still under way, whose image may come from the old files.
    m_thumbnailsReading.remove(key);
    m_thumbnailsMissing.remove(key);
}

QJsonArray CaptureHistoryStore::annotations(const HistoryEntry& entry) const
{
    const RegularFileReader::Result file =
        RegularFileReader::read(filePath(F::annotationsName(entry.id)), AnnotationFile::maximumFileBytes);
    // A missing, refused or oversized file looks the same to the caller as a capture without
    // annotations.
    if (file.failure != RegularFileReader::Failure::none)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.data);
    return document.isArray() ? document.array() : QJsonArray();
}

// --- edits and upkeep ----------------------------------------------------------------------

void CaptureHistoryStore::updateImage(const QImage& image, const QImage& base, const QJsonArray& annotations,
                                      const QUuid& id, const std::optional<QString>& savedPath)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    std::optional<QByteArray> annotationsData;
    // An empty array stays without data, which makes writeEdit() remove the edited image and the
    // annotations file.
    if (!annotations.isEmpty())
        annotationsData = QJsonDocument(annotations).toJson(QJsonDocument::Compact);
    HistoryEntry updated = m_entries.at(index);
    // Lets applyUpdate() notice a path set during the write: none at the call, then "a.png" from
    // setSavedPath(), and an edit that carries none keeps "a.png".
    const std::optional<QString> savedPathAtCall = updated.savedPath;
    updated.savedPath = savedPath;

    // The list stays untouched until the files are written, so a failed edit leaves the entry as
    // it was.
    auto work = m_writes.wrap([dir = m_directory, image, base, annotationsData, updated, savedPathAtCall,
                               store = QPointer(this), landing = m_landing] {
        QString error;
        const bool written = writeEdit(dir, updated.id, image, base, annotationsData, &error);
        land(landing, store, [updated, savedPathAtCall, written, error](CaptureHistoryStore& s) {
            s.applyUpdate(updated, savedPathAtCall, written, error);
        });
    });
    m_queue.run(std::move(work)); // after every earlier write, an edit of the same capture too
}

void CaptureHistoryStore::applyUpdate(HistoryEntry updated, const std::optional<QString>& savedPathAtCall, bool written,
                                      const QString& error)
{
    if (!error.isEmpty())
        noteWrite(error);
    // A failed write and a vanished entry both give -1; the test of `written` below tells them
    // apart.
    const qsizetype index = written ? indexOf(updated.id) : -1;
    if (written && index < 0) {
        // Deleted, cleared or pruned meanwhile, by a change whose index may not be on disk yet.
        dropFiles(updated.id);
        persist();
    }
    if (index >= 0) {
        HistoryEntry& current = m_entries[index];
        // A saved path set while the edit was written wins over an edit that carries none.
        if (!updated.savedPath && current.savedPath != savedPathAtCall)
            updated.savedPath = current.savedPath;
        // Only the saved path comes from the edit: a reuse meanwhile keeps its date and place.
        current.savedPath = updated.savedPath;
        // The stored thumbnail may be a new one, so the cached image must not be used again.
        forgetThumbnail(updated.id);
        persist();
        emit entriesChanged();
    }
    emit writeFinished(updated.id);
}

void CaptureHistoryStore::setSavedPath(const std::optional<QString>& path, const QUuid& id)
{
    const qsizetype index = indexOf(id);
    // An unchanged path causes neither an index write nor a signal.
    if (index < 0 || m_entries.at(index).savedPath == path)
        return;
    m_entries[index].savedPath = path;
    persist();
    emit entriesChanged();
}

void CaptureHistoryStore::markReused(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    HistoryEntry entry = m_entries.takeAt(index);
    entry.lastUsedAt = QDateTime::currentDateTimeUtc();
    // Put in front by hand, since the list is sorted only in load().
    m_entries.prepend(entry);
    persist();
    emit entriesChanged();
}

void CaptureHistoryStore::deleteCapture(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    m_entries.removeAt(index);
    // Has to come before persist(), which takes the noted files along; noted afterwards, they
    // would wait for the next index write.
    dropFiles(id);
    forgetThumbnail(id);
    persist();
    emit entriesChanged();
}

void CaptureHistoryStore::clearAll()
{
    // Recordings that wait or are being written carry the old number and are given up when they
    // arrive.
    ++m_generation;
    for (const HistoryEntry& entry : std::as_const(m_entries))
        dropFiles(entry.id);
    m_entries.clear();
    m_thumbnailCache.clear();
    m_thumbnailsReading.clear();
    m_thumbnailsMissing.clear();
    persist();
    emit entriesChanged();
}

void CaptureHistoryStore::deleteCaptures(const QSet<QUuid>& ids)
{
    // The generation stays as it is, so recordings still on their way are added as usual.
    removeWhere([&](const HistoryEntry& e) { return ids.contains(e.id); });
}

void CaptureHistoryStore::clearUnsaved()
{
    ++m_generation;
    removeWhere([](const HistoryEntry& e) { return !e.savedPath.has_value(); });
}

void CaptureHistoryStore::removeWhere(const std::function<bool(const HistoryEntry&)>& doomed)
{
    // Moves the doomed entries to the end and keeps the order of both groups: from A, B, C, D with
    // B and D doomed comes A, C, B, D, and `first` points at B.
    const auto first = std::stable_partition(m_entries.begin(), m_entries.end(), [&](const HistoryEntry& e) { return !doomed(e); });
    // Nothing matched, so no index is written and no signal sent.
    if (first == m_entries.end())
        return;
    for (auto it = first; it != m_entries.end(); ++it) {
        dropFiles(it->id);
        forgetThumbnail(it->id);
    }
    m_entries.erase(first, m_entries.end());
    persist();
    emit entriesChanged();
}
