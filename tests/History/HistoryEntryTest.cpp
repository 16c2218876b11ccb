/*
 * Checks the JSON form of a history entry and of the index that lists them, both ways: what is
 * written, what is read back, and what is refused. Dates are stored as seconds since the start of
 * 2001 in UTC, with fractions. An entry with a missing or mistyped key is refused as a whole, but
 * in an index it costs just that record.
 */
#include "History/HistoryEntry.h"
#include "History/HistoryIndex.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that doesn't parse gives an empty object, so a case must be valid JSON to test the key it
// is about.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

const char* kId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(HistoryEntry, WritesTheIndexForm)
{
    HistoryEntry entry;
    // Parsed from lower case while the output is compared with the upper-case text, so toJson must
    // itself write upper case.
    entry.id = QUuid::fromString(QString::fromLatin1(kId).toLower());
    entry.date = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0, 500), Qt::UTC);
    entry.mode = QStringLiteral("window");
    entry.pixelScale = 2;

    const QJsonObject plain = entry.toJson();
    EXPECT_EQ(plain.value("id").toString(), QString::fromLatin1(kId));
    // One minute and 500 ms after midnight on 1 January 2001: 60 + 0.5 = 60.5.
    EXPECT_DOUBLE_EQ(plain.value("date").toDouble(), 60.5);
    EXPECT_EQ(plain.value("mode").toString(), "window");
    EXPECT_DOUBLE_EQ(plain.value("pixelScale").toDouble(), 2.0);
    EXPECT_FALSE(plain.contains("savedPath"));
    EXPECT_FALSE(plain.contains("lastUsedAt"));

    entry.savedPath = QStringLiteral("/home/u/Pictures/a b.png");
    entry.lastUsedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC);
    const QJsonObject full = entry.toJson();
    EXPECT_EQ(full.value("savedPath").toString(), *entry.savedPath);
    // 8526 days of 86400 s make 736646400; 07:08:09.123 adds 25689.123. The milliseconds must
    // survive for the round trip below to compare equal.
    EXPECT_DOUBLE_EQ(full.value("lastUsedAt").toDouble(), 736672089.123);
    EXPECT_EQ(HistoryEntry::fromJson(full), entry);
    EXPECT_EQ(HistoryEntry::fromJson(plain)->savedPath, std::nullopt);
}

TEST(HistoryEntry, NullOptionalsAndUnknownKeysRead)
{
    // Null counts as absent for the two optional keys, an unknown mode is kept as text, and extra
    // keys are ignored. The date -1 is one second before 2001.
    const auto entry = HistoryEntry::fromJson(object(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":-1,
        "mode":"someday","pixelScale":1.5,"savedPath":null,"lastUsedAt":null,"extra":[1]})"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->mode, "someday");
    EXPECT_EQ(entry->date, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_FALSE(entry->savedPath);
    EXPECT_FALSE(entry->lastUsedAt);
}

TEST(HistoryEntry, RejectsMissingAndMistypedKeys)
{
    // Each case has one thing wrong. 1e300 is a valid number but far outside what a date can hold,
    // and the optional keys may be absent or null but not of another type.
    const char* cases[] = {
        R"({"date":1,"mode":"area","pixelScale":1})",
        R"({"id":7,"date":1,"mode":"area","pixelScale":1})",
        R"({"id":"not-a-uuid","date":1,"mode":"area","pixelScale":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":"1","mode":"area","pixelScale":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1e300,"mode":"area","pixelScale":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"pixelScale":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"mode":"area","pixelScale":"2"})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"mode":"area","pixelScale":1,"savedPath":3})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"mode":"area","pixelScale":1,"lastUsedAt":"x"})",
    };
    for (const char* json : cases)
        EXPECT_FALSE(HistoryEntry::fromJson(object(json))) << json;
}

TEST(HistoryIndex, KeepsTheGoodRecordsOfADamagedIndex)
{
    // The second record has a text date and the third is no object: two damaged, two kept in their
    // order. Such records don't make the index malformed.
    const auto decoded = HistoryIndex::decode(R"([
        {"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":2,"mode":"area","pixelScale":1},
        {"id":"0F8FAD5B-D9CB-469F-A165-70867728950F","date":"2","mode":"area","pixelScale":1},
        "junk",
        {"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","date":1,"mode":"timed","pixelScale":2}])");
    EXPECT_FALSE(decoded.malformed);
    EXPECT_EQ(decoded.damagedRecords, 2);
    ASSERT_EQ(decoded.entries.size(), 2);
    EXPECT_EQ(decoded.entries[0].mode, "area");
    EXPECT_EQ(decoded.entries[1].mode, "timed");

    // Malformed is for input that isn't a complete JSON array at all.
    for (const char* bad : {"", "{", R"({"id":"x"})", "[1,"})
        EXPECT_TRUE(HistoryIndex::decode(bad).malformed) << bad;
}

TEST(HistoryIndex, EncodesCompactlyAndReadsBack)
{
    // One entry without the optional fields and one with both, with odd milliseconds to catch
    // rounding. No value contains a space, so a space in the output could only come from
    // formatting.
    HistoryEntry a{QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC), "area", 2, {}, {}};
    HistoryEntry b{QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC), "ocrRegion", 1,
                   QStringLiteral("/tmp/x.png"), QDateTime::fromMSecsSinceEpoch(1800000000999, Qt::UTC)};
    const QByteArray data = HistoryIndex::encode({a, b});
    EXPECT_FALSE(data.contains(' '));
    EXPECT_FALSE(data.contains('\n'));
    const auto decoded = HistoryIndex::decode(data);
    EXPECT_FALSE(decoded.isDamaged());
    EXPECT_EQ(decoded.entries, (QList<HistoryEntry>{a, b}));
    EXPECT_EQ(HistoryIndex::encode({}), "[]");
}

} // namespace
