/*
 * Feeds file name templates and dates through the formatter and compares the whole resulting name.
 * Each table row is one run of the parameterised test, and PrintTo turns a failing row into its
 * template and date. The rows cover token expansion, the hyphens put in for characters a name
 * cannot hold, and the fallback name. NUL has a test of its own, because the table's strings end
 * at their first NUL.
 */
#include "Utilities/FileNameFormatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Month, day, hour, minute and second are all single digits, so each token also shows its zero
// fill. No zone is given, which makes it local time.
const QDateTime march5(QDate(2024, 3, 5), QTime(9, 7, 2));

struct NameCase {
    const char16_t* templ;
    QDateTime date;
    const char16_t* name;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.templ).toStdString() << "\" at " << c.date.toString(Qt::ISODate).toStdString();
}

class FileNameFormatterTable : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameFormatterTable, ExpandsTokensAndCleansTheRest)
{
    const NameCase& c = GetParam();
    const QString name = FileNameFormatter::format(QString::fromUtf16(c.templ), c.date);
    EXPECT_EQ(name, QString::fromUtf16(c.name));
    // A separator left in the name would send the save into another folder.
    EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\')) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, FileNameFormatterTable, testing::Values(
    NameCase{u"Screenshot %Y-%m-%d at %H.%M.%S", march5, u"Screenshot 2024-03-05 at 09.07.02"},
    NameCase{u"%H%H", march5, u"0909"},
    NameCase{u"IMG_%Y%m%d", march5, u"IMG_20240305"},
    NameCase{u"%S%M%H%d%m%Y", march5, u"02070905032024"},
    NameCase{u"%y", march5, u"-y"},
    NameCase{u"%%Y", march5, u"-2024"},
    NameCase{u"100%", march5, u"100-"},
    NameCase{u"Shots/%H:%M", march5, u"Shots-09-07"},
    NameCase{u"a/../b", march5, u"a-..-b"},
    NameCase{u"*?|\"<>", march5, u"------"},
    NameCase{u":::", march5, u"---"},
    NameCase{u" .hidden %Y ", march5, u" .hidden 2024 "},
    NameCase{u"...", march5, u"..."},
    NameCase{u"截图 Ünïcødé %d", march5, u"截图 Ünïcødé 05"},
    // Nothing usable as a file name falls back rather than naming a folder.
    NameCase{u"", march5, u"Morvex"},
    NameCase{u".", march5, u"Morvex"},
    NameCase{u"..", march5, u"Morvex"},
    NameCase{u"///", march5, u"---"},
    NameCase{u"/\\/", march5, u"---"},
    // Years in full, zero-filled to four digits; hours always 00 to 23.
    NameCase{u"%Y", QDateTime(QDate(12345, 1, 2), QTime(0, 0)), u"12345"},
    NameCase{u"%Y", QDateTime(QDate(987, 1, 2), QTime(0, 0)), u"0987"},
    NameCase{u"%H.%M.%S", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), u"23.59.59"},
    NameCase{u"%H.%M.%S", QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), u"00.00.00"},
    // The local zone (UTC+5:30 in this test) decides, whatever zone the date carries.
    NameCase{u"%Y-%m-%d %H.%M", QDateTime(QDate(2024, 3, 4), QTime(20, 0), Qt::UTC), u"2024-03-05 01.30"},
    // A date without parts gives zeros.
    NameCase{u"%Y-%m-%d %H.%M.%S", QDateTime(), u"0000-00-00 00.00.00"}));

TEST(FileNameFormatter, NulNeverReachesTheName)
{
    // Joined from pieces because QString::fromUtf16 would stop at a NUL inside a literal.
    const QString templ = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    EXPECT_EQ(FileNameFormatter::format(templ, march5), QStringLiteral("a-b"));
}

} // namespace
