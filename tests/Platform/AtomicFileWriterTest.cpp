/*
 * Checks on real folders that a write either puts the whole new file in place or leaves everything
 * as it was. The bytes go to a hidden side file in the target's folder, which is moved into place
 * as the last step, so many tests also look for side files left behind. createUnique picks a free
 * name and makes missing folders, while replace takes the exact path it is given. Failures come
 * from a step hook, which is state shared by all writes, or from a small disk filled to the end. A
 * result holds a path on success and an error text on failure.
 */
#include "Platform/AtomicFileWriter.h"
#include "common/ScratchMount.h"
#include "common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(AtomicFileWriter, NumberedNames)
{
    struct Case {
        const char* name;
        int attempt;
        const char* expected;
    };
    // The first attempt keeps the name; later ones put the number before the extension. Only the
    // last dot starts an extension, and a dot at the very beginning does not.
    const Case cases[] = {
        {"a.png", 1, "a.png"},
        {"a.png", 2, "a 2.png"},
        {"Screenshot 2024-03-05 at 09.07.02.png", 3, "Screenshot 2024-03-05 at 09.07.02 3.png"},
        {"noextension", 2, "noextension 2"},
        {".hidden", 2, ".hidden 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtomicFileWriter::numberedName(QString::fromLatin1(c.name), c.attempt), QString::fromLatin1(c.expected));
}

TEST(AtomicFileWriter, NumberedNamesAreCutAtWholeCharactersToTheLimitKeepingTheNumberAndTheExtension)
{
    const QString e = QStringLiteral("e\u0301");    // e and a combining acute: one character, three bytes
    const QString face = QString::fromUcs4(U"\U0001F600"); // four bytes, two UTF-16 units
    const struct {
        const char* name;
        QString fileName;
        int attempt;
        // Counted in bytes of the encoded name, with the number and the extension included.
        qsizetype limit;
        QString expected;
    } cases[] = {
        {"fits", QStringLiteral("abcdef.png"), 2, 12, QStringLiteral("abcdef 2.png")},
        {"one byte over", QStringLiteral("abcdefg.png"), 2, 12, QStringLiteral("abcdef 2.png")},
        {"the first name too", QStringLiteral("abcdefghijkl.png"), 1, 12, QStringLiteral("abcdefgh.png")},
        {"no extension", QStringLiteral("abcdefghijkl"), 3, 8, QStringLiteral("abcdef 3")},
        {"a character is never split", e.repeated(4) + QStringLiteral(".png"), 1, 12, e.repeated(2) + QStringLiteral(".png")},
        {"nor a pair of UTF-16 units", face.repeated(3) + QStringLiteral(".png"), 2, 16, face.repeated(2) + QStringLiteral(" 2.png")},
        {"no room for any of the stem: left as it is", QStringLiteral("ab.extension"), 1, 8, QStringLiteral("ab.extension")},
    };
    // "abcdefg 2.png" would take 13 bytes, so with a limit of 12 the stem loses one letter. With
    // the three-byte character, .png leaves 8 bytes: two fit in 6, and a third would need 9. Where
    // the extension alone is over the limit the name comes back uncut, still too long.
    for (const auto& c : cases) {
        const QString name = AtomicFileWriter::numberedName(c.fileName, c.attempt, c.limit);
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST(AtomicFileWriter, CreatesAMissingFolderAndNeverReplaces)
{
    QTemporaryDir root;
    // Two levels are missing, so making just the last folder would not be enough.
    const QString folder = QDir(root.path()).filePath(QStringLiteral("gone/deeper"));
    const auto first = AtomicFileWriter::createUnique(folder, QStringLiteral("x.png"), "one");
    ASSERT_TRUE(first.path) << first.error.toStdString();
    EXPECT_EQ(*first.path, QDir(folder).filePath(QStringLiteral("x.png")));

    // A dangling link counts as taken, just as a file does.
    QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("x 2.png")));
    // x.png is a file and "x 2.png" a link to nothing, so the third name is the first free one.
    // QFile::exists follows links and would report the second as free.
    const auto second = AtomicFileWriter::createUnique(folder, QStringLiteral("x.png"), "two");
    ASSERT_TRUE(second.path);
    EXPECT_EQ(*second.path, QDir(folder).filePath(QStringLiteral("x 3.png")));

    QFile one(*first.path);
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), "one");
    // The two files and the link; QDir::System is what makes a broken link appear in the list. A
    // fourth entry would be a side file left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);
}

TEST(AtomicFileWriter, ReplaceFailsWithADescription)
{
    QTemporaryDir root;
    // Unlike createUnique, replace does not make the folder.
    const auto result = AtomicFileWriter::replace(QDir(root.path()).filePath(QStringLiteral("no/such/folder/x.png")), "data");
    EXPECT_FALSE(result.path);
    EXPECT_FALSE(result.error.isEmpty());
}

namespace {

using AtomicFileWriter::Step;

QStringList sideFiles(const QString& folder)
{
    // The names start with a dot, so without QDir::Hidden the list would be empty even with side
    // files there.
    return QDir(folder).entryList({QStringLiteral(".morvex-*")}, QDir::Files | QDir::Hidden);
}

// Makes one step of every write fail until the end of the scope.
struct FailingStep {
    FailingStep(Step failing, int error)
    {
        // The hook is asked at each step: an errno value makes that step fail with it, 0 lets it
        // go on. Both values are captured by copy, so the hook does not refer to this object.
        AtomicFileWriter::setStepHookForTesting([failing, error](Step step) { return step == failing ? error : 0; });
    }
    // An empty hook lets writes through again; left in place, it would make the writes of later
    // tests fail too.
    ~FailingStep() { AtomicFileWriter::setStepHookForTesting({}); }
};

void setModified(const QString& path, const QDateTime& when)
{
    // setFileTime needs an open file, and ReadWrite opens it without emptying it, as WriteOnly
    // would.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST(AtomicFileWriter, AFailedStepNeverReplacesTheFileAndSaysWhy)
{
    const struct {
        const char* name;
        Step step;
        int error;
    } cases[] = {
        {"side file refused", Step::create, EROFS},
        {"disk full in the middle of the bytes", Step::write, ENOSPC},
        {"sync fails", Step::sync, EIO},
        {"close fails", Step::close, EIO},
        {"move into place fails", Step::place, EACCES},
    };
    const QByteArray payload(256 * 1024, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString kept = folder.filePath(QStringLiteral("index.json"));
        // Written before the hook is set, or this write would fail as well.
        ASSERT_TRUE(AtomicFileWriter::replace(kept, "previous").path);
        // Lives for one round of the loop, so each case starts with writes that work.
        const FailingStep failing(c.step, c.error);

        const auto replaced = AtomicFileWriter::replace(kept, payload);
        EXPECT_FALSE(replaced.path);
        // The reason has to be that of the failed step, not of anything done afterwards to clean
        // up.
        EXPECT_EQ(replaced.error, QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_EQ(TestSupport::readFile(kept), "previous");

        const auto created = AtomicFileWriter::createUnique(folder.path(), QStringLiteral("shot.png"), payload);
        EXPECT_FALSE(created.path);
        EXPECT_EQ(created.error, QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("shot.png"))));
        EXPECT_EQ(sideFiles(folder.path()), QStringList()) << "nothing is left behind";
    }
}

TEST(AtomicFileWriter, AFullDiskNeverReplacesTheFile)
{
    ScratchMount disk(64 * 1024);
    // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.problem());
    const QString kept = disk.path() + QStringLiteral("/defaults.json");
    // The old file has to be there before the disk is filled, while there is still room for it.
    ASSERT_TRUE(AtomicFileWriter::replace(kept, "previous").path);
    ASSERT_TRUE(disk.fill());

    // More than three times the size of the whole disk, so it cannot fit even if filling leaves a
    // little room.
    const QByteArray payload(200 * 1024, 'n');
    const auto replaced = AtomicFileWriter::replace(kept, payload);
    EXPECT_FALSE(replaced.path);
    EXPECT_EQ(replaced.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(TestSupport::readFile(kept), "previous");
    EXPECT_FALSE(AtomicFileWriter::createUnique(disk.path(), QStringLiteral("shot.png"), payload).path);
    EXPECT_EQ(sideFiles(disk.path()), QStringList());
}

TEST(AtomicFileWriter, ReplacingKeepsTheFilesPermissionsUnlessAsked)
{
    QTemporaryDir folder;
    const QString real = folder.filePath(QStringLiteral("real.json"));
    // Qt reports the owner's and the current user's rights as separate bits. The hexadecimal mask
    // keeps user, group and others and drops the owner's, which would otherwise upset the
    // comparisons.
    const auto permissions = [&] { return QFileInfo(real).permissions() & 0x0777; };
    ASSERT_TRUE(AtomicFileWriter::replace(real, "one", 0600).path);
    EXPECT_EQ(permissions(), QFile::ReadUser | QFile::WriteUser);
    // Adds reading for the group, so that keeping the old rights can be told from setting 0600
    // again.
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    ASSERT_TRUE(AtomicFileWriter::replace(real, "two").path);
    EXPECT_EQ(TestSupport::readFile(real), "two");
    EXPECT_EQ(permissions(), QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup) << "as it was";

    ASSERT_TRUE(AtomicFileWriter::replace(real, "three", 0600).path);
    EXPECT_EQ(permissions(), QFile::ReadUser | QFile::WriteUser) << "as asked";
}

// A link where a file was expected is replaced itself: the file it points at, in the folder or
// elsewhere, is never written.
TEST(AtomicFileWriter, ReplacingALinkReplacesTheLinkAndNeverWhatItPointsAt)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString notes = elsewhere.filePath(QStringLiteral("notes.txt"));
    const QString neighbour = folder.filePath(QStringLiteral("other.png"));
    TestSupport::writeFile(notes, "my notes");
    TestSupport::writeFile(neighbour, "another capture");
    // Others may read this file, so a change of its permissions through the link would show in the
    // check at the end of each round.
    ASSERT_TRUE(QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const struct {
        const char* name;
        QString pointsAt;
    } cases[] = {
        {"a file in another folder", notes},
        {"a file in the same folder", neighbour},
        {"a link to a file elsewhere", folder.filePath(QStringLiteral("to-notes"))},
        {"nothing", elsewhere.filePath(QStringLiteral("missing.txt"))},
        {"a folder", elsewhere.path()},
    };
    // The third case points at this link, which makes a chain of two: neither the link in the
    // middle nor the file at its end may be written.
    ASSERT_TRUE(QFile::link(notes, folder.filePath(QStringLiteral("to-notes"))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = folder.filePath(QStringLiteral("shot.png"));
        // QFile::link does not replace an existing file, so the one from the round before has to
        // go. In the first round there is nothing to remove, which is why the result is not
        // checked.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.pointsAt, link));

        const auto result = AtomicFileWriter::replace(link, "new pixels");
        ASSERT_TRUE(result.path) << qPrintable(result.error);
        // The path asked for, not the one the link led to.
        EXPECT_EQ(*result.path, link);
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link was replaced";
        EXPECT_EQ(TestSupport::readFile(link), "new pixels");
        EXPECT_EQ(TestSupport::readFile(notes), "my notes");
        EXPECT_EQ(TestSupport::readFile(neighbour), "another capture");
        EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("missing.txt"))));
        // Nothing new may appear in the other folder, neither a side file nor the missing target.
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("notes.txt")});
        EXPECT_EQ(QFileInfo(notes).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ReadOther);
        EXPECT_EQ(sideFiles(folder.path()), QStringList());
    }
}

TEST(AtomicFileWriter, OnlySideFilesOfWritesLongGoneAreRemoved)
{
    QTemporaryDir folder;
    // Two minutes back, against the limit of one minute used below.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    const QString stale = QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    const QString running = QStringLiteral(".morvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    // Four files, of which one may go: a side file that is old. The others are a side file that is
    // fresh, an old name with the same beginning and end but no UUID between them, and an old file
    // of another kind.
    for (const QString& name : {stale, running, QStringLiteral(".morvex-notes.part"), QStringLiteral("shot.png")}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The running one keeps the time of its creation just now, as a write still going on would
    // have.
    for (const QString& name : {stale, QStringLiteral(".morvex-notes.part"), QStringLiteral("shot.png")})
        setModified(folder.filePath(name), old);

    // Returns how many files were removed, so 1 already rules out that a second one went.
    EXPECT_EQ(AtomicFileWriter::removeStaleSideFiles(folder.path(), std::chrono::minutes(1)), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(stale)));
    for (const QString& name : {running, QStringLiteral(".morvex-notes.part"), QStringLiteral("shot.png")})
        EXPECT_TRUE(QFile::exists(folder.filePath(name))) << qPrintable(name);
}
