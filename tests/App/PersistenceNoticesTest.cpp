/*
 * Checks that failed writes of the capture history and the settings reach the user as a few plain
 * toasts. The tests put a history store and a defaults store on storage that fails or holds
 * damaged files, then read what the toasts say. Failure comes in three forms: an error injected
 * into the file writer, a small volume that is really full, and files of broken JSON. The notices
 * object has to watch both stores before the writes start; files set aside while loading are
 * handed to it directly instead.
 */
#include "App/PersistenceNotices.h"

#include "CoordinatorFakes.h"
#include "History/CaptureHistoryStore.h"
#include "Models/AfterCaptureActions.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "QuickAccess/ToastTestSupport.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/SaveService.h"
#include "common/ScratchMount.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Each call makes a new id, so two recorded captures count as two separate entries.
CaptureResult aCapture()
{
    CaptureResult result;
    result.id = QUuid::createUuid();
    result.image = QImage(8, 8, QImage::Format_RGB32);
    result.image.fill(Qt::red);
    result.date = QDateTime::currentDateTimeUtc();
    return result;
}

// Keeps the order in which the toasts were shown, so a comparison checks sequence and number as
// well as wording.
QStringList messages(const FakeToasts& toasts)
{
    QStringList out;
    for (const ToastContent& content : toasts.shown)
        out << content.message;
    return out;
}

TEST(PersistenceNotices, WritesThatFailAreSaidOnceInAToast)
{
    Preferences::registerDefaults(Preferences::shared().defaults());
    QTemporaryDir root;
    CaptureHistoryStore history({root.path(), nullptr});
    Platform::DefaultsStore defaults(root.filePath(QStringLiteral("config/defaults.json")));
    FakeToasts toasts;
    PersistenceNotices notices(toasts, {});
    notices.watch(history, defaults);

    // A non-zero return makes that step fail with the given errno, and 0 lets it go ahead. The
    // hook is static and so serves both stores, which is why it is cleared again before the
    // checks.
    AtomicFileWriter::setStepHookForTesting(
        [](AtomicFileWriter::Step step) { return step == AtomicFileWriter::Step::create ? EROFS : 0; });
    for (int i = 0; i < 2; ++i) {
        int ended = 0;
        // Connected before record() so the signal cannot be missed, and disconnected in the same
        // round because the lambda refers to this round's counter.
        const auto connection = QObject::connect(&history, &CaptureHistoryStore::writeFinished, [&] { ++ended; });
        history.record(aCapture(), {}, {});
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ended > 0; }));
        QObject::disconnect(connection);
        // The value changes from 0 to 1 between the rounds, so the second flush has something new
        // to write.
        defaults.set(QStringLiteral("n"), i);
        defaults.flush();
    }
    AtomicFileWriter::setStepHookForTesting({});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.shown.size() >= 2; }, 30000));
    // The wait above ends at the second toast; this pause gives a surplus third one time to show
    // up and break the exact comparison below.
    TestSupport::waitUntil([] { return false; }, 100); // nothing more comes

    // Two rounds over two stores, yet one message for each store: the second round adds nothing.
    EXPECT_EQ(messages(toasts),
              (QStringList{QStringLiteral("Capture history could not be written"), QStringLiteral("Settings could not be saved")}));
    for (const ToastContent& content : toasts.shown)
        EXPECT_EQ(content.detail, std::optional<QString>(QString::fromLocal8Bit(std::strerror(EROFS))));
}

TEST(PersistenceNotices, OnAFullDiskACaptureNeitherSavedNorKeptInTheHistoryIsSaidWholeInTheToast)
{
    ScratchMount disk(512 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.problem());
    Platform::DefaultsStore& defaults = Platform::services().get<Platform::DefaultsStore>();
    Preferences::registerDefaults(defaults);
    const QString pictures = disk.path() + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    // The save folder lies on the same small volume as the history, so one full disk makes both
    // writes fail.
    defaults.set(PreferenceKeys::saveLocationBookmark, Preferences::saveFolderBookmark(pictures));
    defaults.set(PreferenceKeys::afterCaptureActions, qint64(AfterCaptureActions::saveToFolder().rawValue()));
    CaptureHistoryStore history({disk.path(), nullptr});
    ToastTestRig rig;
    // The real controller stands here instead of the fake, so the text checked below is what its
    // panel holds after both failures.
    ToastController toasts(rig.environment());
    PersistenceNotices notices(toasts, {});
    notices.watch(history, defaults);

    CoordinatorFakes fakes;
    CaptureCoordinator::Services s = fakes.services(nullptr, &defaults);
    s.toasts = &toasts;
    s.history = &history;
    // Goes through the real SaveService, and the error it fills in travels back to the coordinator
    // within the outcome.
    s.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale, const std::optional<QByteArray>& png) {
        CaptureSaveOutcome outcome;
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, png, &outcome.error);
        return outcome;
    };
    CaptureCoordinator coordinator(s);
    // Filled only after the folder exists and the stores are set up, so the writes that run out of
    // room are the capture's own.
    ASSERT_TRUE(disk.fill(0));

    bool recorded = false;
    QObject::connect(&history, &CaptureHistoryStore::writeFinished, [&] { recorded = true; });
    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    coordinator.finish(shot, CaptureMode::area, 1, 1.0);
    // The history's write is the last of the capture's: both failures are in by then.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorded; }, 60000));
    ASSERT_NE(toasts.panel(), nullptr);
    const ToastContent shown = toasts.model()->content();
    // Joined because a failure may stand in the message or in the detail; the checks only ask that
    // both are said.
    const QString said = shown.message + QLatin1Char('\n') + shown.detail.value_or(QString());
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_TRUE(said.contains(QStringLiteral("Capture not saved"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("Capture history could not be written"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(full)) << qPrintable(said);
}

TEST(PersistenceNotices, FilesSetAsideAtStartAreNamedInOneToast)
{
    QTemporaryDir root;
    // Both files must be in place before the stores are constructed, since the names of the files
    // set aside are asked for right after.
    TestSupport::writeFile(root.filePath(QStringLiteral("config/defaults.json")), "{ not json");
    TestSupport::writeFile(root.filePath(QStringLiteral("Morvex/History/index.json")), "[{");
    Platform::DefaultsStore defaults(root.filePath(QStringLiteral("config/defaults.json")));
    CaptureHistoryStore history({root.path(), nullptr});
    FakeToasts toasts;
    PersistenceNotices notices(toasts, {});

    notices.presentSetAside(defaults.setAsideFile(), history.setAsideIndexFile());
    ASSERT_EQ(messages(toasts), QStringList{QStringLiteral("Settings and capture history could not be read")});
    const QString detail = toasts.shown[0].detail.value_or(QString());
    EXPECT_TRUE(detail.contains(QFileInfo(defaults.setAsideFile()).fileName())) << qPrintable(detail);
    EXPECT_TRUE(detail.contains(QFileInfo(history.setAsideIndexFile()).fileName())) << qPrintable(detail);

    notices.presentSetAside({}, {});
    EXPECT_EQ(toasts.shown.size(), 1u) << "nothing to say when both were read";
}

} // namespace
