/*
 * Runs the operations of a history card against HistoryStripRig, whose env feeds them images,
 * annotations, a target display and file results, and records what they hand on. A test sets the
 * rig's inputs, calls an operation, then reads the recordings: clipboard copies, quick access
 * calls, opened editors, toasts, saves and dismissals. Images are mostly compared by cacheKey(),
 * which is equal for QImage copies sharing the same data, so a match means that very image was
 * passed along. The drag tests work with real files and wait for a future instead.
 */
#include "HistoryStripRig.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

AnnotationList oneArrow()
{
    return AnnotationList{QJsonObject{{QStringLiteral("kind"), QStringLiteral("arrow")}}};
}

class HistoryCardActionsTest : public testing::Test {
protected:
    // Builds the actions over the shared rig, so counts add up across several calls in one test.
    // The object is usually a temporary that dies at the end of the calling statement, and
    // callbacks left in the rig can outlive it.
    HistoryCardActions actions(const HistoryEntry& entry)
    {
        return HistoryCardActions(entry, rig.env, [this] { ++rig.dismissals; }, nullptr);
    }
    HistoryStripRig rig;
};

TEST_F(HistoryCardActionsTest, EachOperationHandsTheCaptureOnAndClosesTheStripOnlyWhenItShould)
{
    // One row per operation: whether it closes the strip, the exact quick access calls in order,
    // and how many entries it leaves in each recording. "open", for instance, must dismiss once,
    // call "present and edit" once and copy once, leaving editors, pins and deleted at 0. The
    // "save" row is all zeros because none of these columns records a save.
    struct Case {
        const char* name;
        void (HistoryCardActions::*operation)();
        bool closes;
        QStringList quickAccessCalls;
        size_t editors, pins, deleted, copies;
    };
    const Case cases[] = {
        {"open", &HistoryCardActions::open, true, {"present and edit"}, 0, 0, 0, 1},
        {"restore", &HistoryCardActions::restore, true, {"present"}, 0, 0, 0, 1},
        {"copy", &HistoryCardActions::copy, true, {"mark copied"}, 0, 0, 0, 1},
        {"edit", &HistoryCardActions::edit, true, {}, 1, 0, 0, 0},
        {"pin", &HistoryCardActions::pin, true, {}, 0, 1, 0, 0},
        {"save", &HistoryCardActions::save, false, {}, 0, 0, 0, 0},
        {"delete", &HistoryCardActions::deleteEntry, false, {}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps one operation's recordings out of the next row's counts.
        // The fixture's own rig is not used here.
        HistoryStripRig fresh;
        HistoryCardActions a(HistoryStripRig::entry(), fresh.env, [&] { ++fresh.dismissals; }, nullptr);
        (a.*c.operation)();
        EXPECT_EQ(fresh.dismissals, c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(fresh.quickAccess.calls, c.quickAccessCalls) << c.name;
        EXPECT_EQ(fresh.editors.opened.size(), c.editors) << c.name;
        EXPECT_EQ(fresh.pins.size(), c.pins) << c.name;
        EXPECT_EQ(fresh.deleted.size(), c.deleted) << c.name;
        EXPECT_EQ(fresh.copied.size(), c.copies) << c.name;
    }
}

TEST_F(HistoryCardActionsTest, WithoutAnImageNothingHappensAndTheStripStays)
{
    // A null QImage stands for a capture whose picture cannot be loaded. Each operation listed
    // below has to stop before its first side effect, dismissal included, so the shared counts are
    // still zero after all six.
    rig.full = QImage();
    const HistoryEntry entry = HistoryStripRig::entry();
    for (void (HistoryCardActions::*operation)() : {&HistoryCardActions::open, &HistoryCardActions::restore,
                                                    &HistoryCardActions::copy, &HistoryCardActions::edit,
                                                    &HistoryCardActions::pin, &HistoryCardActions::save}) {
        HistoryCardActions a = actions(entry);
        (a.*operation)();
    }
    EXPECT_EQ(rig.dismissals, 0);
    EXPECT_TRUE(rig.quickAccess.calls.isEmpty());
    EXPECT_TRUE(rig.copied.empty());
    EXPECT_TRUE(rig.editors.opened.empty());
    EXPECT_TRUE(rig.saveDates.empty());
}

TEST_F(HistoryCardActionsTest, OpeningAnAnnotatedCaptureKeepsItsAnnotationsSeparateOverTheBase)
{
    rig.annotations = oneArrow();
    const HistoryEntry entry = HistoryStripRig::entry();
    actions(entry).open();
    // ASSERT rather than EXPECT, because indexing an empty recording on the next line would be
    // undefined behaviour.
    ASSERT_EQ(rig.copied.size(), 1u);
    EXPECT_EQ(rig.copied[0].cacheKey(), rig.full.cacheKey()) << "the clipboard has the flattened image";
    ASSERT_EQ(rig.quickAccess.presentedForEditing.size(), 1u);
    EXPECT_EQ(rig.quickAccess.presentedForEditing[0].id, entry.id) << "the card keeps the history id";
    EXPECT_EQ(rig.quickAccess.presentedForEditing[0].image.cacheKey(), rig.full.cacheKey());

    // Two edits on one rig: the first without annotations lands in opened[0], the second with an
    // arrow in opened[1]. With annotations the editor must get the base image, since the flattened
    // one already shows the arrow and would end up with it twice.
    rig.annotations = AnnotationList();
    actions(entry).edit();
    rig.annotations = oneArrow();
    actions(entry).edit();
    ASSERT_EQ(rig.editors.opened.size(), 2u);
    EXPECT_EQ(rig.editors.opened[0].result.image.cacheKey(), rig.full.cacheKey()) << "no annotations: the image as shown";
    EXPECT_TRUE(rig.editors.opened[0].annotations.isEmpty());
    EXPECT_EQ(rig.editors.opened[1].result.image.cacheKey(), rig.base.cacheKey()) << "annotations: the base under them";
    EXPECT_EQ(rig.editors.opened[1].annotations.size(), 1);
    EXPECT_EQ(rig.editors.opened[1].key, entry.id);
}

TEST_F(HistoryCardActionsTest, RefusedStoredAnnotationsAreSaidAndTheCaptureOpensFlat)
{
    rig.annotations = oneArrow();
    // The arrow is still set alongside the refusal, so this also checks that a refusal wins over
    // whatever list comes with it.
    rig.annotationsRefusal = QStringLiteral("It is not a regular file.");
    const HistoryEntry entry = HistoryStripRig::entry();
    for (void (HistoryCardActions::*operation)() : {&HistoryCardActions::open, &HistoryCardActions::restore, &HistoryCardActions::edit})
        (actions(entry).*operation)();
    ASSERT_EQ(rig.quickAccess.presentedForEditing.size(), 1u);
    EXPECT_EQ(rig.quickAccess.presentedForEditing[0].image.cacheKey(), rig.full.cacheKey());
    ASSERT_EQ(rig.quickAccess.presented.size(), 1u);
    // Without annotations to lay over it, the card gets no base image either, just the flattened
    // picture.
    EXPECT_FALSE(rig.quickAccess.presented[0].baseResult);
    EXPECT_TRUE(rig.quickAccess.presented[0].annotations.isEmpty());
    ASSERT_EQ(rig.editors.opened.size(), 1u);
    EXPECT_EQ(rig.editors.opened[0].result.image.cacheKey(), rig.full.cacheKey());
    EXPECT_TRUE(rig.editors.opened[0].annotations.isEmpty());
    // Three operations ran, so three toasts and, below, three dismissals: the refusal is reported
    // each time but does not stop the capture from opening.
    ASSERT_EQ(rig.toasts.size(), 3u);
    for (const ToastContent& toast : rig.toasts) {
        EXPECT_EQ(toast.message, QStringLiteral("Annotations could not be restored"));
        // The detail is the refusal's own sentence followed by a fixed one.
        EXPECT_EQ(toast.detail, std::optional<QString>(QStringLiteral("It is not a regular file. The capture opens without them.")));
    }
    EXPECT_EQ(rig.dismissals, 3);
}

TEST_F(HistoryCardActionsTest, WithoutADisplayOpeningStillCopiesAndClosesTheStrip)
{
    // With no target display there is nowhere to present a card, so quick access is skipped while
    // the copy and the dismissal still happen.
    rig.target.reset();
    actions(HistoryStripRig::entry()).open();
    EXPECT_EQ(rig.copied.size(), 1u);
    EXPECT_TRUE(rig.quickAccess.calls.isEmpty());
    EXPECT_EQ(rig.dismissals, 1);
}

TEST_F(HistoryCardActionsTest, CopySaysSoWithTheCapturesAgeAndMovesItToTheFrontAfterAMoment)
{
    const HistoryEntry entry = HistoryStripRig::entry();
    actions(entry).copy();
    ASSERT_EQ(rig.toasts.size(), 1u);
    EXPECT_EQ(rig.toasts[0].message, "Capture copied to the clipboard");
    EXPECT_EQ(rig.toasts[0].detail.value_or(QString()), "Taken 5 minutes ago");
    EXPECT_EQ(rig.toasts[0].icon, "doc.on.clipboard.fill");
    EXPECT_TRUE(rig.toasts[0].copied);
    EXPECT_TRUE(rig.reused.empty()) << "not before the strip was asked to close";
    // The rig holds back delayed work as a pair of delay and callback, which lets the test check
    // the delay without waiting for it.
    ASSERT_EQ(rig.deferred.size(), 1u);
    EXPECT_EQ(rig.deferred[0].first, HistoryCardActions::reuseDelayMilliseconds);
    // Run by hand after the temporary actions object is gone, so the callback must not rely on
    // that object.
    rig.deferred[0].second();
    EXPECT_EQ(rig.reused, std::vector<QUuid>{entry.id});
}

TEST_F(HistoryCardActionsTest, SaveWritesOnceUnderTheCapturesDateThenRevealsTheFileWhileItIsThere)
{
    HistoryEntry entry = HistoryStripRig::entry();
    actions(entry).save();
    ASSERT_EQ(rig.saveDates.size(), 1u);
    EXPECT_EQ(rig.saveDates[0], entry.date) << "named after the capture, not now";
    ASSERT_EQ(rig.savedPaths.size(), 1u);
    EXPECT_EQ(rig.savedPaths[0], std::make_pair(QStringLiteral("/saved/Capture.png"), entry.id));

    entry.savedPath = QStringLiteral("/saved/Capture.png");
    // isSaved() needs both a recorded path and a file that exists there; the rig's existing set
    // plays the disk.
    rig.existing.insert(*entry.savedPath);
    EXPECT_TRUE(actions(entry).isSaved());
    actions(entry).save();
    EXPECT_EQ(rig.revealed, QStringList{"/saved/Capture.png"});
    EXPECT_EQ(rig.saveDates.size(), 1u) << "revealing writes nothing";

    rig.existing.clear(); // deleted on disk
    EXPECT_FALSE(actions(entry).isSaved());
    actions(entry).save();
    EXPECT_EQ(rig.saveDates.size(), 2u) << "a new file";

    // An empty save result means the write failed. The two recorded paths come from the first save
    // and the one after the file vanished; the save in between only revealed the file.
    rig.saveResult.reset();
    actions(HistoryStripRig::entry()).save();
    EXPECT_EQ(rig.savedPaths.size(), 2u) << "a failed save records no path";
    EXPECT_EQ(rig.dismissals, 0);
}

TEST_F(HistoryCardActionsTest, ACaptureWithAnUnknownModeComesBackAsAnArea)
{
    // An unrecognised mode string falls back to area, while the second check shows that a known
    // one is still honoured.
    EXPECT_EQ(actions(HistoryStripRig::entry(QStringLiteral("hologram"))).capture(rig.full).mode, CaptureMode::area);
    EXPECT_EQ(actions(HistoryStripRig::entry(QStringLiteral("fullScreen"))).capture(rig.full).mode, CaptureMode::fullScreen);
}

TEST_F(HistoryCardActionsTest, ReopeningPassesTheSavedFileOnlyWhileItExists)
{
    HistoryEntry entry = HistoryStripRig::entry();
    entry.savedPath = QStringLiteral("/saved/gone.png");
    // The path is recorded but not yet in the existing set, so the first card gets no saved file;
    // after the insert the second one does.
    actions(entry).restore();
    rig.existing.insert(*entry.savedPath);
    actions(entry).restore();
    ASSERT_EQ(rig.quickAccess.presented.size(), 2u);
    EXPECT_FALSE(rig.quickAccess.presented[0].savedFile.has_value());
    EXPECT_EQ(rig.quickAccess.presented[1].savedFile.value_or(QString()), *entry.savedPath);
    EXPECT_TRUE(rig.quickAccess.presented[1].didCopyToClipboard);
    EXPECT_EQ(rig.quickAccess.presented[1].display, rig.target);
}

// The drag file, made off the main thread.
std::optional<QString> madeFile(const QFuture<std::optional<QString>>& made)
{
    // EXPECT is used because ASSERT only works in functions returning void. On a timeout the test
    // is marked failed and the next line returns nullopt instead of blocking on result().
    EXPECT_TRUE(TestSupport::waitUntil([&] { return made.isFinished(); }, 15000));
    // A cancelled future can finish without any result, and calling result() on it would be
    // invalid, hence the count check.
    return made.isFinished() && made.resultCount() > 0 ? made.result() : std::nullopt;
}

// Looks at the folder holding the file, not the file itself. The comparison is exact, so a single
// group or other permission bit fails it. Qt reports the current user's rights next to the
// owner's, which is why both sets of flags are listed.
bool isPrivateFolder(const QString& file)
{
    return QFileInfo(QFileInfo(file).path()).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

TEST_F(HistoryCardActionsTest, ADragHandsOutAPrivateCopyAndNeverTheHistorysOwnFile)
{
    const HistoryEntry entry = HistoryStripRig::entry();
    const std::optional<QString> copy = madeFile(actions(entry).dragFile());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(isPrivateFolder(*copy));
    // Colour tells the sources apart: red is the edited image, blue the base file.
    EXPECT_EQ(QImage(*copy).pixelColor(0, 0), QColor(Qt::red)) << "the image as last edited";

    // The edited image does not decode, or its copy cannot be written: the base file's bytes,
    // copied, so a move-drop cannot take the history's own file.
    for (const bool decodes : {false, true}) {
        // The first pass has no edited image at all; the second has a red one whose copy cannot be
        // written. Both must end with the blue base picture.
        rig.full = decodes ? HistoryStripRig::picture(Qt::red) : QImage();
        rig.tempWrites = false;
        const std::optional<QString> fallback = madeFile(actions(entry).dragFile());
        ASSERT_TRUE(fallback);
        // Canonical paths resolve symbolic links, so a mere link to the base file would fail here.
        EXPECT_NE(QFileInfo(*fallback).canonicalFilePath(), QFileInfo(rig.baseFile).canonicalFilePath());
        EXPECT_TRUE(isPrivateFolder(*fallback));
        EXPECT_EQ(QImage(*fallback).pixelColor(0, 0), QColor(Qt::blue));
        ASSERT_TRUE(QFile::remove(*fallback)); // what a move would do
        EXPECT_TRUE(QFile::exists(rig.baseFile));
    }

    // Now both sources are gone, the edited image and the base file, so the future has to deliver
    // an empty optional.
    rig.baseFile = rig.folder.filePath(QStringLiteral("missing.png"));
    rig.full = QImage();
    EXPECT_FALSE(madeFile(actions(entry).dragFile())) << "nothing to hand out: no drag";
}

} // namespace
