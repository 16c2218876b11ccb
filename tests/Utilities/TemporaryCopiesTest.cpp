/*
 * Runs real stores of temporary copies against a real directory tree and judges them by what is
 * left on disk. The tests build one or more stores over a base inside a fresh temporary directory;
 * the base does not exist until a store or the test itself makes it. Copies are written through
 * the fixture's helper, which asks a store for a folder and puts one file in it. Two stores on the
 * same base stand for two running instances, and folders made by hand stand for runs that died.
 * Files beside the base show that removal never reaches outside it.
 */
#include "Utilities/TemporaryCopies.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

class TemporaryCopiesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString base() const { return m_root.filePath(QStringLiteral("copies")); }
    QString elsewhere(const QString& name) const { return m_root.filePath(name); }

    // Everything under the base, folders too, relative to it.
    QStringList everything() const
    {
        QStringList found;
        // Hidden is needed to see names such as ".new-…". Subdirectories without FollowSymlinks
        // lists a link but does not enter it. A missing base gives an empty list, so comparing
        // with an empty list passes both for an empty base and for none.
        QDirIterator it(base(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(base()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    static unsigned mode(const QString& path)
    {
        // lstat looks at the path itself, so a link in place of a folder would not pass with its
        // target's mode. A failed call gives 0, which matches none of the expected modes.
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    // A copy written into a new folder of `copies`.
    static QString copy(TemporaryCopies& copies, const QByteArray& bytes = "pixels")
    {
        const auto folder = copies.newFolder();
        // A refusal comes back as a null string, which callers that depend on the copy must check.
        if (!folder)
            return {};
        const QString file = *folder + QStringLiteral("/Screenshot.png");
        writeFile(file, bytes);
        return file;
    }

    // A run's folder as a run that was killed leaves it: unlocked, a copy still in it.
    QString leftByAKilledRun(const QString& prefix = QStringLiteral("run-"))
    {
        // Folders made on the way here get the process's default modes, not 0700. A store must
        // therefore have made the base before this is called, or it may refuse the base as
        // readable by others.
        const QString run = base() + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
        writeFile(run + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/a.png"), "x");
        return run;
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(TemporaryCopiesTest, EachCopyHasAPrivateFolderOfItsOwnInTheRunsFolder)
{
    TemporaryCopies copies(base());
    EXPECT_TRUE(copies.runFolder().isEmpty()) << "nothing is made before the first copy";
    // This has to be checked before the first newFolder(), which creates the base, the run's
    // folder and the copy's folder together.
    EXPECT_FALSE(QFileInfo::exists(base()));
    const auto first = copies.newFolder();
    const auto second = copies.newFolder();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const QString& folder : {*first, *second}) {
        // For a path that names a folder, absolutePath() gives its parent: "/b/run-1/c" gives
        // "/b/run-1".
        EXPECT_EQ(QFileInfo(folder).absolutePath(), copies.runFolder());
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(mode(folder), 0700u);
    }
    EXPECT_EQ(QFileInfo(copies.runFolder()).absolutePath(), base());
    EXPECT_EQ(mode(base()), 0700u);
    EXPECT_EQ(mode(copies.runFolder()), 0700u);
}

TEST_F(TemporaryCopiesTest, RemovingACopyTakesItsFolderAndNothingElse)
{
    TemporaryCopies copies(base());
    const QString kept = copy(copies);
    const QString removed = copy(copies);
    const QString notes = elsewhere(QStringLiteral("notes.txt"));
    writeFile(notes, "mine");
    // A link in the copy's folder goes as a link; what it points at stays.
    ASSERT_TRUE(QFile::link(notes, QFileInfo(removed).absolutePath() + QStringLiteral("/link")));

    // A copy is named by its file, yet the whole folder around it goes, including the link that
    // was added beside the file.
    copies.remove(removed);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(removed).absolutePath()));
    EXPECT_EQ(readFile(kept), "pixels");
    EXPECT_EQ(readFile(notes), "mine");

    // Paths that are no copy of this run's are left alone.
    for (const QString& other : {notes, copies.runFolder(), copies.runFolder() + QStringLiteral("/x"),
                                 QFileInfo(kept).absolutePath()}) {
        // Deleting the parent of whatever path is given would be disastrous here: the parent of
        // the notes is the test's root, that of the run's folder is the base, and that of the last
        // two is the run's folder with the kept copy in it.
        copies.remove(other);
        EXPECT_TRUE(QFileInfo::exists(kept)) << qPrintable(other);
        EXPECT_EQ(readFile(notes), "mine");
    }
}

TEST_F(TemporaryCopiesTest, ClosingRemovesEveryCopyAndMakesNoneAfter)
{
    TemporaryCopies copies(base());
    copy(copies);
    copy(copies);
    ASSERT_EQ(everything().size(), 5); // the run's folder, two folders, two files
    {
        // The second run adds a run's folder, a copy's folder and a file, making eight entries;
        // closing the first takes its five and leaves three.
        TemporaryCopies other(base());
        copy(other);
        copies.close();
        EXPECT_EQ(everything().size(), 3) << "only the other run's copy is left";
        EXPECT_EQ(copies.newFolder(), std::nullopt);
    }
    // The other store was destroyed at the end of the block, without a close() call. The first is
    // still alive but already closed, so nothing holds the base any more.
    EXPECT_FALSE(QFileInfo::exists(base())) << "a run that ends takes its copies with it, and the base once it is empty";
}

TEST_F(TemporaryCopiesTest, AStartRemovesTheCopiesOfRunsThatEndedAndNeverThoseOfRunningOnes)
{
    TemporaryCopies running(base());
    // Comes before the hand-made folders so that the store creates the base with the mode it
    // accepts.
    const QString runningCopy = copy(running);
    const QString killed = leftByAKilledRun();
    const QString cutShort = leftByAKilledRun(QStringLiteral(".new-"));
    const QString notes = elsewhere(QStringLiteral("notes.txt"));
    writeFile(notes, "mine");
    ASSERT_TRUE(QFile::link(notes, killed + QStringLiteral("/link")));
    writeFile(base() + QStringLiteral("/not-a-run/keep.txt"), "x");

    TemporaryCopies starting(base());
    // Two are counted: the killed run and the one cut short under its ".new-" name. The running
    // store's folder and the one with a foreign name are not.
    EXPECT_EQ(starting.removeLeftOvers(), 2);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(cutShort));
    EXPECT_EQ(readFile(runningCopy), "pixels") << "another instance still hands that one out";
    EXPECT_EQ(readFile(notes), "mine");
    EXPECT_TRUE(QFileInfo::exists(base() + QStringLiteral("/not-a-run/keep.txt")));

    // Its own copies are never its left-overs.
    const QString own = copy(starting);
    // Zero, because the dead runs went in the first pass and both remaining runs belong to live
    // stores.
    EXPECT_EQ(starting.removeLeftOvers(), 0);
    EXPECT_TRUE(QFileInfo::exists(own));
}

TEST_F(TemporaryCopiesTest, ABaseOthersCanReadOrThatIsALinkIsNotUsed)
{
    ASSERT_TRUE(QDir().mkpath(base()));
    // The mode is set outright because what mkpath() gives depends on the umask, and a strict one
    // would make the base private.
    ASSERT_EQ(::chmod(QFile::encodeName(base()).constData(), 0755), 0);
    TemporaryCopies open(base());
    EXPECT_EQ(open.newFolder(), std::nullopt);
    EXPECT_EQ(everything(), QStringList());

    const QString linked = elsewhere(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(elsewhere(QStringLiteral("private"))));
    // With 0700 on the target, its mode is no ground for refusal, so the link alone must be the
    // cause.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere(QStringLiteral("private"))).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(elsewhere(QStringLiteral("private")), linked));
    TemporaryCopies throughALink(linked);
    EXPECT_EQ(throughALink.newFolder(), std::nullopt);
    EXPECT_TRUE(QDir(elsewhere(QStringLiteral("private"))).isEmpty());
}

TEST_F(TemporaryCopiesTest, ARunsFolderACleanerRemovedIsMadeAgain)
{
    TemporaryCopies copies(base());
    copy(copies);
    const QString first = copies.runFolder();
    // Pulls the folder away behind the store's back while it still counts as the current run's.
    ASSERT_TRUE(QDir(first).removeRecursively());

    const QString again = copy(copies);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(copies.runFolder(), first);
    EXPECT_EQ(readFile(again), "pixels");
    copies.close();
    EXPECT_EQ(everything(), QStringList());
}
