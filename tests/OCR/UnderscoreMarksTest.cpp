/*
 * Checks that UnderscoreMarks puts underscores back where the picture shows bars under the
 * baseline, and leaves lines alone that were read right. The helper measures the ink and looks for
 * a monospace grid, then hands both to the correction. Later tests look at the bars themselves and
 * at underscores whose boxes were placed badly. Both the text and its blanks are compared, so a
 * stray blank fails a case as surely as a missing underscore.
 */
#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/MonospaceSpacing.h"
#include "OCR/Corrections/UnderscoreMarks.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

// Gathers ink and grid from the line as read, before apply may insert or remove symbols. Without a
// grid the correction gets no pitch and has to manage without a cell width, as it must for
// proportional text.
void underscores(ReadLine& line, const QImage& grey)
{
    const LineInk ink = LineCorrections::inkAround(line, grey);
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    UnderscoreMarks::apply(line, ink, grid ? std::optional<double>(grid->pitch) : std::nullopt);
}

} // namespace

TEST(UnderscoreMarks, BarsUnderTheBaselineBecomeUnderscoresInTheirWord)
{
    // Each row gives the typeface, size, dark flag, text drawn, text as read and text expected.
    // The misreadings differ in length from what was drawn, so the correction may replace a
    // symbol, insert one or close up a blank.
    expectCorrections({
        // Read as a blank, parted off by one, or left out.
        {dejaVuMono, 12, false, "report_2026-11.pdf", "report 2026-11.pdf", "report_2026-11.pdf"},
        {dejaVuMono, 12, true, "report_2026-11.pdf", "report _2026-11.pdf", "report_2026-11.pdf"},
        {dejaVuMono, 12, false, "report_2026-11.pdf", "report2026-11.pdf", "report_2026-11.pdf"},
        // One bar, two underscores, in monospace and in proportional text.
        {dejaVuMono, 12, false, "self.__init__ done", "self. init done", "self.__init__ done"},
        {dejaVuSans, 14, false, "self.__init__ done", "self. init _ done", "self.__init__ done"},
        // Read as a dash.
        {liberationMono, 10, false, "tax_returns/2024_final", "tax-returns/2024-final", "tax_returns/2024_final"},
        {dejaVuSans, 14, true, "tax_returns/2024_final", "tax returns/2024 final", "tax_returns/2024_final"},
        {liberationSans, 12, false, "max_retry_count = 2", "max retry count = 2", "max_retry_count = 2"},
        {dejaVuMono, 11, false, "_private and trailing_", "private and trailing", "_private and trailing_"},
    }, underscores);
}

TEST(UnderscoreMarks, TextReadRightStaysAsItIs)
{
    // Drawn, read and expected text are the same in each row, so whatever the correction changes
    // here is a false find.
    expectCorrections({
        {dejaVuMono, 12, false, "report_2026-11.pdf", "report_2026-11.pdf", "report_2026-11.pdf"},
        {dejaVuSans, 14, false, "MORVEX_TEST_MODE=1", "MORVEX_TEST_MODE=1", "MORVEX_TEST_MODE=1"},
        // Hyphens, dashes and equals signs sit higher; descenders and flat feet are not bars.
        {dejaVuMono, 12, false, "a - b -- c = d", "a - b -- c = d", "a - b -- c = d"},
        {dejaVuSans, 14, false, "jquery gyp yoga gj", "jquery gyp yoga gj", "jquery gyp yoga gj"},
        {liberationMono, 12, false, "jquery gyp yoga gj", "jquery gyp yoga gj", "jquery gyp yoga gj"},
        {dejaVuSans, 14, false, "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL"},
        {liberationMono, 10, false, "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL", "LIZ EZ 2L ZZ LL"},
        {dejaVuSans, 12, true, "plain words here", "plain words here", "plain words here"},
        // A blank before an underscore in a typeface with narrow blanks stays.
        {liberationSans, 12, false, "<QImage> __init__ self", "<QImage> __init__ self", "<QImage> __init__ self"},
        {liberationSans, 18, true, "a _b c_ d", "a _b c_ d", "a _b c_ d"},
    }, underscores);
}

TEST(UnderscoreMarks, OneBarCountsItsUnderscoresByTheCell)
{
    const RenderedLine rendered(QStringLiteral("a_b__c___d"), QString::fromLatin1(dejaVuMono), 14);
    ASSERT_TRUE(rendered.isValid());
    ReadLine line = rendered.read(QStringLiteral("a_b__c___d"));
    const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    // The pitch is dereferenced below, so a line without a grid has to end the test here.
    ASSERT_TRUE(grid.has_value());
    // Adjoining underscores run together into one bar. The ten characters therefore give three
    // bars, and only their widths measured in cells can tell one underscore from two or three.
    const std::vector<UnderscoreMarks::Bar> bars = UnderscoreMarks::bars(line, ink, grid->pitch);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].count, 1);
    EXPECT_EQ(bars[1].count, 2);
    EXPECT_EQ(bars[2].count, 3);
}

TEST(UnderscoreMarks, AnUnderscoreReadOffItsBarIsOneOfTheBars)
{
    // The recogniser places its symbols roughly: an underscore read with its box reaching only
    // partly into the bar, its middle beside it, is still the bar's, not one more.
    for (const char* font : {TestFonts::liberationSans, TestFonts::dejaVuSans}) {
        const QString shown = QStringLiteral("<QImage> __init__ self");
        const RenderedLine rendered(shown, QString::fromLatin1(font), 12);
        ASSERT_TRUE(rendered.isValid());
        ReadLine line = rendered.read(shown);
        for (ReadLine::Word& word : line.words) {
            for (ReadLine::Symbol& symbol : word.symbols) {
                if (symbol.text == QLatin1String("_"))
                    symbol.box.translate(-symbol.box.width() * 3 / 4, 0);
            }
        }
        underscores(line, rendered.grey());
        // The text must come back exactly: an underscore not matched to its bar would be added a
        // second time.
        EXPECT_EQ(line.text(), shown) << font;
    }
}
