/*
 * Checks how candidate file names are built, and that createUnique and replace answer with a
 * result holding a path or an error text. Each disk test works in its own QTemporaryDir, which
 * removes its contents at the end. createUnique runs twice with one name, so the second call must
 * step past what already lies in the folder.
 */
#include "Utilities/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AtomicFileWriter, NumberedNames)
{
    struct Case {
        const char* name;
        int attempt;
        const char* expected;
    };
    // Attempt 1 keeps the name. Later attempts put the number before the last extension, so the
    // dots in 09.07.02 stay put, and the leading dot of .hidden starts no extension.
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

TEST(AtomicFileWriter, CreatesAMissingFolderAndNeverReplaces)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("gone/deeper"));
    const auto first = AtomicFileWriter::createUnique(folder, QStringLiteral("x.png"), "one");
    ASSERT_TRUE(first.path) << first.error.toStdString();
    EXPECT_EQ(*first.path, QDir(folder).filePath(QStringLiteral("x.png")));

    // A dangling link counts as taken, just as a file does.
    QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("x 2.png")));
    const auto second = AtomicFileWriter::createUnique(folder, QStringLiteral("x.png"), "two");
    ASSERT_TRUE(second.path);
    EXPECT_EQ(*second.path, QDir(folder).filePath(QStringLiteral("x 3.png")));

    QFile one(*first.path);
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), "one");
    // Three entries: x.png, the dangling link and x 3.png. QDir lists broken links only with
    // QDir::System.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 3);
}

TEST(AtomicFileWriter, ReplaceFailsWithADescription)
{
    QTemporaryDir root;
    const auto result = AtomicFileWriter::replace(QDir(root.path()).filePath(QStringLiteral("no/such/folder/x.png")), "data");
    EXPECT_FALSE(result.path);
    EXPECT_FALSE(result.error.isEmpty());
}
