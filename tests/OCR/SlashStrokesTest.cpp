#include "OCR/LineCorrections.h"
#include "OCR/SlashStrokes.h"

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
