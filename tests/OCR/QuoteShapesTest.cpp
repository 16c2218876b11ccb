/*
 * Checks how quote marks are corrected from their ink: straight or typographic, misread as another
 * sign, swallowed by a neighbour, or read twice. Lines are drawn in a known font, given a wrong or
 * right reading, and must come back as drawn. Two measures tell the kinds apart: lean, where
 * typographic marks slant, and evenness, where a font draws every quote upright and the comma's
 * head gives it away. Where neither can be relied on, as with serifs and italics, readings have to
 * stay as they are.
 */
#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/MonospaceSpacing.h"
#include "OCR/Corrections/QuoteShapes.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

// Measures the ink first, then passes on whether the line sits on a monospace grid, since the lean
// of a mark is judged differently there than in proportional text.
void quotes(ReadLine& line, const QImage& grey)
{
    const LineInk ink = LineCorrections::inkAround(line, grey);
    QuoteShapes::apply(line, ink, MonospaceSpacing::grid(line).has_value());
}

} // namespace

TEST(QuoteShapes, UprightMarksAreStraightQuotes)
{
    // The strings are the text drawn, as read, and as wanted. In the first row both pairs are
    // drawn upright but read as curly, so four marks change.
    expectCorrections({
        {dejaVuMono, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m “Fix the ‘kim’ case”",
         "git commit -m \"Fix the 'kim' case\""},
        {liberationMono, 10, true, "grep -rn 'TODO' src/", "grep -rn ‘TODO’ src/", "grep -rn 'TODO' src/"},
        {notoMono, 14, false, "echo \"$HOME\" > out.log", "echo “$HOME” > out.log", "echo \"$HOME\" > out.log"},
        // A prime or a backtick read for an upright mark.
        {dejaVuMono, 12, false, "find . -name '*.py' -delete", "find . -name ′*.py` -delete",
         "find . -name '*.py' -delete"},
        // In proportional text once the line shows how its typographic quotes lean.
        {dejaVuSans, 14, false, "the 'kim' case, “quoted”", "the ‘kim’ case, “quoted”", "the 'kim' case, “quoted”"},
    }, quotes);
}

// The reverse of the test above: marks read as straight whose ink leans. The ink tells only that a
// mark is typographic; whether it opens or closes follows from its place, so the one inside
// "Don’t" becomes a closing mark and the one before "Save" an opening one.
TEST(QuoteShapes, LeaningMarksAreTypographicQuotesForTheirPlace)
{
    expectCorrections({
        {dejaVuMono, 12, false, "“Don’t close it,” she said.", "\"Don't close it,\" she said.",
         "“Don’t close it,” she said."},
        {notoMono, 11, true, "The ‘Save’ button isn’t here.", "The 'Save' button isn't here.",
         "The ‘Save’ button isn’t here."},
        {dejaVuSans, 14, false, "“Don’t close the window,” she said.", "\"Don't close the window,\" she said.",
         "“Don’t close the window,” she said."},
        {liberationMono, 24, false, "it’s “done”", "it's \"done\"", "it’s “done”"},
    }, quotes);
}

TEST(QuoteShapes, QuotesReadRightStayAsTheyAre)
{
    // The reading equals the drawn text in these rows, so any change is a false correction. The
    // trailing true marks the italic rows.
    expectCorrections({
        {dejaVuMono, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m \"Fix the 'kim' case\"",
         "git commit -m \"Fix the 'kim' case\""},
        {dejaVuMono, 12, true, "“Don’t close it,” she said.", "“Don’t close it,” she said.", "“Don’t close it,” she said."},
        {dejaVuSans, 12, false, "The ‘Save’ button isn’t here.", "The ‘Save’ button isn’t here.",
         "The ‘Save’ button isn’t here."},
        // A T's bar reaching over towards the quote is no part of it.
        {dejaVuSans, 10, false, "grep -rn 'TODO' src/", "grep -rn 'TODO' src/", "grep -rn 'TODO' src/"},
        {liberationSans, 11, true, "grep -rn 'TODO' src/", "grep -rn 'TODO' src/", "grep -rn 'TODO' src/"},
        // A closing quote read right at the start of a word keeps its kind.
        {dejaVuSans, 14, false, "the ’90s, ‘really’", "the ’90s, ‘really’", "the ’90s, ‘really’"},
        // This typeface draws both kinds upright: the comma's head tells the typographic ones.
        {liberationSans, 14, false, "it’s “done” and 'kim'", "it’s “done” and 'kim'", "it’s “done” and 'kim'"},
        {liberationSans, 24, false, "echo 'a' “b”", "echo 'a' “b”", "echo 'a' “b”"},
        // Serifed straight quotes taper like wedges, close to those commas: their shape is not read.
        {liberationSerif, 12, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m \"Fix the 'kim' case\"",
         "git commit -m \"Fix the 'kim' case\""},
        {liberationSerif, 12, true, "The ‘Save’ button isn’t where you’d expect.",
         "The ‘Save’ button isn’t where you’d expect.", "The ‘Save’ button isn’t where you’d expect."},
        {liberationSerif, 18, true, "it’s 'kim' and \"done\"", "it’s 'kim' and \"done\"", "it’s 'kim' and \"done\""},
        // Italics lean every mark; a straight quote there is not taken for a typographic one.
        {liberationMonoItalic, 14, false, "echo 'kim' \"done\"", "echo 'kim' \"done\"", "echo 'kim' \"done\"", true},
        {liberationSansItalic, 18, false, "say 'kim' and \"done\"", "say 'kim' and \"done\"", "say 'kim' and \"done\"",
         true},
    }, quotes);
}

TEST(QuoteShapes, LeanTellsTheKindsApartInEveryMonospacedFont)
{
    // Covers the measure itself, without the correction, so that a failure here points to the
    // measurement rather than to the rules built on it.
    for (const char* font : {dejaVuMono, liberationMono, notoMono}) {
        for (const int size : {10, 12, 18}) {
            // One word without blanks, with the marks at symbols 1, 3, 5 and 7; the x's keep them
            // apart and give the line its letter height.
            const QString text = QStringLiteral("x'x’x\"x“x");
            const RenderedLine rendered(text, QString::fromLatin1(font), size);
            ASSERT_TRUE(rendered.isValid()) << font;
            ReadLine line = rendered.read(text);
            const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
            const auto leanOf = [&](int symbol) {
                // A mark that could not be measured counts as -1, which fails the upright checks
                // as well as the leaning ones.
                return QuoteShapes::lean(ink, line.words[0].symbols[std::size_t(symbol)].box, line).value_or(-1);
            };
            EXPECT_LT(std::abs(leanOf(1)), 0.08) << font << " " << size << " px: '";
            // Upright marks stay below 0.08 and leaning ones above 0.1, so a threshold between
            // them separates the kinds. Both ’ and “ lean to the positive side.
            EXPECT_GT(leanOf(3), 0.1) << font << " " << size << " px: ’";
            EXPECT_LT(std::abs(leanOf(5)), 0.08) << font << " " << size << " px: \"";
            EXPECT_GT(leanOf(7), 0.1) << font << " " << size << " px: “";
        }
    }
}

// Lean says nothing in this font, so these corrections rest on evenness. Some readings are right
// in part, such as ‘Save', where the opening mark stays and the closing one changes. The last rows
// go the other way: even strokes read as curly become straight again.
TEST(QuoteShapes, UprightCommasAreTypographicQuotes)
{
    // Liberation Sans draws every quote upright; its typographic ones are commas.
    expectCorrections({
        {liberationSans, 10, false, "The ‘Save’ button isn’t where you’d expect.",
         "The ‘Save' button isn't where you'd expect.", "The ‘Save’ button isn’t where you’d expect."},
        {liberationSans, 12, true, "The ‘Save’ button isn’t where you’d expect.",
         "The 'Save' button isn't where you'd expect.", "The ‘Save’ button isn’t where you’d expect."},
        {liberationSans, 11, false, "“Don’t close the window,” she said.", "\"Don't close the window,\" she said.",
         "“Don’t close the window,” she said."},
        {liberationSans, 24, true, "“Don’t close the window,” she said.", "“Don't close the window,\" she said.",
         "“Don’t close the window,” she said."},
        // Straight quotes beside them are even strokes, read either way.
        {liberationSans, 11, false, "git commit -m \"Fix the 'kim' case\"", "git commit -m ”Fix the 'kim’ case”",
         "git commit -m \"Fix the 'kim' case\""},
        {liberationSans, 14, true, "it’s 'kim' and \"done\"", "it's ‘kim’ and “done”", "it’s 'kim' and \"done\""},
        {liberationSans, 18, false, "echo \"Build done\" > out.log", "echo ”Build done” > out.log",
         "echo \"Build done\" > out.log"},
    }, quotes);
}

TEST(QuoteShapes, EvennessTellsStraightQuotesFromCommas)
{
    // Where the quotes all stand upright, at every size and on either theme.
    for (const bool dark : {false, true}) {
        for (const int size : {10, 11, 12, 14, 18, 24}) {
            // Straight marks are at word 0, symbol 2 and word 2, symbol 0; typographic ones at
            // word 1, symbol 1, word 2, symbol 2 and word 3, symbol 3. Changing the text means
            // changing these indices.
            const QString text = QStringLiteral("it's x’x \"a” isn’t");
            const RenderedLine rendered(text, QString::fromLatin1(liberationSans), size, dark);
            ASSERT_TRUE(rendered.isValid());
            ReadLine line = rendered.read(text);
            const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
            const auto evennessOf = [&](int word, int symbol) {
                const QRect& box = line.words[std::size_t(word)].symbols[std::size_t(symbol)].box;
                return QuoteShapes::evenness(ink, box, line).value_or(-1);
            };
            const std::string at = std::to_string(size) + (dark ? " px dark: " : " px: ");
            // An even stroke scores above 0.79 and a comma with its head below 0.77. The gap is
            // narrow, so a change in how ink is measured can upset the threshold between them.
            EXPECT_GT(evennessOf(0, 2), 0.79) << at << "'";
            EXPECT_GT(evennessOf(2, 0), 0.79) << at << "\"";
            EXPECT_LT(evennessOf(1, 1), 0.77) << at << "’";
            EXPECT_LT(evennessOf(2, 2), 0.77) << at << "”";
            // The mark here stands close to the t, whose ink must not be counted in with it.
            EXPECT_LT(evennessOf(3, 3), 0.77) << at << "’ before t";
        }
    }
}

TEST(QuoteShapes, AQuoteTakenForAnAsteriskOrTradeMarkIsAQuote)
{
    // In the first row the opening quote was read as ™ and the real asterisk after it is right, so
    // one of two neighbouring signs changes. The "**" further down is drawn as two asterisks and
    // must survive.
    expectCorrections({
        {liberationSans, 12, false, "find . -name '*.py' -delete", "find . -name ™*.py' -delete",
         "find . -name '*.py' -delete"},
        {dejaVuSans, 10, true, "find . -name '*.py' -delete", "find . -name **.py' -delete", "find . -name '*.py' -delete"},
        {liberationSans, 14, true, "echo \"Build\" > out.log", "echo \"Build™ > out.log", "echo \"Build\" > out.log"},
        // Asterisks and quotes read right stay so.
        {liberationSans, 14, false, "ls **/*.txt 'a*' x * y", "ls **/*.txt 'a*' x * y", "ls **/*.txt 'a*' x * y"},
        {dejaVuSans, 11, true, "find . -name '*.py' -delete", "find . -name '*.py' -delete", "find . -name '*.py' -delete"},
    }, quotes);
}

TEST(QuoteShapes, AQuoteReadAsPartOfTheAsteriskBesideItIsItsOwn)
{
    for (const char* font : {liberationSans, dejaVuSans}) {
        for (const int size : {12, 14, 18, 24}) {
            const QString shown = QStringLiteral("find . -name '*.py' -delete");
            const RenderedLine rendered(shown, QString::fromLatin1(font), size);
            // The indices used below need a line that was really drawn.
            ASSERT_TRUE(rendered.isValid());
            // One box over the quote and the asterisk, read as the asterisk alone.
            const ReadLine right = rendered.read(shown);
            // The opening quote is missing from this reading, so word 3 starts with the asterisk.
            ReadLine line = rendered.read(QStringLiteral("find . -name *.py' -delete"));
            ReadLine::Symbol& star = line.words[3].symbols[0];
            // Widens the asterisk's box to take in the quote's ink, with the quote's own box
            // borrowed from the right reading. The correction has to split it and add a symbol,
            // not just replace one.
            star.box = star.box.united(right.words[3].symbols[0].box);
            quotes(line, rendered.grey());
            EXPECT_EQ(line.text(), shown) << font << " " << size << " px";
        }
    }
}

TEST(QuoteShapes, OneMarkReadTwiceIsOneQuote)
{
    // A repeated quote is dropped when it has no ink of its own, and the one left takes the kind
    // that was drawn: "Don'’t" becomes "Don’t". In the empty strings below, both marks have ink,
    // so both stay.
    expectCorrections({
        // The second quote of each reading has no ink of its own (no box).
        {dejaVuSans, 14, false, "The ‘Save’ button isn’t where you’d expect.", "The ‘Save’ button isn’t where you’’d expect.",
         "The ‘Save’ button isn’t where you’d expect."},
        {dejaVuSans, 11, true, "“Don’t close it,” she said.", "“Don'’t close it,” she said.", "“Don’t close it,” she said."},
        {dejaVuMono, 12, false, "echo 'kim'", "echo ''kim'", "echo 'kim'"},
        // Two marks of their own: an empty string stays one.
        {dejaVuMono, 12, false, "sed -i '' s/a/b/ f", "sed -i '' s/a/b/ f", "sed -i '' s/a/b/ f"},
        {liberationSans, 14, false, "x = '' + y", "x = '' + y", "x = '' + y"},
    }, quotes);
}

TEST(QuoteShapes, AQuoteWhoseBoxFellOnTheLetterBeforeFindsItsMark)
{
    for (const char* font : {liberationSans, dejaVuSans}) {
        for (const int size : {12, 14, 24}) {
            const QString shown = QStringLiteral("“Don’t close the window,” she said.");
            const RenderedLine rendered(shown, QString::fromLatin1(font), size);
            ASSERT_TRUE(rendered.isValid());
            // The boxes a letter early: the quote's over the "n", its mark in the box of the "t".
            ReadLine line = rendered.read(QStringLiteral("“Don't close the window,” she said."));
            std::vector<ReadLine::Symbol>& don = line.words[0].symbols;
            // The symbols are “, D, o, n, ' and t, so the quote is at 4 and the t at 5.
            ASSERT_EQ(don.size(), 6u);
            // Has to come before the next line, which overwrites the quote's box: the t takes over
            // the quote's ink first, and then the quote is moved onto the n.
            don[5].box = don[4].box.united(don[5].box);
            don[4].box = don[3].box;
            quotes(line, rendered.grey());
            // To succeed, the correction has to look for the mark beyond the quote's own box,
            // because the ink there is that of the letter n.
            EXPECT_EQ(line.text(), shown) << font << " " << size << " px";
        }
    }
}
