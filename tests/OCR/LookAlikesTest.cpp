/*
 * Draws lines in known fonts, hands over readings with 1 and l or 0 and O swapped, and checks that
 * the correction restores what was drawn. The correction learns from the page itself: enough
 * readings of a character show how its typeface draws it, and a symbol that looks like the others
 * of another character is reread. The sample strings therefore have to hold several of each
 * look-alike. Where a typeface draws two of them alike, or samples are few, the reading must come
 * back unchanged.
 */
#include "OCR/Corrections/LookAlikes.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

// The correction works on a whole page of lines, while the checks pass a single one, so the line
// goes in as a page of one and is copied back.
void lookAlikes(ReadLine& line, const QImage& grey)
{
    std::vector<ReadLine> lines{line};
    LookAlikes::apply(lines, grey);
    line = lines.front();
}

// Enough of each look-alike for the page to show how its typeface draws them.
constexpr const char* kNumbers = "exit 127 at 10.0.4.17 v1 port 1100";
constexpr const char* kLetters = "ls -l lib/ all fill";
// Enough round ones of each kind.
constexpr const char* kRound = "exit 127 at 0x7ff6a2b01e40 port 8000 TODO DEFAULT_TIMEOUT MORVEX_MODE";

} // namespace

TEST(LookAlikes, ASymbolDrawnLikeTheOthersOfAnotherCharacterIsRead)
{
    const std::string line = std::string(kNumbers) + " " + kLetters;
    // Swaps the first occurrence of `from`, starting from the drawn line unless another reading is
    // given. `from` has to occur in it: otherwise find gives npos and replace throws.
    const auto reading = [&](const char* from, const char* to, std::string r = {}) {
        if (r.empty())
            r = line;
        r.replace(r.find(from), std::string(from).size(), to);
        return r;
    };
    const std::string oneForEll = reading("ls -l", "ls -1");
    const std::string ellForOne = reading("127", "l27");
    const std::string ellsForOnes = reading("1100", "ll00");
    // One glyph misread twice, so that each misreading is the other's nearest.
    const std::string twiceEllForOne = reading("4.17", "4.l7", ellForOne);
    // The three strings of a row are the text drawn, the text as read, and the text wanted after
    // correction.
    expectCorrections({
        {notoMono, 12, false, line.c_str(), oneForEll.c_str(), line.c_str()},
        {dejaVuMono, 11, true, line.c_str(), ellForOne.c_str(), line.c_str()},
        {dejaVuMono, 10, false, line.c_str(), ellsForOnes.c_str(), line.c_str()},
        {liberationMono, 14, false, line.c_str(), ellForOne.c_str(), line.c_str()},
        {notoMono, 18, true, line.c_str(), oneForEll.c_str(), line.c_str()},
        {dejaVuMono, 10, false, line.c_str(), twiceEllForOne.c_str(), line.c_str()},
        {dejaVuMono, 11, true, line.c_str(), twiceEllForOne.c_str(), line.c_str()},
        {liberationMono, 12, false, line.c_str(), twiceEllForOne.c_str(), line.c_str()},
        // Proportional typefaces draw some of them alike: their readings stand.
        {dejaVuSans, 12, false, line.c_str(), oneForEll.c_str(), oneForEll.c_str()},
    }, lookAlikes);
}

TEST(LookAlikes, ProportionalTypefacesTellARoundOFromAZero)
{
    const std::string line = kRound;
    const auto reading = [&](const char* from, const char* to) {
        std::string r = line;
        r.replace(r.find(from), std::string(from).size(), to);
        return r;
    };
    const std::string letterForDigit = reading("0x7ff6", "Ox7ff6");
    const std::string digitForLetter = reading("TODO", "T0DO");
    expectCorrections({
        {liberationSans, 10, true, line.c_str(), letterForDigit.c_str(), line.c_str()},
        {liberationSans, 12, false, line.c_str(), digitForLetter.c_str(), line.c_str()},
        {dejaVuSans, 11, false, line.c_str(), letterForDigit.c_str(), line.c_str()},
        {dejaVuSans, 14, true, line.c_str(), digitForLetter.c_str(), line.c_str()},
    }, lookAlikes);
}

TEST(LookAlikes, ReadingsThatAreRightStay)
{
    const std::string line = std::string(kNumbers) + " " + kLetters + " id il1 Il1i";
    expectCorrections({
        {notoMono, 12, false, line.c_str(), line.c_str(), line.c_str()},
        {dejaVuMono, 10, true, line.c_str(), line.c_str(), line.c_str()},
        {liberationMono, 11, false, line.c_str(), line.c_str(), line.c_str()},
        {dejaVuMono, 24, false, line.c_str(), line.c_str(), line.c_str()},
        // Round ones in proportional typefaces.
        {liberationSans, 10, false, kRound, kRound, kRound},
        {dejaVuSans, 12, true, kRound, kRound, kRound},
        {liberationSans, 24, false, kRound, kRound, kRound},
        // Too few readings of a character to learn its look from: nothing changes.
        {dejaVuMono, 12, false, "wc -l 1", "wc -1 1", "wc -1 1"},
    }, lookAlikes);
}
