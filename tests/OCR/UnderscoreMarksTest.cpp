#include "OCR/LineCorrections.h"
#include "OCR/MonospaceSpacing.h"
#include "OCR/UnderscoreMarks.h"

#include "QStringPrinter.h"
#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;

namespace {

const char* const kDejaVuMono = "dejavu/DejaVuSansMono.ttf";
const char* const kLiberationMono = "liberation2/LiberationMono-Regular.ttf";
const char* const kDejaVuSans = "dejavu/DejaVuSans.ttf";
const char* const kLiberationSans = "liberation2/LiberationSans-Regular.ttf";

struct Case {
    const char* font;
    int size;
    bool dark;
    const char* shown;
    const char* read;
    const char* expected;
};

QString corrected(const Case& c)
{
    const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size, c.dark);
    if (!rendered.isValid())
        return QStringLiteral("(font missing: %1)").arg(QString::fromLatin1(c.font));
    ReadLine line = rendered.read(QString::fromUtf8(c.read));
    const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    UnderscoreMarks::apply(line, ink, grid ? std::optional<double>(grid->pitch) : std::nullopt);
    return line.text();
}

} // namespace

TEST(UnderscoreMarks, BarsUnderTheBaselineBecomeUnderscoresInTheirWord)
{
    const Case cases[] = {
        // Read as a blank, parted off by one, or left out.
        {kDejaVuMono, 12, false, "report_2026-11.pdf", "report 2026-11.pdf", "report_2026-11.pdf"},
        {kDejaVuMono, 12, true, "report_2026-11.pdf", "report _2026-11.pdf", "report_2026-11.pdf"},
        {kDejaVuMono, 12, false, "report_2026-11.pdf", "report2026-11.pdf", "report_2026-11.pdf"},
        // One bar, two underscores, in monospace and in proportional text.
        {kDejaVuMono, 12, false, "self.__init__ done", "self. init done", "self.__init__ done"},
        {kDejaVuSans, 14, false, "self.__init__ done", "self. init _ done", "self.__init__ done"},
        // Read as a dash.
        {kLiberationMono, 10, false, "tax_returns/2024_final", "tax-returns/2024-final", "tax_returns/2024_final"},
        {kDejaVuSans, 14, true, "tax_returns/2024_final", "tax returns/2024 final", "tax_returns/2024_final"},
        {kLiberationSans, 12, false, "max_retry_count = 2", "max retry count = 2", "max_retry_count = 2"},
        {kDejaVuMono, 11, false, "_private and trailing_", "private and trailing", "_private and trailing_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corrected(c), QString::fromUtf8(c.expected)) << c.font << " " << c.size << " px: " << c.read;
}

TEST(UnderscoreMarks, TextReadRightStaysAsItIs)
{
    const Case cases[] = {
        {kDejaVuMono, 12, false, "report_2026-11.pdf", "report_2026-11.pdf", "report_2026-11.pdf"},
        {kDejaVuSans, 14, false, "MORVEX_TEST_MODE=1", "MORVEX_TEST_MODE=1", "MORVEX_TEST_MODE=1"},
        // Hyphens, dashes and equals signs sit higher; descenders and flat feet are not bars.
        {kDejaVuMono, 12, false, "a - b -- c = d", "a - b -- c = d", "a - b -- c = d"},
        {kDejaVuSans, 14, false, "jquery gyp yoga gj", "jquery gyp yoga gj", "jquery gyp yoga gj"},
        {kLiberationMono, 12, false, "jquery gyp yoga gj", "jquery gyp yoga gj", "jquery gyp yoga gj"},
        {kDejaVuSans, 14, false, "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL"},
        {kLiberationMono, 10, false, "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL"},
        {kDejaVuSans, 12, true, "plain words here", "plain words here", "plain words here"},
        // A blank before an underscore in a typeface with narrow blanks stays.
        {kLiberationSans, 12, false, "<QImage> __init__ self", "<QImage> __init__ self", "<QImage> __init__ self"},
        {kLiberationSans, 18, true, "a _b c_ d", "a _b c_ d", "a _b c_ d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corrected(c), QString::fromUtf8(c.expected)) << c.font << " " << c.size << " px: " << c.read;
}

TEST(UnderscoreMarks, OneBarCountsItsUnderscoresByTheCell)
{
    const RenderedLine rendered(QStringLiteral("a_b__c___d"), QString::fromLatin1(kDejaVuMono), 14);
    ASSERT_TRUE(rendered.isValid());
    ReadLine line = rendered.read(QStringLiteral("a_b__c___d"));
    const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    ASSERT_TRUE(grid.has_value());
    const std::vector<UnderscoreMarks::Bar> bars = UnderscoreMarks::bars(line, ink, grid->pitch);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].count, 1);
    EXPECT_EQ(bars[1].count, 2);
    EXPECT_EQ(bars[2].count, 3);
}
