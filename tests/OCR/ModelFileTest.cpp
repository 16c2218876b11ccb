/*
 * Builds small model files in memory and checks that named parts can be left out, both from bytes
 * and from a file on disk. The expected result is built by the same helper with those parts
 * absent, so the whole output is compared, offset table included. Damaged tables and unreadable
 * paths must give no value.
 */
#include "OCR/ModelFile.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fstream>

using namespace OCR;

namespace {

// A model file of `parts` entries; present[i] holds part i's bytes, or nothing for an absent one.
std::vector<char> modelFile(const std::vector<std::optional<std::string>>& parts)
{
    // A 4-byte count and an 8-byte offset per part come first: with three parts the table takes 28
    // bytes, so "a", "b" and "c" start at 28, 29 and 30.
    std::vector<char> file(4 + 8 * parts.size());
    qToLittleEndian<quint32>(quint32(parts.size()), file.data());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // An empty part still gets an offset, the same as the part after it, and so stays distinct
        // from an absent one, which has -1.
        const qint64 offset = parts[i] ? qint64(file.size()) : -1;
        qToLittleEndian<qint64>(offset, file.data() + 4 + 8 * i);
        if (parts[i])
            file.insert(file.end(), parts[i]->begin(), parts[i]->end());
    }
    return file;
}

} // namespace

TEST(ModelFile, LeavesOutTheNamedPartsAndKeepsTheRest)
{
    struct Case {
        std::vector<std::optional<std::string>> parts;
        std::vector<int> leftOut;
        std::vector<std::optional<std::string>> expected;
    };
    const std::vector<Case> cases = {
        {{"config", std::nullopt, "model", "words", "numbers"}, {3}, {"config", std::nullopt, "model", std::nullopt, "numbers"}},
        // The last part, an absent part, a part that is empty, and nothing to leave out.
        {{"a", "b", "c"}, {2}, {"a", "b", std::nullopt}},
        {{"a", std::nullopt, "c"}, {1}, {"a", std::nullopt, "c"}},
        {{"a", "", "c"}, {0}, {std::nullopt, "", "c"}},
        {{"a", "b"}, {}, {"a", "b"}},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        const std::vector<char> file = modelFile(c.parts);
        const std::optional<std::vector<char>> fromBytes = ModelFile::withoutParts(file, c.leftOut);
        ASSERT_TRUE(fromBytes.has_value());
        // Later parts have to move up: in the first case "numbers" starts at 60, and at 55 once
        // the five bytes of "words" are gone.
        EXPECT_EQ(*fromBytes, modelFile(c.expected));

        const std::string path = folder.filePath(QStringLiteral("x.traineddata")).toStdString();
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before they are read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));
        EXPECT_EQ(ModelFile::readWithout(path, c.leftOut), fromBytes);
    }
}

TEST(ModelFile, AFileThatIsNoTableOfPartsIsRefused)
{
    std::vector<char> outOfOrder = modelFile({"aa", "bb"});
    qToLittleEndian<qint64>(qint64(outOfOrder.size()) + 5, outOfOrder.data() + 4);  // past the end
    std::vector<char> tooMany(16, 0);
    // 5000 offsets would need 40004 bytes, and this file has 16.
    qToLittleEndian<quint32>(5000, tooMany.data());
    std::vector<char> cutShort = modelFile({"a", "b", "c"});
    cutShort.resize(10);  // the table itself is cut
    for (const std::vector<char>& file : {outOfOrder, tooMany, cutShort, std::vector<char>{}, std::vector<char>(3, 1)})
        EXPECT_FALSE(ModelFile::withoutParts(file, {1}).has_value()) << file.size() << " bytes";

    EXPECT_FALSE(ModelFile::readWithout("/nonexistent/eng.traineddata", {1}).has_value());
    EXPECT_FALSE(ModelFile::readWithout("/tmp", {1}).has_value());  // not a regular file
}
