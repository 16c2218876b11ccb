#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/SlashStrokes.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void slashes(ReadLine& line, const QImage& grey)
{
    SlashStrokes::apply(line, LineCorrections::inkAround(line, grey));
}

} // namespace

TEST(SlashStrokes, StrokesReadAsLettersAreSlashes)
{
    expectCorrections({
        {liberationSans, 12, false, "grep -rn x src/ | wc -l", "grep -rn x srci | wc -l", "grep -rn x src/ | wc -l"},
        {dejaVuSans, 10, true, "~/projects/morvex/build", "~/projectsImorvex/build", "~/projects/morvex/build"},
        {liberationSans, 14, false, "C:\\Users\\kim\\AppData", "C:lUsers\\kim\\AppData", "C:\\Users\\kim\\AppData"},
        {dejaVuMono, 10, true, "/usr/local/bin", "lusr/local/bin", "/usr/local/bin"},
        {notoMono, 12, false, "cd ..\\Temp", "cd ..lTemp", "cd ..\\Temp"},
    }, slashes);
}

TEST(SlashStrokes, TwoStrokesReadAsOneAreTwoSlashes)
{
    expectCorrections({
        // The one slash read takes the box of the first stroke; the second has nothing read.
        {dejaVuSans, 11, false, "https://example.org", "https:/example.org", "https://example.org"},
        {liberationSans, 12, true, "http://localhost:8000", "http:/localhost:8000", "http://localhost:8000"},
    }, slashes);
}

TEST(SlashStrokes, DroppedSlashesComeBackInTheirWord)
{
    expectCorrections({
        {liberationSans, 14, false, "api/v1/users", "apiv1/users", "api/v1/users"},
        {dejaVuSans, 12, false, "see docs/ and more", "see docs and more", "see docs/ and more"},
        {dejaVuMono, 11, false, "a / b", "a b", "a / b"},
    }, slashes);
}

TEST(SlashStrokes, TextWithoutMisreadSlashesStaysAsItIs)
{
    expectCorrections({
        {liberationSans, 10, false, "wc -l Ill1 | x", "wc -l Ill1 | x", "wc -l Ill1 | x"},
        {dejaVuSans, 12, false, "50% off, A/B, 1/2, x/y", "50% off, A/B, 1/2, x/y", "50% off, A/B, 1/2, x/y"},
        {dejaVuSans, 14, true, "Vary 7 yes VAT, Wax Kin", "Vary 7 yes VAT, Wax Kin", "Vary 7 yes VAT, Wax Kin"},
        {notoMono, 12, false, "if (a) [b] {c} !x |y", "if (a) [b] {c} !x |y", "if (a) [b] {c} !x |y"},
        {liberationMono, 10, false, "it'll fill jJ 1l", "it'll fill jJ 1l", "it'll fill jJ 1l"},
        // Italics lean every stroke; an upright letter there is no slash.
        {liberationSansItalic, 14, false, "Hill list Ill", "Hill list Ill", "Hill list Ill", true},
        {liberationMonoItalic, 12, false, "fill il1 /x", "fill il1 /x", "fill il1 /x", true},
    }, slashes);
}

// The recogniser reads a slash as a letter of one stroke and hands it a box that reaches over its
// neighbour: a symbol with no ink of its own beside the stroke is the slash; one with ink of its
// own is a letter.
TEST(SlashStrokes, ALetterWhoseBoxHoldsAStrokeAndNoInkOfItsOwnIsASlash)
{
    struct Case {
        const char* font;
        int size;
        const char* shown;
        const char* read;
        int symbol;   // the one whose box is widened
        int reaches;  // over this many characters shown after it
        const char* expected;
    };
    const Case cases[] = {
        {liberationSans, 12, "/home/ana", "ihome/ana", 0, 1, "/home/ana"},
        {liberationSans, 11, "~/projects", "~iprojects", 1, 1, "~/projects"},
        {dejaVuSans, 10, "C:\\Users", "C:lUsers", 2, 1, "C:\\Users"},
        // A letter's own ink keeps it what it is.
        {liberationSans, 10, "all/x", "all/x", 2, 1, "all/x"},
        {dejaVuSans, 12, "il/x and 1/2", "il/x and 1/2", 1, 1, "il/x and 1/2"},
        {liberationSans, 11, "fill/bin", "fill/bin", 3, 1, "fill/bin"},
    };
    for (const Case& c : cases) {
        const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size);
        ASSERT_TRUE(rendered.isValid()) << "font missing: " << c.font;
        // The shown characters' boxes, blanks left out, as the symbols of the reading take them.
        std::vector<QRect> shown;
        for (const ReadLine::Word& word : rendered.read(QString::fromUtf8(c.shown)).words) {
            for (const ReadLine::Symbol& s : word.symbols)
                shown.push_back(s.box);
        }
        ReadLine line = rendered.read(QString::fromUtf8(c.read));
        int i = 0;
        for (ReadLine::Word& word : line.words) {
            for (ReadLine::Symbol& s : word.symbols) {
                if (i++ == c.symbol) {
                    for (int k = 1; k <= c.reaches; ++k)
                        s.box = s.box.united(shown[std::size_t(c.symbol + k)]);
                }
            }
        }
        slashes(line, rendered.grey());
        EXPECT_EQ(line.text(), QString::fromUtf8(c.expected)) << c.font << " " << c.size << " px, shown: " << c.shown;
    }
}
