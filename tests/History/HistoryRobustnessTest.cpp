#include "HistoryFixture.h"

#include "History/HistoryFiles.h"
#include "History/HistoryIndex.h"
#include "Platform/AtomicFileWriter.h"
#include "Settings/PreferenceKeys.h"
#include "common/ScratchMount.h"
#include "common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace F = HistoryFiles;

namespace {

void touch(const QString& path, std::optional<QDateTime> modified = std::nullopt)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    if (modified) {
        ASSERT_TRUE(file.setFileTime(*modified, QFileDevice::FileModificationTime));
    }
}

QString sideFileName() { return QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part"); }

class HistoryRobustness : public HistoryFixture {
protected:
    // Records two captures into a history whose writes fail; the failure is said once.
    void expectFailureSaidOnce(CaptureHistoryStore& store, const QString& error)
    {
        QSignalSpy failures(&store, &CaptureHistoryStore::writeFailed);
        for (int i = 0; i < 2; ++i) {
            const CaptureResult result = capture();
            store.record(result, {}, {});
            ASSERT_TRUE(waitForWrites(store, result.id));
            EXPECT_FALSE(store.entry(result.id));
        }
        ASSERT_EQ(failures.size(), 1) << "said once, not for every capture";
        EXPECT_EQ(failures[0][0].toString(), error);
        EXPECT_TRUE(store.entries().empty());
    }
};

TEST_F(HistoryRobustness, AFolderThatRefusesWritesIsSaidOnce)
{
    AtomicFileWriter::setStepHookForTesting([](AtomicFileWriter::Step step) {
        return step == AtomicFileWriter::Step::create ? EROFS : 0;
    });
    const auto store = makeStore();
    expectFailureSaidOnce(*store, QString::fromLocal8Bit(std::strerror(EROFS)));
    AtomicFileWriter::setStepHookForTesting({});
}

TEST_F(HistoryRobustness, AReadOnlyHistoryFolderIsSaidOnce)
{
    ASSERT_TRUE(QDir().mkpath(historyDir()));
    ScratchMount readOnly(1 << 20, ScratchMount::Access::readOnly, historyDir());
    if (!readOnly.isMounted())
        GTEST_SKIP() << qPrintable(readOnly.problem());
    const auto store = makeStore();
    ASSERT_TRUE(store->isAvailable()) << "a private folder that cannot change is still the history folder";
    expectFailureSaidOnce(*store, QString::fromLocal8Bit(std::strerror(EROFS)));
}

TEST_F(HistoryRobustness, FilesNoEntryNamesAndSideFilesOfKilledWritesGoAtStart)
{
    const QUuid kept = QUuid::createUuid(), orphan = QUuid::createUuid(), cutShort = QUuid::createUuid();
    writeBase(kept);
    writeIndex({record(kept, 5)});
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-300);
    touch(path(F::thumbnailName(kept)));
    touch(path(F::baseImageName(orphan)));
    touch(path(F::thumbnailName(orphan)));
    touch(path(F::editedImageName(cutShort) + QStringLiteral(".staged")));
    const QString stale = sideFileName(), running = sideFileName();
    touch(path(stale), old);
    touch(path(running));
    touch(path(QStringLiteral("notes.txt")));

    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1u);
    for (const QString& name : {F::baseImageName(kept), F::thumbnailName(kept), running, QStringLiteral("notes.txt")})
        EXPECT_TRUE(exists(name)) << qPrintable(name);
    for (const QString& name : {F::baseImageName(orphan), F::thumbnailName(orphan),
                                F::editedImageName(cutShort) + QStringLiteral(".staged"), stale})
        EXPECT_FALSE(exists(name)) << qPrintable(name);
}

// The index and a thumbnail swapped for links to files of the user's: the next writes put their
// own files in the links' places and leave the files the links point at as they were.
TEST_F(HistoryRobustness, HistoryFilesSwappedForLinksAreReplacedNeverWhatTheyPointAt)
{
    QTemporaryDir elsewhere;
    const QString notes = elsewhere.filePath(QStringLiteral("notes.txt"));
    const QString photo = elsewhere.filePath(QStringLiteral("photo.jpg"));
    TestSupport::writeFile(notes, "my notes");
    TestSupport::writeFile(photo, "my photo");
    const auto store = makeStore();
    const CaptureResult first = capture();
    ASSERT_TRUE(recordNow(*store, first));
    flushStores();
    for (const auto& [name, target] : {std::pair(F::indexName, notes), std::pair(F::thumbnailName(first.id), photo)}) {
        ASSERT_TRUE(QFile::remove(path(name)));
        ASSERT_TRUE(QFile::link(target, path(name)));
    }

    const CaptureResult second = capture({40, 30}, Qt::green);
    ASSERT_TRUE(recordNow(*store, second));
    QImage edited(40, 30, QImage::Format_RGB32);
    edited.fill(Qt::blue);
    store->updateImage(edited, {}, {}, first.id, std::nullopt);
    ASSERT_TRUE(waitForWrites(*store, first.id));
    flushStores();

    EXPECT_EQ(TestSupport::readFile(notes), "my notes");
    EXPECT_EQ(TestSupport::readFile(photo), "my photo");
    for (const QString& name : {F::indexName, F::thumbnailName(first.id)})
        EXPECT_FALSE(QFileInfo(path(name)).isSymLink()) << qPrintable(name);
    const QStringList ids = indexIDs();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{idText(first.id), idText(second.id)}));
    EXPECT_TRUE(readFile(F::thumbnailName(first.id)).startsWith("\xff\xd8")) << "a JPEG of its own";
}

TEST_F(HistoryRobustness, AnIndexThatCannotBeOpenedLeavesEveryFile)
{
    const QUuid id = QUuid::createUuid();
    writeBase(id);
    QDir().mkpath(path(F::indexName)); // a folder where the index should be: nothing can be read
    const auto store = makeStore();
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(exists(F::baseImageName(id))) << "with the index unread, nothing is known to be an orphan";
}

TEST_F(HistoryRobustness, AnOversizedIndexIsSetAsideLikeADamagedOne)
{
    QDir().mkpath(historyDir());
    QFile index(path(F::indexName));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    QByteArray records = "[";
    for (int i = 0; i < 300'000; ++i) {
        records += R"({"id":")" + idText(QUuid::createUuid()).toLatin1() + R"(","date":)" + QByteArray::number(i)
            + R"(,"mode":"area","pixelScale":1})" + (i + 1 < 300'000 ? "," : "]");
    }
    index.write(records);
    index.close();
    const qint64 size = QFileInfo(index).size();

    const auto store = makeStore();
    EXPECT_TRUE(store->entries().empty());
    ASSERT_FALSE(store->setAsideIndexFile().isEmpty());
    EXPECT_EQ(QFileInfo(store->setAsideIndexFile()).size(), size) << "kept as it was";

    const CaptureResult next = capture();
    ASSERT_TRUE(recordNow(*store, next));
    EXPECT_EQ(indexIDs(), QStringList{idText(next.id)});
}

} // namespace

namespace {

// Holds the first write of the index that follows `thumbnail` at its last step (moving the
// new index into place) until the scope lets it go: the moment a kill would leave the index
// on disk as it was before.
class HeldIndexWrite {
public:
    explicit HeldIndexWrite(QString thumbnail) : m_thumbnail(std::move(thumbnail))
    {
        AtomicFileWriter::setStepHookForTesting([this](AtomicFileWriter::Step step) {
            if (step == AtomicFileWriter::Step::place && QFile::exists(m_thumbnail) && !m_took.exchange(true)) {
                m_held.release();
                m_letGo.acquire();
            }
            return 0;
        });
    }
    ~HeldIndexWrite()
    {
        letGo();
        AtomicFileWriter::setStepHookForTesting({});
    }
    bool waitUntilHeld() { return TestSupport::waitUntil([&] { return m_held.available() > 0; }, 30000); }
    void letGo()
    {
        if (m_took && !m_released.exchange(true))
            m_letGo.release();
    }

private:
    QString m_thumbnail;
    std::atomic<bool> m_took = false;
    std::atomic<bool> m_released = false;
    QSemaphore m_held;
    QSemaphore m_letGo;
};

QStringList idsIn(const QByteArray& index)
{
    QStringList ids;
    for (const HistoryEntry& entry : HistoryIndex::decode(index).entries)
        ids.append(F::stem(entry.id));
    return ids;
}

} // namespace

// A kill may come at any moment: the index on disk never names a capture whose files are gone.
// The files of a capture pruning drops go only once the index without it is on disk.
TEST_F(HistoryRobustness, PrunedFilesGoOnlyOnceTheIndexWithoutThemIsOnDisk)
{
    setDefault(PreferenceKeys::historyRetentionCount, 1);
    const auto store = makeStore();
    const CaptureResult first = capture();
    ASSERT_TRUE(recordNow(*store, first));
    store->flush();
    const CaptureResult second = capture();
    HeldIndexWrite held(path(F::thumbnailName(second.id)));
    store->record(second, {}, {});
    ASSERT_TRUE(held.waitUntilHeld());
    ASSERT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(store->entries().front().id, second.id);

    // Killed now, the next start would read this index: its capture still has its files.
    EXPECT_EQ(idsIn(TestSupport::readFile(path(F::indexName))), QStringList{idText(first.id)});
    EXPECT_TRUE(QFile::exists(path(F::baseImageName(first.id))));
    EXPECT_TRUE(QFile::exists(path(F::thumbnailName(first.id))));

    held.letGo();
    store->flush();
    EXPECT_EQ(indexIDs(), QStringList{idText(second.id)});
    EXPECT_FALSE(exists(F::baseImageName(first.id)));
    EXPECT_FALSE(exists(F::thumbnailName(first.id)));
}

// At quit the event loop is over: the captures whose files the store is writing are indexed
// all the same (after a moment at most), so the next start keeps them rather than removing
// their files as left-overs.
TEST_F(HistoryRobustness, QuittingIndexesEveryCaptureWhoseFilesAreWritten)
{
    QList<QUuid> ids;
    {
        const auto store = makeStore();
        for (int i = 0; i < 4; ++i) {
            const CaptureResult result = capture({600, 400}, QColor(40 * i, 90, 200));
            ids.append(result.id);
            store->record(result, {}, {});
        }
        store->shutdown();
    }
    const QStringList indexed = idsIn(TestSupport::readFile(path(F::indexName)));
    EXPECT_FALSE(indexed.isEmpty());
    QStringList written;
    for (const QUuid& id : ids) {
        if (QFile::exists(path(F::baseImageName(id))))
            written.append(idText(id));
    }
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()), QSet<QString>(indexed.begin(), indexed.end()));

    const auto reopened = makeStore();
    EXPECT_EQ(qsizetype(reopened->entries().size()), indexed.size());
    for (const QString& id : written)
        EXPECT_TRUE(exists(F::baseImageName(QUuid::fromString(id)))) << qPrintable(id);
}

// A recording waits while a capture is in progress; at quit no capture comes any more and no
// event loop runs the wait out: the recording is written and indexed then.
TEST_F(HistoryRobustness, ARecordingWaitingForACaptureIsIndexedAtQuit)
{
    const CaptureResult result = capture();
    {
        const auto store = makeStore();
        activity->capturing = true;
        store->record(result, {}, {});
        store->shutdown();
    }
    EXPECT_EQ(indexIDs(), QStringList{idText(result.id)});
    EXPECT_TRUE(exists(F::baseImageName(result.id)));
}

namespace {

namespace K = PreferenceKeys;
using namespace std::chrono_literals;

// A history folder on a small disk of its own, to fill. Its index (saved captures under long
// names) takes more room than a small capture's files, so a disk filled but for two pages
// takes a capture's base image and thumbnail and refuses the index.
class HistoryOnAFullDisk : public HistoryFixture {
protected:
    static constexpr qint64 captureRoom = 8192;

    void SetUp() override
    {
        HistoryFixture::SetUp();
        disk.emplace(2 << 20, ScratchMount::Access::readWrite, root.path());
        if (!disk->isMounted())
            GTEST_SKIP() << qPrintable(disk->problem());
    }

    // A fresh history of eight saved and eight unsaved captures, each with its files; their
    // ids, oldest first.
    QList<QUuid> populate()
    {
        EXPECT_TRUE(QDir(historyDir()).removeRecursively());
        QList<QUuid> ids;
        QJsonArray records;
        for (int i = 0; i < 16; ++i) {
            const QUuid id = QUuid::createUuid();
            writeBase(id);
            touch(path(F::thumbnailName(id)));
            const QString saved = i % 2 ? QString() : QStringLiteral("/home/user/Pictures/%1 %2.png").arg(QString(2000, QLatin1Char('x'))).arg(i);
            records.append(record(id, 1000 + i, saved));
            ids.append(id);
        }
        writeIndex(records);
        return ids;
    }
    // Takes up the disk but for `room` bytes; makeRoom gives the room back.
    void fill(qint64 room) { ASSERT_TRUE(disk->fill(room)); }
    void makeRoom() { ASSERT_TRUE(QFile::remove(root.path() + QStringLiteral("/filler"))); }

    // The captures the index on disk names now (read as the next start would, flushing nothing).
    QStringList onDisk() const { return idsIn(TestSupport::readFile(path(F::indexName))); }
    // Those of them whose base image or thumbnail is gone.
    QStringList namedButGone() const
    {
        QStringList gone;
        for (const QString& id : onDisk()) {
            const QUuid uuid = QUuid::fromString(id);
            if (!QFile::exists(path(F::baseImageName(uuid))) || !QFile::exists(path(F::thumbnailName(uuid))))
                gone.append(id);
        }
        return gone;
    }
    static QStringList idsOf(const std::vector<HistoryEntry>& entries)
    {
        QStringList ids;
        for (const HistoryEntry& entry : entries)
            ids.append(F::stem(entry.id));
        return ids;
    }

    std::optional<ScratchMount> disk;
};

// A capture recorded while the disk has room for its files but not for the index: once the
// disk has room again the index takes it, with the next change, on its own a while later, or
// at quit; the next start shows every capture the history showed, with its files.
TEST_F(HistoryOnAFullDisk, ACaptureWhoseIndexWriteFailedIsIndexedOnceTheDiskHasRoomAgain)
{
    enum class Then { nextChange, later, quit };
    const struct {
        const char* name;
        Then then;
    } cases[] = {{"the next change", Then::nextChange}, {"a while later", Then::later}, {"quit", Then::quit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        populate();
        QStringList shown;
        QUuid recorded;
        {
            const auto store = makeStore(c.then == Then::later ? 50ms : std::chrono::milliseconds(1h));
            QSignalSpy failures(store.get(), &CaptureHistoryStore::writeFailed);
            fill(captureRoom);
            const CaptureResult result = capture();
            recorded = result.id;
            ASSERT_TRUE(recordNow(*store, result));
            ASSERT_TRUE(store->entry(result.id)) << "its files are written";
            ASSERT_TRUE(TestSupport::waitUntil([&] { return failures.size() == 1; }, 30000)) << "the index write failed";
            ASSERT_FALSE(onDisk().contains(idText(result.id)));
            makeRoom();

            switch (c.then) {
            case Then::nextChange:
                store->markReused(store->entries().back().id);
                break;
            case Then::later:
                break;
            case Then::quit:
                store->shutdown();
                break;
            }
            EXPECT_TRUE(TestSupport::waitUntil([&] { return onDisk().contains(idText(result.id)); }, 30000));
            shown = idsOf(store->entries());
        }
        const auto reopened = makeStore();
        EXPECT_EQ(idsOf(reopened->entries()).join(QLatin1Char(' ')), shown.join(QLatin1Char(' ')));
        EXPECT_TRUE(exists(F::baseImageName(recorded)));
        EXPECT_TRUE(exists(F::thumbnailName(recorded)));
        EXPECT_TRUE(namedButGone().isEmpty()) << qPrintable(namedButGone().join(QLatin1Char(' ')));
    }
}

// A change that drops captures from the index while the index cannot be written leaves their
// files: the index on disk still names them. Once a write of the index works they go.
TEST_F(HistoryOnAFullDisk, FilesOfDroppedCapturesStayWhileTheIndexOnDiskNamesThem)
{
    const struct {
        const char* name;
        std::function<void(CaptureHistoryStore&, const QList<QUuid>& oldestFirst)> change;
    } cases[] = {
        {"pruned", [this](CaptureHistoryStore& store, const QList<QUuid>&) {
             setDefault(K::historyRetentionCount, 16);
             ASSERT_TRUE(recordNow(store, capture()));
         }},
        {"deleted", [](CaptureHistoryStore& store, const QList<QUuid>& ids) { store.deleteCapture(ids[3]); }},
        {"several deleted", [](CaptureHistoryStore& store, const QList<QUuid>& ids) {
             store.deleteCaptures({ids[0], ids[5], ids[9]});
         }},
        {"unsaved cleared", [](CaptureHistoryStore& store, const QList<QUuid>&) { store.clearUnsaved(); }},
        {"all cleared", [](CaptureHistoryStore& store, const QList<QUuid>&) { store.clearAll(); }},
        {"history off at start", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QUuid> ids = populate();
        const QStringList before = onDisk();
        std::unique_ptr<CaptureHistoryStore> store;
        if (c.change) {
            store = makeStore();
            fill(QLatin1String(c.name) == QLatin1String("pruned") ? captureRoom : 0);
            c.change(*store, ids);
        } else {
            setDefault(K::historyEnabled, false);
            fill(0);
            store = makeStore();
        }
        const QStringList kept = idsOf(store->entries());
        ASSERT_FALSE(std::all_of(before.cbegin(), before.cend(), [&](const QString& id) { return kept.contains(id); }))
            << "some captures were dropped";
        store->flush(); // the write fails, and once more

        EXPECT_EQ(onDisk().join(QLatin1Char(' ')), before.join(QLatin1Char(' '))) << "the index on disk is as it was";
        EXPECT_TRUE(namedButGone().isEmpty()) << "gone while the index names them: " << qPrintable(namedButGone().join(QLatin1Char(' ')));

        makeRoom();
        store->flush(); // tried once more, it works now
        EXPECT_EQ(onDisk().join(QLatin1Char(' ')), kept.join(QLatin1Char(' ')));
        for (const QString& id : before) {
            if (!kept.contains(id)) {
                EXPECT_FALSE(QFile::exists(path(F::baseImageName(QUuid::fromString(id))))) << "dropped " << qPrintable(id);
            }
        }
        EXPECT_TRUE(namedButGone().isEmpty());
        store.reset();
        setDefault(K::historyEnabled, true);
        setDefault(K::historyRetentionCount, 25);
    }
}

} // namespace

TEST_F(HistoryRobustness, APipeOrADeviceInPlaceOfAnImageIsRefusedAndNothingWaitsForIt)
{
    // Each kind of image file in turn has a pipe with no writer, or a link to a device, in its
    // place: the reads return at once and give what the other files hold.
    enum class Gives { picture, nothing };
    const struct {
        const char* name;
        QString (*file)(const QUuid&);
        bool edited;    // the capture has an edited image
        Gives full;     // what fullImage gives: the edited image (green) or the base (red)
        QColor fullColour;
        Gives base;
        Gives thumbnail; // from the thumbnail file, else the base image
    } cases[] = {
        {"the thumbnail", F::thumbnailName, false, Gives::picture, Qt::red, Gives::picture, Gives::picture},
        {"the edited image", F::editedImageName, true, Gives::picture, Qt::red, Gives::picture, Gives::picture},
        {"the base image", F::baseImageName, false, Gives::nothing, {}, Gives::nothing, Gives::picture},
        {"the base image of an edited capture", F::baseImageName, true, Gives::picture, Qt::green, Gives::nothing,
         Gives::picture},
    };
    auto store = makeStore();
    for (bool device : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (device ? " as a link to /dev/zero" : " as a pipe"));
            const CaptureResult result = capture({40, 30}, Qt::red);
            ASSERT_TRUE(recordNow(*store, result));
            if (c.edited) {
                QImage green(40, 30, QImage::Format_RGB32);
                green.fill(Qt::green);
                store->updateImage(green, {}, QJsonArray{QJsonObject{{"kind", "pen"}}}, result.id, std::nullopt);
                ASSERT_TRUE(waitForWrites(*store, result.id));
            }
            const QString file = path(c.file(result.id));
            ASSERT_TRUE(QFile::remove(file));
            if (device) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
            } else {
                ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << std::strerror(errno);
            }
            const HistoryEntry entry = *store->entry(result.id);

            const QImage full = imageNow(store->fullImage(entry));
            ASSERT_EQ(full.isNull(), c.full == Gives::nothing);
            if (!full.isNull()) {
                EXPECT_EQ(full.pixelColor(2, 2), c.fullColour);
            }
            EXPECT_EQ(imageNow(store->baseImage(entry)).isNull(), c.base == Gives::nothing);
            EXPECT_EQ(thumbnailNow(*store, entry).isNull(), c.thumbnail == Gives::nothing);
        }
    }
}
