#include "HistoryFixture.h"

#include "History/HistoryFiles.h"
#include "Platform/AtomicFileWriter.h"
#include "common/ScratchMount.h"
#include "common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>

#include <cerrno>
#include <cstring>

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
