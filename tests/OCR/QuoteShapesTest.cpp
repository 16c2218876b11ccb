#include "OCR/LineCorrections.h"
#include "OCR/MonospaceSpacing.h"
#include "OCR/QuoteShapes.h"

#include "QStringPrinter.h"
#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;

namespace {

const char* const kDejaVuMono = "dejavu/DejaVuSansMono.ttf";
const char* const kLiberationMono = "liberation2/LiberationMono-Regular.ttf";
const char* const kNotoMono = "noto/NotoMono-Regular.ttf";
const char* const kDejaVuSans = "dejavu/DejaVuSans.ttf";
const char* const kLiberationSans = "liberation2/LiberationSans-Regular.ttf";
const char* const kLiberationMonoItalic = "liberation2/LiberationMono-Italic.ttf";
const char* const kLiberationSansItalic = "liberation2/LiberationSans-Italic.ttf";

struct Case {
    const char* font;
    int size;
    bool dark;
    const char* shown;
    const char* read;
    const char* expected;
    bool italic = false;
};

QString corrected(const Case& c)
{
    const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size, c.dark, c.italic);
    if (!rendered.isValid())
        return QStringLiteral("(font missing: %1)").arg(QString::fromLatin1(c.font));
    ReadLine line = rendered.read(QString::fromUtf8(c.read));
    const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
    QuoteShapes::apply(line, ink, MonospaceSpacing::grid(line).has_value());
    return line.text();
}

void check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        EXPECT_EQ(corrected(c), QString::fromUtf8(c.expected))
            << c.font << " " << c.size << " px" << (c.dark ? " dark" : "") << ": " << c.shown;
    }
}

} // namespace

TEST(QuoteShapes, UprightMarksAreStraightQuotes)
{
    check({
        {kDejaVuMono, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m “Fix the ‘kim’ case”",
         "git commit -m \"Fix the 'kim' case\""},
        {kLiberationMono, 10, true, "grep -rn 'TODO' src/", "grep -rn ‘TODO’ src/", "grep -rn 'TODO' src/"},
        {kNotoMono, 14, false, "echo \"$HOME\" > out.log", "echo “$HOME” > out.log", "echo \"$HOME\" > out.log"},
        // A prime or a backtick read for an upright mark.
        {kDejaVuMono, 12, false, "find . -name '*.py' -delete", "find . -name ′*.py` -delete",
         "find . -name '*.py' -delete"},
        // In proportional text once the line shows how its typographic quotes lean.
        {kDejaVuSans, 14, false, "the 'kim' case, “quoted”", "the ‘kim’ case, “quoted”", "the 'kim' case, “quoted”"},
    });
}

TEST(QuoteShapes, LeaningMarksAreTypographicQuotesForTheirPlace)
{
    check({
        {kDejaVuMono, 12, false, "“Don’t close it,” she said.", "\"Don't close it,\" she said.",
         "“Don’t close it,” she said."},
        {kNotoMono, 11, true, "The ‘Save’ button isn’t here.", "The 'Save' button isn't here.",
         "The ‘Save’ button isn’t here."},
        {kDejaVuSans, 14, false, "“Don’t close the window,” she said.", "\"Don't close the window,\" she said.",
         "“Don’t close the window,” she said."},
        {kLiberationMono, 24, false, "it’s “done”", "it's \"done\"", "it’s “done”"},
    });
}

TEST(QuoteShapes, QuotesReadRightStayAsTheyAre)
{
    check({
        {kDejaVuMono, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m \"Fix the 'kim' case\"",
         "git commit -m \"Fix the 'kim' case\""},
        {kDejaVuMono, 12, true, "“Don’t close it,” she said.", "“Don’t close it,” she said.", "“Don’t close it,” she said."},
        {kDejaVuSans, 12, false, "The ‘Save’ button isn’t here.", "The ‘Save’ button isn’t here.",
         "The ‘Save’ button isn’t here."},
        // A closing quote read right at the start of a word keeps its kind.
        {kDejaVuSans, 14, false, "the ’90s, ‘really’", "the ’90s, ‘really’", "the ’90s, ‘really’"},
        // This typeface draws both kinds alike: nothing to tell them by, the reading stands.
        {kLiberationSans, 14, false, "it’s “done” and 'kim'", "it’s “done” and 'kim'", "it’s “done” and 'kim'"},
        {kLiberationSans, 24, false, "echo 'a' “b”", "echo 'a' “b”", "echo 'a' “b”"},
        // Italics lean every mark; a straight quote there is not taken for a typographic one.
        {kLiberationMonoItalic, 14, false, "echo 'kim' \"done\"", "echo 'kim' \"done\"", "echo 'kim' \"done\"", true},
        {kLiberationSansItalic, 18, false, "say 'kim' and \"done\"", "say 'kim' and \"done\"", "say 'kim' and \"done\"",
         true},
    });
}

TEST(QuoteShapes, LeanTellsTheKindsApartInEveryMonospacedFont)
{
    for (const char* font : {kDejaVuMono, kLiberationMono, kNotoMono}) {
        for (const int size : {10, 12, 18}) {
            const QString text = QStringLiteral("x'x’x\"x“x");
            const RenderedLine rendered(text, QString::fromLatin1(font), size);
            ASSERT_TRUE(rendered.isValid()) << font;
            ReadLine line = rendered.read(text);
            const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
            const auto leanOf = [&](int symbol) {
                return QuoteShapes::lean(ink, line.words[0].symbols[std::size_t(symbol)].box, line).value_or(-1);
            };
            EXPECT_LT(std::abs(leanOf(1)), 0.08) << font << " " << size << " px: '";
            EXPECT_GT(leanOf(3), 0.1) << font << " " << size << " px: ’";
            EXPECT_LT(std::abs(leanOf(5)), 0.08) << font << " " << size << " px: \"";
            EXPECT_GT(leanOf(7), 0.1) << font << " " << size << " px: “";
        }
    }
}
