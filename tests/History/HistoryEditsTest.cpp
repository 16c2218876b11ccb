/*
 * Runs a CaptureHistoryStore through edits, reuse, saved-path changes and deletions, and compares
 * what it holds in memory with the files in its folder. Image edits end in the background, so a
 * test starts one with updateImage, may change the entry while it is under way, and then waits for
 * writeFinished through waitForWrites. Index writes are also deferred; the fixture's readers flush
 * the store before they look at the disk. The tests tell images apart by colour: red is the
 * recorded capture, and other colours come from edits.
 */
#include "HistoryFixture.h"

#include "History/HistoryFiles.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

namespace F = HistoryFiles;

namespace {

class HistoryEdits : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        store = makeStore();
    }

    // A recorded capture (red, 40 x 30) and its id.
    QUuid seed(const std::optional<QString>& savedFile = {}, QDateTime date = QDateTime::currentDateTimeUtc())
    {
        // The capture has its own random id, so repeated calls give separate entries even with
        // equal pixels and dates.
        const CaptureResult result = capture({40, 30}, Qt::red, date);
        EXPECT_TRUE(recordNow(*store, result, savedFile));
        return result.id;
    }

    static QImage solid(QColor color, QSize size = {40, 30})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    static QJsonArray marks(int n) { return QJsonArray{QJsonObject{{"kind", "arrow"}, {"n", n}}}; }

    // True means that the write has ended, not that it succeeded: a failed edit reports its end
    // too. A null `base` leaves the recorded base image in place.
    bool edit(const QUuid& id, QColor color, const QJsonArray& annotations, std::optional<QString> savedPath = {},
              const QImage& base = {})
    {
        store->updateImage(solid(color), base, annotations, id, savedPath);
        return waitForWrites(*store, id);
    }

    // Reads the disk without flushing, so call it after waitForWrites. The images are one flat
    // colour, so one pixel stands for the whole.
    QColor colorOf(const QString& name) const { return QImage(path(name)).pixelColor(2, 2); }
    // Names of the intermediate files of an edit that are still in the folder. Both a finished and
    // a failed edit must leave none.
    QStringList leftovers() const
    {
        return QDir(historyDir()).entryList({"*.staged", "*.previous"}, QDir::Files);
    }

    // Destroyed before the fixture's members, so the temporary folder still exists while the store
    // shuts down.
    std::unique_ptr<CaptureHistoryStore> store;
};

TEST_F(HistoryEdits, AnAnnotatedEditWritesTheEditedImageAnnotationsAndThumbnail)
{
    const QUuid id = seed();
    ASSERT_TRUE(edit(id, Qt::green, marks(1), QStringLiteral("/home/u/e.png")));

    const HistoryEntry entry = *store->entry(id);
    EXPECT_EQ(entry.savedPath, "/home/u/e.png");
    EXPECT_EQ(colorOf(F::editedImageName(id)), QColor(Qt::green));
    // No new base was passed, so the recorded red image must survive next to the green one.
    EXPECT_EQ(colorOf(F::baseImageName(id)), QColor(Qt::red));
    EXPECT_EQ(store->annotations(entry), marks(1));
    EXPECT_EQ(imageNow(store->fullImage(entry)).pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(imageNow(store->baseImage(entry)).pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(store->fullImageURL(entry), QUrl::fromLocalFile(path(F::editedImageName(id))));
    // The thumbnail file is a lossy JPEG, so its green is checked against a threshold, whereas the
    // images above must match exactly.
    EXPECT_GT(thumbnailNow(*store, entry).pixelColor(2, 2).green(), 200);
    EXPECT_EQ(readIndex()[0].toObject().value("savedPath").toString(), "/home/u/e.png");
    EXPECT_TRUE(leftovers().isEmpty());
}

// Starts two edits before waiting for either. The second must win in every part, the base image
// and saved path included; a mix such as a blue image with marks(1) would mean the writes
// overlapped or swapped.
TEST_F(HistoryEdits, EditsOfOneCaptureLandInCallOrder)
{
    const QUuid id = seed();
    store->updateImage(solid(Qt::green), solid(Qt::cyan), marks(1), id, QStringLiteral("/a.png"));
    store->updateImage(solid(Qt::blue), solid(Qt::magenta), marks(2), id, QStringLiteral("/b.png"));
    // One wait for two ends: both may arrive during the same wait, and a second separate wait
    // would then miss the end it needs.
    ASSERT_TRUE(waitForWrites(*store, id, 2));
    EXPECT_EQ(store->entry(id)->savedPath, "/b.png");
    EXPECT_EQ(colorOf(F::editedImageName(id)), QColor(Qt::blue));
    EXPECT_EQ(colorOf(F::baseImageName(id)), QColor(Qt::magenta));
    EXPECT_EQ(store->annotations(*store->entry(id)), marks(2));
}

// With no annotations the full image falls back to the base, still red because the edit brought no
// new base. The thumbnail follows the edit and turns blue.
TEST_F(HistoryEdits, AnEditWithoutAnnotationsDropsTheEditedFiles)
{
    const QUuid id = seed();
    ASSERT_TRUE(edit(id, Qt::green, marks(1)));
    const HistoryEntry entry = *store->entry(id);
    // Reading the thumbnail here puts the green one in the cache, so the check for blue at the end
    // also proves that the edit replaces the cached copy.
    ASSERT_GT(thumbnailNow(*store, entry).pixelColor(2, 2).green(), 200); // cached now
    ASSERT_TRUE(edit(id, Qt::blue, {}));

    EXPECT_FALSE(exists(F::editedImageName(id)));
    EXPECT_FALSE(exists(F::annotationsName(id)));
    EXPECT_TRUE(store->annotations(entry).isEmpty());
    EXPECT_EQ(imageNow(store->fullImage(entry)).pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(store->fullImageURL(entry), QUrl::fromLocalFile(path(F::baseImageName(id))));
    EXPECT_GT(thumbnailNow(*store, entry).pixelColor(2, 2).blue(), 200);
}

TEST_F(HistoryEdits, AnEditBeforeTheRecordingIsInIsDropped)
{
    // While a capture is in progress the recording waits, so the store has no entry for this id
    // yet when updateImage is called.
    activity->capturing = true;
    const CaptureResult result = capture();
    store->record(result, {}, {});
    store->updateImage(solid(Qt::green), {}, marks(1), result.id, QStringLiteral("/x.png"));
    activity->capturing = false;
    ASSERT_TRUE(waitForWrites(*store, result.id));
    // The condition is never true, so this just lets 200 ms pass, giving a wrongly kept edit time
    // to show up on disk.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(exists(F::editedImageName(result.id)));
    EXPECT_FALSE(exists(F::annotationsName(result.id)));
    EXPECT_EQ(store->entry(result.id)->savedPath, std::nullopt);
}

// The edit is still running when its capture is deleted. Its end must neither leave files behind
// nor bring the entry back.
TEST_F(HistoryEdits, DeletingDuringAnEditRemovesTheFilesAgainAndLeavesTheIndex)
{
    const QUuid keep = seed();
    const QUuid id = seed();
    store->updateImage(solid(Qt::green), solid(Qt::blue), marks(1), id, QStringLiteral("/x.png"));
    store->deleteCapture(id);
    // Read after the delete and before the edit ends, so a difference later could only come from
    // the end of the edit rewriting the index.
    const QByteArray indexAfterDelete = readFile(F::indexName);
    ASSERT_TRUE(waitForWrites(*store, id));
    for (const QString& name : {F::baseImageName(id), F::thumbnailName(id), F::editedImageName(id), F::annotationsName(id)})
        EXPECT_FALSE(exists(name)) << name.toStdString();
    EXPECT_EQ(readFile(F::indexName), indexAfterDelete);
    EXPECT_EQ(indexIDs(), QStringList{idText(keep)});
}

TEST_F(HistoryEdits, TheSavedPathOfAnEdit)
{
    struct Case {
        const char* name;
        std::optional<QString> before;
        // The outer optional says whether setSavedPath is called during the edit, the inner one
        // which path it gets. Write {} for no call: `none` here would give a filled outer optional
        // and so a call that clears the path.
        std::optional<std::optional<QString>> setDuringEdit;
        std::optional<QString> edit;
        std::optional<QString> after;
    };
    const std::optional<QString> none;
    // A path given with the edit wins. Without one, the path is cleared only if it is still what
    // it was when the edit began: "/s.png" left alone ends as none, but "/s.png" changed to
    // "/m.png" meanwhile stays "/m.png".
    const Case cases[] = {
        {"edit's path", QStringLiteral("/s.png"), {}, QStringLiteral("/e.png"), QStringLiteral("/e.png")},
        {"unchanged path cleared", QStringLiteral("/s.png"), {}, none, none},
        {"path set meanwhile survives", none, QStringLiteral("/m.png"), none, QStringLiteral("/m.png")},
        {"path changed meanwhile survives", QStringLiteral("/s.png"), QStringLiteral("/m.png"), none, QStringLiteral("/m.png")},
        {"edit's path beats a path set meanwhile", none, QStringLiteral("/m.png"), QStringLiteral("/e.png"), QStringLiteral("/e.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = seed(c.before);
        store->updateImage(solid(Qt::green), {}, {}, id, c.edit);
        if (c.setDuringEdit)
            store->setSavedPath(*c.setDuringEdit, id);
        ASSERT_TRUE(waitForWrites(*store, id));
        EXPECT_EQ(store->entry(id)->savedPath, c.after);
    }
}

// The older capture starts in second place and moves to the front while its edit runs. When the
// edit ends, it must update the entry as it is by then, not put back the place and date from its
// start.
TEST_F(HistoryEdits, AReuseDuringAnEditKeepsItsPlaceAndDate)
{
    const QUuid older = seed({}, QDateTime::currentDateTimeUtc().addSecs(-100));
    const QUuid newer = seed({}, QDateTime::currentDateTimeUtc().addSecs(-50));
    store->updateImage(solid(Qt::green), {}, marks(1), older, {});
    store->markReused(older);
    const auto reusedAt = store->entry(older)->lastUsedAt;
    // Without this check, two missing dates would compare equal further down and prove nothing.
    ASSERT_TRUE(reusedAt);
    ASSERT_TRUE(waitForWrites(*store, older));
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries()[0].id, older);
    EXPECT_EQ(store->entries()[0].lastUsedAt, reusedAt);
    EXPECT_EQ(store->entries()[1].id, newer);
    EXPECT_TRUE(readIndex()[0].toObject().contains("lastUsedAt"));
}

// An edit replaces several files, and a failure in one must leave them all as they were. The
// second edit differs from the first in image, base, annotations and path, so a part that got
// through would show.
TEST_F(HistoryEdits, AFailedEditChangesNoFile)
{
    struct Case {
        const char* name;
        bool unencodableImage;
        bool blockedAnnotations;
    };
    for (const Case c : {Case{"image cannot be encoded", true, false}, Case{"annotations cannot be put in place", false, true}}) {
        SCOPED_TRACE(c.name);
        const QUuid id = seed();
        ASSERT_TRUE(edit(id, Qt::green, marks(1), QStringLiteral("/first.png")));
        if (c.blockedAnnotations) {
            ASSERT_TRUE(QFile::remove(path(F::annotationsName(id))));
            // A folder that isn't empty can't be replaced by a file, so the annotations fail at
            // the point of being put in place, after the new data could be prepared.
            ASSERT_TRUE(QDir().mkpath(path(F::annotationsName(id)) + "/inside"));
        }
        const QByteArray base = readFile(F::baseImageName(id));
        const QByteArray edited = readFile(F::editedImageName(id));
        const QByteArray annotations = readFile(F::annotationsName(id));
        const QByteArray thumbnail = readFile(F::thumbnailName(id));

        store->updateImage(c.unencodableImage ? QImage() : solid(Qt::blue), solid(Qt::yellow), marks(2), id,
                           QStringLiteral("/second.png"));
        // The wait succeeds although the edit fails, because writeFinished marks the end of a
        // write either way.
        ASSERT_TRUE(waitForWrites(*store, id));
        EXPECT_EQ(readFile(F::baseImageName(id)), base);
        EXPECT_EQ(readFile(F::editedImageName(id)), edited);
        EXPECT_EQ(readFile(F::annotationsName(id)), annotations);
        EXPECT_EQ(readFile(F::thumbnailName(id)), thumbnail);
        EXPECT_EQ(store->entry(id)->savedPath, "/first.png");
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

TEST_F(HistoryEdits, ReuseMovesToTheFrontAndRewritesTheIndex)
{
    const QUuid older = seed({}, QDateTime::currentDateTimeUtc().addSecs(-10));
    const QUuid newer = seed();
    store->markReused(older);
    EXPECT_EQ(store->entries()[0].id, older);
    EXPECT_TRUE(store->entries()[0].lastUsedAt);
    EXPECT_EQ(indexIDs(), (QStringList{idText(older), idText(newer)}));

    // Flush first, or an index write still pending could recreate the file after its removal. With
    // the file gone, its return proves that the second markReused wrote it.
    flushStores();
    QFile::remove(path(F::indexName));
    store->markReused(older); // already first: stays first, dated again, written again
    EXPECT_EQ(store->entries()[0].id, older);
    EXPECT_EQ(indexIDs(), (QStringList{idText(older), idText(newer)}));
    EXPECT_TRUE(readIndex()[0].toObject().value("lastUsedAt").isDouble());
}

// Neither an equal path nor an unknown id may cause an index write. The removed file is the
// detector: exists() flushes, so even a deferred write would bring it back.
TEST_F(HistoryEdits, SettingTheSameSavedPathWritesNothing)
{
    const QUuid id = seed(QStringLiteral("/s.png"));
    flushStores();
    QFile::remove(path(F::indexName));
    store->setSavedPath(QStringLiteral("/s.png"), id);
    store->setSavedPath(QStringLiteral("/s.png"), QUuid::createUuid());
    EXPECT_FALSE(exists(F::indexName));

    // Clearing the path is a real change, so the index returns, with the key left out rather than
    // set to null.
    store->setSavedPath(std::nullopt, id);
    EXPECT_EQ(store->entry(id)->savedPath, std::nullopt);
    ASSERT_TRUE(exists(F::indexName));
    EXPECT_FALSE(readIndex()[0].toObject().contains("savedPath"));
}

TEST_F(HistoryEdits, ClearingUnsavedCaptures)
{
    const QUuid savedOld = seed(QStringLiteral("/a.png"), QDateTime::currentDateTimeUtc().addSecs(-30));
    const QUuid savedNew = seed(QStringLiteral("/b.png"), QDateTime::currentDateTimeUtc().addSecs(-20));
    flushStores();
    QFile::remove(path(F::indexName));
    // Both captures are saved, so there is nothing to clear and no reason to write the index.
    store->clearUnsaved();
    EXPECT_FALSE(exists(F::indexName));
    EXPECT_EQ(store->entries().size(), 2);

    // Dated between the two saved captures, so its removal comes from the middle of the list; the
    // rest must stay newest first.
    const QUuid unsaved = seed({}, QDateTime::currentDateTimeUtc().addSecs(-25));
    store->clearUnsaved();
    EXPECT_EQ(indexIDs(), (QStringList{idText(savedNew), idText(savedOld)}));
    EXPECT_FALSE(exists(F::baseImageName(unsaved)));
    EXPECT_TRUE(exists(F::baseImageName(savedOld)));
}

TEST_F(HistoryEdits, ClearingEverythingKeepsFilesItDoesNotList)
{
    const QUuid a = seed(QStringLiteral("/a.png"));
    const QUuid b = seed();
    QFile stray(path("stray.png"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // Removes files by the ids of the entries, not by emptying the folder, which is why stray.png
    // survives.
    store->clearAll();
    EXPECT_TRUE(store->entries().empty());
    EXPECT_EQ(readFile(F::indexName), "[]");
    for (const QUuid& id : {a, b}) {
        EXPECT_FALSE(exists(F::baseImageName(id)));
        EXPECT_FALSE(exists(F::thumbnailName(id)));
    }
    EXPECT_TRUE(exists("stray.png"));
}

TEST_F(HistoryEdits, DeletingAGivenSetRemovesExactlyThoseWithTheirFiles)
{
    const QUuid a = seed(QStringLiteral("/a.png"), QDateTime::currentDateTimeUtc().addSecs(-30));
    const QUuid b = seed({}, QDateTime::currentDateTimeUtc().addSecs(-20));
    const QUuid c = seed({}, QDateTime::currentDateTimeUtc().addSecs(-10));
    int changes = 0;
    // Connected after the recordings, so their own signals are not counted. The random id in the
    // set below must be ignored without stopping the removal of the others.
    QObject::connect(store.get(), &CaptureHistoryStore::entriesChanged, [&] { ++changes; });
    store->deleteCaptures({a, c, QUuid::createUuid()});
    EXPECT_EQ(changes, 1) << "one change of the index for the whole set";
    EXPECT_EQ(indexIDs(), QStringList{idText(b)});
    for (const QUuid& id : {a, c})
        EXPECT_FALSE(exists(F::baseImageName(id)));
    EXPECT_TRUE(exists(F::baseImageName(b)));

    store->deleteCaptures({QUuid::createUuid()});
    EXPECT_EQ(changes, 1) << "nothing of it listed: nothing changes";
}

// Takes the sources of a thumbnail away one by one: first its file, so the base image serves, then
// the base image, so only the cached picture is left.
TEST_F(HistoryEdits, ThumbnailsFallBackToTheBaseImageAndFollowEdits)
{
    const QUuid id = seed();
    ASSERT_TRUE(QFile::remove(path(F::thumbnailName(id))));
    const HistoryEntry entry = *store->entry(id);
    EXPECT_EQ(thumbnailNow(*store, entry).size(), QSize(40, 30));
    ASSERT_TRUE(QFile::remove(path(F::baseImageName(id))));
    // Exact red is expected because this picture came from the base image, not from the JPEG.
    EXPECT_EQ(thumbnailNow(*store, entry).pixelColor(1, 1), QColor(Qt::red)); // from the cache

    // The URL still names the base image although its file is gone, while reading the image gives
    // a null one.
    EXPECT_EQ(store->fullImageURL(entry), QUrl::fromLocalFile(path(F::baseImageName(id))));
    EXPECT_TRUE(imageNow(store->fullImage(entry)).isNull());
    EXPECT_TRUE(store->annotations(entry).isEmpty());

    // The edit works without a base image on disk, and its blue replaces the cached red.
    ASSERT_TRUE(edit(id, Qt::blue, {}));
    EXPECT_GT(thumbnailNow(*store, entry).pixelColor(1, 1).blue(), 200);
}

TEST_F(HistoryEdits, UnreadableAnnotationsReadAsNone)
{
    const QUuid id = seed();
    ASSERT_TRUE(edit(id, Qt::green, marks(1)));
    // Valid JSON that isn't an array, an array cut short, and an empty file.
    for (const QByteArray& junk : QList<QByteArray>{"{\"kind\":1}", "[1,", ""}) {
        QFile file(path(F::annotationsName(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(junk);
        file.close();
        EXPECT_TRUE(store->annotations(*store->entry(id)).isEmpty()) << junk.constData();
    }
    // Nor does what is no file at all, and it never blocks.
    ASSERT_TRUE(QFile::remove(path(F::annotationsName(id))));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(F::annotationsName(id))).constData(), 0600), 0);
    EXPECT_TRUE(store->annotations(*store->entry(id)).isEmpty());
}

TEST_F(HistoryEdits, OperationsOnUnknownCapturesDoNothing)
{
    seed();
    const QByteArray index = readFile(F::indexName);
    const QUuid stranger = QUuid::createUuid();
    store->updateImage(solid(Qt::green), {}, marks(1), stranger, QStringLiteral("/x.png"));
    store->markReused(stranger);
    store->deleteCapture(stranger);
    store->setSavedPath(QStringLiteral("/x.png"), stranger);
    // Gives background work 100 ms to appear before the index is compared byte for byte.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(readFile(F::indexName), index);
    EXPECT_FALSE(exists(F::editedImageName(stranger)));
}

} // namespace
