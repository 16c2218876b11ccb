/*
 * Runs the capture history store against real files: recording, pruning, thumbnails, loading an
 * index already on disk, and recordings overtaken by a clear or a switch-off. A typical test makes
 * a store, records through recordNow() or through record() and waitForWrites(), then compares the
 * entries in memory with the files and the index. Tests of loading write base images and an index
 * first, because the entries are expected as soon as the store is made. While activity->capturing
 * is set, a recording is held back, which gives a test time to act before it is written.
 */
#include "HistoryFixture.h"

#include "History/HistoryFiles.h"
#include "History/HistoryIndex.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/Fake/FakeServices.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPromise>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace K = PreferenceKeys;
namespace F = HistoryFiles;

namespace {

using HistoryStore = HistoryFixture;

// Whole seconds from one fixed moment, so a test sets the order of its captures by number,
// whatever the clock says: at(100) is 100 seconds after at(0).
QDateTime at(int seconds) { return QDateTime::fromSecsSinceEpoch(1700000000 + seconds, Qt::UTC); }

// The future is already finished when the caller gets it. Passing std::nullopt still gives it a
// result, an empty one, unlike a default-constructed future, which has none.
QFuture<std::optional<QByteArray>> readyFuture(const std::optional<QByteArray>& data)
{
    QPromise<std::optional<QByteArray>> promise;
    promise.start();
    promise.addResult(data);
    promise.finish();
    return promise.future();
}

TEST_F(HistoryStore, MakesAPrivateFolderInTheDataFolder)
{
    const auto store = makeStore();
    EXPECT_EQ(store->directory(), historyDir());
    EXPECT_TRUE(QFileInfo(historyDir()).isDir());
    // Both folders must be closed to group and others. The mask strips the file type bits from
    // st_mode, so only the permissions are compared.
    for (const QString& folder : {historyDir(), root.path() + "/Morvex"}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST_F(HistoryStore, WithoutAUsableDataFolderHistoryIsOffForTheRunAndCapturesGoOn)
{
    const QString blocked = root.path() + "/blocked";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the data folder should be
    file.close();
    CaptureHistoryStore store({blocked, activity});
    EXPECT_FALSE(store.isAvailable());
    EXPECT_TRUE(store.directory().isEmpty());

    const CaptureResult result = capture();
    store.record(result, {}, {});
    // Gives a recording that went ahead by mistake a chance to show before the entries are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.entries().empty());
    // The entry is made by hand, since this store holds none; with no folder behind it, there is
    // no file its address could name.
    EXPECT_FALSE(store.fullImageURL(HistoryEntry{result.id, result.date, "area", 1, {}, {}}).isValid());
}

TEST_F(HistoryStore, RecordsACaptureWithItsFilesAndIndex)
{
    const auto store = makeStore();
    const CaptureResult result = capture({40, 30}, Qt::green, at(0));
    ASSERT_TRUE(recordNow(*store, result, QStringLiteral("/home/u/Pictures/shot 1.png")));

    ASSERT_EQ(store->entries().size(), 1);
    const HistoryEntry entry = store->entries().front();
    EXPECT_EQ(entry.id, result.id);
    EXPECT_EQ(entry.date, result.date);
    EXPECT_EQ(entry.mode, "window");
    EXPECT_EQ(entry.pixelScale, 2);
    EXPECT_EQ(entry.savedPath, "/home/u/Pictures/shot 1.png");
    EXPECT_FALSE(entry.lastUsedAt);

    const QImage base(path(F::baseImageName(result.id)));
    EXPECT_EQ(base.size(), QSize(40, 30));
    EXPECT_EQ(base.pixelColor(3, 3), QColor(Qt::green));
    EXPECT_TRUE(exists(F::thumbnailName(result.id)));
    // Compares the decoded index whole with the entries in memory, so a field lost in writing or
    // reading shows here. Decoding gives a QList and the store a vector, hence the copy.
    const QList<HistoryEntry> indexed = HistoryIndex::decode(readFile(F::indexName)).entries;
    EXPECT_EQ(std::vector<HistoryEntry>(indexed.cbegin(), indexed.cend()), store->entries());
    EXPECT_EQ(indexIDs(), QStringList{idText(result.id)});
}

TEST_F(HistoryStore, RecordsNothingWhileHistoryIsOff)
{
    setDefault(K::historyEnabled, false);
    const auto store = makeStore();
    const CaptureResult result = capture();
    store->record(result, {}, {});
    // The condition never holds, so this waits its full time: finding nothing written means little
    // before a write has had time to happen.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(QDir(historyDir()).isEmpty());
}

TEST_F(HistoryStore, CapsTheHistoryAtTheRetentionCount)
{
    struct Case {
        qint64 stored;
        int recorded;
        int kept;
    };
    // Stored counts of 1 and 3 are taken as they are, while 0 and -4 both fall back to 25, so 26
    // recordings lose just one.
    for (const Case c : {Case{1, 3, 1}, Case{3, 5, 3}, Case{0, 26, 25}, Case{-4, 26, 25}}) {
        SCOPED_TRACE(c.stored);
        // Each case needs an empty folder, or the entries of the case before would count towards
        // its limit.
        QDir(historyDir()).removeRecursively();
        setDefault(K::historyRetentionCount, c.stored);
        const auto store = makeStore();
        QList<QUuid> ids;
        for (int i = 0; i < c.recorded; ++i) {
            const CaptureResult result = capture({4, 4}, Qt::red, at(i));
            // Newest first, the order of the entries, so ids[i] belongs to entries()[i]. With 3
            // recorded and 1 kept, only ids[0], the last capture, still has its base image.
            ids.prepend(result.id);
            ASSERT_TRUE(recordNow(*store, result));
        }
        ASSERT_EQ(store->entries().size(), c.kept);
        for (int i = 0; i < c.recorded; ++i) {
            EXPECT_EQ(exists(F::baseImageName(ids[i])), i < c.kept);
            if (i < c.kept) {
                EXPECT_EQ(store->entries()[i].id, ids[i]);
            }
        }
        EXPECT_EQ(indexIDs().size(), c.kept);
    }
}

TEST_F(HistoryStore, PruningRemovesTheLeastRecentlyUsedWithAllItsFiles)
{
    const auto store = makeStore();
    QList<QUuid> ids;
    // These 25 fill the history exactly, so nothing is pruned until the recording at at(100)
    // further down. The ids are oldest first here, unlike in the retention test.
    for (int i = 0; i < 25; ++i) {
        const CaptureResult result = capture({4, 4}, Qt::red, at(i));
        ids.append(result.id);
        ASSERT_TRUE(recordNow(*store, result));
    }
    store->markReused(ids[0]); // the oldest capture is now the most recently used
    const QUuid leastRecent = ids[1];
    // Empty files put there by hand, so that pruning has all four kinds of file to remove for this
    // entry.
    for (const QString& name : {F::editedImageName(leastRecent), F::annotationsName(leastRecent)}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Fetches the thumbnail once while its entry exists. The null image expected at the end then
    // covers anything held in memory as well as the file.
    ASSERT_TRUE(thumbnailNow(*store, *store->entry(leastRecent)).width() > 0);

    ASSERT_TRUE(recordNow(*store, capture({4, 4}, Qt::red, at(100))));
    ASSERT_EQ(store->entries().size(), 25);
    EXPECT_FALSE(store->entry(leastRecent));
    EXPECT_TRUE(store->entry(ids[0]));
    for (const QString& name : {F::baseImageName(leastRecent), F::thumbnailName(leastRecent),
                                F::editedImageName(leastRecent), F::annotationsName(leastRecent)})
        EXPECT_FALSE(exists(name)) << name.toStdString();
    EXPECT_FALSE(indexIDs().contains(idText(leastRecent)));
    EXPECT_TRUE(thumbnailNow(*store, HistoryEntry{leastRecent, at(1), "area", 1, {}, {}}).isNull());
}

TEST_F(HistoryStore, RecordingWaitsForTheRunningCaptureToEnd)
{
    const auto store = makeStore();
    activity->capturing = true;
    const CaptureResult result = capture();
    store->record(result, {}, {});
    // Long enough for a write to show itself, yet well under the two seconds after which a
    // recording stops waiting.
    TestSupport::waitUntil([] { return false; }, 400);
    EXPECT_FALSE(exists(F::baseImageName(result.id)));
    EXPECT_TRUE(store->entries().empty());

    activity->capturing = false;
    // Clearing the flag is enough to let the recording go on; record() is not called again.
    ASSERT_TRUE(waitForWrites(*store, result.id));
    EXPECT_TRUE(exists(F::baseImageName(result.id)));
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(HistoryStore, RecordingWaitsTwoSecondsAtMost)
{
    const auto store = makeStore();
    activity->capturing = true;
    const CaptureResult result = capture();
    QElapsedTimer clock;
    clock.start();
    store->record(result, {}, {});
    ASSERT_TRUE(waitForWrites(*store, result.id));
    // The 10 ms below two seconds allow for a timer that fires slightly early. The flag, still set
    // afterwards, shows that the time limit released the write and not the end of the capture.
    EXPECT_GE(clock.elapsed(), 1990);
    EXPECT_TRUE(activity->capturing);
    EXPECT_EQ(store->entries().size(), 1);
}

TEST_F(HistoryStore, AReuseDuringARecordingStaysAhead)
{
    const auto store = makeStore();
    // These dates follow the real clock, unlike those from at(): markReused() is given no time, so
    // the reuse has to compete with a capture made just now.
    const CaptureResult old = capture({4, 4}, Qt::red, QDateTime::currentDateTimeUtc().addSecs(-60));
    ASSERT_TRUE(recordNow(*store, old));
    activity->capturing = true;
    const CaptureResult fresh = capture({4, 4}, Qt::red, QDateTime::currentDateTimeUtc());
    store->record(fresh, {}, {});
    // Lets the clock move past the fresh capture's date, so that the reuse comes later; the flag
    // still holds the recording back.
    TestSupport::waitUntil([] { return false; }, 20);
    store->markReused(old.id);
    activity->capturing = false;
    ASSERT_TRUE(waitForWrites(*store, fresh.id));
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries()[0].id, old.id);
    EXPECT_EQ(store->entries()[1].id, fresh.id);
}

TEST_F(HistoryStore, UsesThePNGOfTheCallerOrEncodesItself)
{
    const auto store = makeStore();

    // A 5 by 5 yellow image cannot be mistaken for the red 40 by 30 capture, so finding these very
    // bytes in the base image file proves that the caller's PNG was used.
    QImage marker(5, 5, QImage::Format_RGB32);
    marker.fill(Qt::yellow);
    QByteArray markerPNG;
    QBuffer buffer(&markerPNG);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(marker.save(&buffer, "png"));

    const CaptureResult given = capture({40, 30}, Qt::red);
    ASSERT_TRUE(recordNow(*store, given, {}, readyFuture(markerPNG)));
    EXPECT_EQ(readFile(F::baseImageName(given.id)), markerPNG);

    // Three ways of getting no PNG: a result without a value, a result with empty bytes, and a
    // future that has no result at all. In each case the base image must show the capture's own
    // cyan.
    for (const QFuture<std::optional<QByteArray>>& empty :
         {readyFuture(std::nullopt), readyFuture(QByteArray()), QFuture<std::optional<QByteArray>>()}) {
        const CaptureResult fresh = capture({40, 30}, Qt::cyan);
        ASSERT_TRUE(recordNow(*store, fresh, {}, empty));
        EXPECT_EQ(QImage(path(F::baseImageName(fresh.id))).pixelColor(1, 1), QColor(Qt::cyan));
    }

    // A capture without an image still comes to the end of its recording, but must leave neither
    // an entry nor a file.
    CaptureResult broken = capture();
    broken.image = QImage();
    ASSERT_TRUE(recordNow(*store, broken));
    EXPECT_FALSE(store->entry(broken.id));
    EXPECT_FALSE(exists(F::baseImageName(broken.id)));
    EXPECT_FALSE(exists(F::thumbnailName(broken.id)));
    // One capture with the caller's PNG and three encoded by the store; the broken one adds
    // nothing.
    EXPECT_EQ(store->entries().size(), 4);
}

TEST_F(HistoryStore, ThumbnailsAreSmallJPEGsOverWhite)
{
    struct Case {
        QSize image;
        QSize thumbnail;
    };
    const auto store = makeStore();
    // The longer side is brought down to 720 and the proportions stay: 3000 by 1000 becomes 720 by
    // 240, and 721 by 2000 is scaled by 0.36, where 259.56 rounds to 260. Images that already fit
    // keep their size, even at exactly 720 wide.
    for (const Case c : {Case{{3000, 1000}, {720, 240}}, Case{{600, 400}, {600, 400}}, Case{{721, 2000}, {260, 720}},
                         Case{{720, 10}, {720, 10}}}) {
        const CaptureResult result = capture(c.image, Qt::blue);
        ASSERT_TRUE(recordNow(*store, result));
        QImageReader reader(path(F::thumbnailName(result.id)));
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.thumbnail) << c.image.width() << "x" << c.image.height();
    }

    // JPEG has no transparency, so the clear right half must come out white and not black. The
    // samples at x 90 and 10 lie far from the edge at 50, and the limits of 245 and 10 leave room
    // for compression loss.
    CaptureResult clear = capture({100, 100}, Qt::transparent);
    // The painter is a temporary, so it has finished with the image by the end of this statement,
    // before the capture is recorded.
    QPainter(&clear.image).fillRect(0, 0, 50, 100, Qt::black);
    ASSERT_TRUE(recordNow(*store, clear));
    const QImage thumb(path(F::thumbnailName(clear.id)));
    EXPECT_GT(thumb.pixelColor(90, 50).lightness(), 245);
    EXPECT_LT(thumb.pixelColor(10, 50).lightness(), 10);
}

// --- loading ---

TEST_F(HistoryStore, LoadsSortedByLastUseKeepingFileOrderOnTies)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    for (const QUuid& id : {a, b, c, d})
        writeBase(id);
    // The earliest capture, d, was last used at 400 and so leads, ahead of b at 300. Both a and c
    // count as 100 and keep their order in the file.
    writeIndex({record(a, 100), record(b, 300), record(c, 100), record(d, 50, {}, 400)});
    const QByteArray original = readFile(F::indexName);

    const auto store = makeStore();
    QList<QUuid> order;
    for (const HistoryEntry& entry : store->entries())
        order.append(entry.id);
    EXPECT_EQ(order, (QList<QUuid>{d, b, a, c}));
    EXPECT_EQ(readFile(F::indexName), original); // nothing dropped: not rewritten
}

TEST_F(HistoryStore, WithoutItsThumbnailFileACaptureShowsItsBaseImageAtAThumbnailsSize)
{
    const QUuid id = QUuid::createUuid();
    QDir().mkpath(historyDir());
    // Larger than a thumbnail, so that scaling shows: 720 / 1600 is 0.45, and 900 × 0.45 gives the
    // 405 expected below.
    QImage large(1600, 900, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(path(F::baseImageName(id)), "png"));
    writeIndex({record(id, 10)});

    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1);
    const QImage thumb = thumbnailNow(*store, store->entries()[0]);
    EXPECT_EQ(thumb.size(), QSize(720, 405)) << "what the strip keeps is what it shows";
    EXPECT_EQ(thumb.pixelColor(10, 10), QColor(Qt::darkCyan));
}

TEST_F(HistoryStore, LoadDropsEntriesWithoutABaseImage)
{
    const QUuid kept = QUuid::createUuid(), lost = QUuid::createUuid();
    writeBase(kept);
    // A thumbnail alone does not keep an entry: the base image is what loading asks for.
    QFile thumb(path(F::thumbnailName(lost)));
    ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
    thumb.close();
    writeIndex({record(lost, 10), record(kept, 5)});

    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries()[0].id, kept);
    // Loading itself writes the shortened index back, without waiting for the next recording.
    EXPECT_EQ(indexIDs(), QStringList{idText(kept)});
    EXPECT_FALSE(exists(F::thumbnailName(lost))) << "named by no entry now, it goes";
}

TEST_F(HistoryStore, LaunchingWithHistoryOffKeepsOnlySavedCaptures)
{
    const QUuid saved = QUuid::createUuid(), unsaved = QUuid::createUuid();
    writeBase(saved);
    writeBase(unsaved);
    writeIndex({record(unsaved, 10), record(saved, 5, "/home/u/a.png")});
    // Set before the store is made, so this is about loading and not about a switch during the
    // run. The saved path in the record is what spares an entry; nothing here creates the file it
    // names.
    setDefault(K::historyEnabled, false);

    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries()[0].id, saved);
    EXPECT_FALSE(exists(F::baseImageName(unsaved)));
    EXPECT_TRUE(exists(F::baseImageName(saved)));
    EXPECT_EQ(indexIDs(), QStringList{idText(saved)});
}

// The wildcard leaves the end of the name open, so a test need not know it. The names come without
// their folder, as readFile() takes them.
QStringList setAside(const QString& dir) { return QDir(dir).entryList({"index.json.damaged-*"}, QDir::Files); }

TEST_F(HistoryStore, ADamagedRecordCostsOnlyItselfAndTheIndexIsSetAside)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), bad = QUuid::createUuid();
    for (const QUuid& id : {a, b, bad})
        writeBase(id);
    // Text where a number belongs, in a record placed between two sound ones, so that reading has
    // to carry on past it.
    QJsonObject mistyped = record(bad, 7);
    mistyped.insert("pixelScale", "2x");
    writeIndex({record(a, 9), mistyped, record(b, 8)});
    const QByteArray original = readFile(F::indexName);

    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries()[0].id, a);
    EXPECT_EQ(store->entries()[1].id, b);
    EXPECT_EQ(indexIDs(), (QStringList{idText(a), idText(b)}));
    const QStringList aside = setAside(historyDir());
    ASSERT_EQ(aside.size(), 1);
    // The copy matches the old index byte for byte, so the unreadable record survives there
    // although the index is rewritten without it.
    EXPECT_EQ(readFile(aside[0]), original);
    EXPECT_FALSE(exists(F::baseImageName(bad))) << "named by no entry now, it goes";
    EXPECT_TRUE(exists(F::baseImageName(a)));
}

TEST_F(HistoryStore, AMalformedIndexIsSetAsideAndHistoryStartsAgain)
{
    const QUuid old = QUuid::createUuid();
    writeBase(old);
    QDir().mkpath(historyDir());
    QFile file(path(F::indexName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off inside a string, so the JSON as a whole does not parse and, unlike with the mistyped
    // record above, no entry can be recovered.
    file.write("[{\"id\": \"");
    file.close();

    const auto store = makeStore();
    EXPECT_TRUE(store->entries().empty());
    const QStringList aside = setAside(historyDir());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(aside[0]), "[{\"id\": \"");
    EXPECT_FALSE(exists(F::baseImageName(old))) << "named by no entry now, it goes";

    // The history has to stay usable in the same run: the next recording makes an index that holds
    // it alone.
    const CaptureResult next = capture();
    ASSERT_TRUE(recordNow(*store, next));
    EXPECT_EQ(indexIDs(), QStringList{idText(next.id)});
}

// --- recordings overtaken by clearing or switching off ---

TEST_F(HistoryStore, AWaitingRecordingIsDroppedWhenHistoryIsClearedOrSwitchedOff)
{
    // Each action comes while the flag still holds the recording back. The two that change the
    // setting leave the store argument alone: the store has to notice the switch by itself.
    const std::vector<std::pair<const char*, std::function<void(CaptureHistoryStore&)>>> cases{
        {"clear all", [](CaptureHistoryStore& s) { s.clearAll(); }},
        {"clear unsaved", [](CaptureHistoryStore& s) { s.clearUnsaved(); }},
        {"off", [this](CaptureHistoryStore&) { setDefault(K::historyEnabled, false); }},
        {"off and on again", [this](CaptureHistoryStore&) {
             setDefault(K::historyEnabled, false);
             setDefault(K::historyEnabled, true);
         }},
    };
    for (const auto& [name, overtake] : cases) {
        SCOPED_TRACE(name);
        // The "off" case leaves the setting false, and the next case needs history on for its
        // recording to be accepted at all.
        setDefault(K::historyEnabled, true);
        const auto store = makeStore();
        activity->capturing = true;
        const CaptureResult result = capture();
        store->record(result, {}, {});
        overtake(*store);
        activity->capturing = false;
        // A dropped recording must still count as finished, or this wait would fail.
        ASSERT_TRUE(waitForWrites(*store, result.id));
        EXPECT_FALSE(store->entry(result.id));
        EXPECT_FALSE(exists(F::baseImageName(result.id)));
        EXPECT_FALSE(indexIDs().contains(idText(result.id)));
    }
}

TEST_F(HistoryStore, SwitchingOffInADefaultsStoreInstalledLaterStillDropsAWaitingRecording)
{
    // Off and on again, so that only the switch itself, not the setting at write time, can tell.
    const auto store = makeStore();
    // The history store exists already at this point, so one that listened only to the defaults it
    // was made with would miss the switch below.
    Platform::Fake::installFakeServices(); // a new defaults store in the registry, as each test gets
    Preferences::registerDefaults(Preferences::shared().defaults());
    activity->capturing = true;
    const CaptureResult result = capture();
    store->record(result, {}, {});
    setDefault(K::historyEnabled, false);
    setDefault(K::historyEnabled, true);
    activity->capturing = false;
    ASSERT_TRUE(waitForWrites(*store, result.id));
    EXPECT_FALSE(store->entry(result.id));
    EXPECT_FALSE(exists(F::baseImageName(result.id)));
}

TEST_F(HistoryStore, ARecordingWrittenBeforeTheClearIsNotInsertedAfterIt)
{
    const auto store = makeStore();
    // A large image takes longer to encode than the tiny ones used elsewhere, which makes it
    // likelier that the clear arrives during the write. However far the write has got, no entry or
    // file may remain.
    const CaptureResult result = capture({2000, 2000}, Qt::red);
    store->record(result, {}, {}); // not capturing: the write starts at once
    store->clearAll();
    ASSERT_TRUE(waitForWrites(*store, result.id));
    EXPECT_TRUE(store->entries().empty());
    EXPECT_FALSE(exists(F::baseImageName(result.id)));
    EXPECT_FALSE(exists(F::thumbnailName(result.id)));
}

// --- the index survives a crash while it is written ---

TEST_F(HistoryStore, DyingWhileTheIndexIsWrittenLeavesThePreviousIndex)
{
    // Far more than the 25 that recording keeps by default: loading does not prune, as the count
    // below shows. Many records also make an index long enough to be cut off in the middle.
    QJsonArray records;
    for (int i = 0; i < 300; ++i) {
        const QUuid id = QUuid::createUuid();
        writeBase(id);
        records.append(record(id, i, QStringLiteral("/home/u/Pictures/Screenshot %1.png").arg(i)));
    }
    writeIndex(records);
    const auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 300);
    const HistoryEntry first = store->entries().front();
    const qint64 size = QFileInfo(path(F::indexName)).size();

    // The child may write only half an index: the kernel stops it in the middle of the write.
    // It writes the index as the store's writer does; the writer's own thread is no use after
    // a fork, where a new thread can hang on a lock another thread held at the fork.
    const std::vector<HistoryEntry> current = store->entries();
    QList<HistoryEntry> changed(current.cbegin(), current.cend());
    // Tells the two indexes apart: had the new one got through, `first` with its old path would
    // not be found in it afterwards.
    changed.front().savedPath = QStringLiteral("/elsewhere.png");
    const QByteArray index = HistoryIndex::encode(changed);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new index differs from the present one in a single path, so it is sure to run past
        // half the present size. Crossing the limit raises SIGXFSZ, which by default ends the
        // process.
        const rlim_t half = rlim_t(size / 2);
        const rlimit limit{half, half};
        // Applies to the child alone; the parent can go on writing files of any size.
        setrlimit(RLIMIT_FSIZE, &limit);
        AtomicFileWriter::replace(path(F::indexName), index);
        // Reached only if the write was not stopped, and then the WIFSIGNALED check fails. _exit()
        // skips the exit handlers and static destructors the child inherited from the test
        // process.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    const auto decoded = HistoryIndex::decode(readFile(F::indexName));
    EXPECT_FALSE(decoded.isDamaged());
    ASSERT_EQ(decoded.entries.size(), 300);
    EXPECT_TRUE(decoded.entries.contains(first)); // as it was before the write
    // A new store on the same folder must load everything too, whatever the interrupted write left
    // lying there.
    EXPECT_EQ(makeStore()->entries().size(), 300);
}

} // namespace
