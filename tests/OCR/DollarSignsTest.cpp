/*
 * Tests the turning of an S, plain or with a cedilla, back into a dollar sign where the drawn ink
 * shows the sign's stroke. Both tests run DollarSigns::apply on its own through the dollars()
 * helper: the first on misread signs, the second on text that must come through unchanged.
 */
#include "OCR/Corrections/DollarSigns.h"
#include "OCR/Corrections/LineCorrections.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void dollars(ReadLine& line, const QImage& grey)
{
    DollarSigns::apply(line, LineCorrections::inkAround(line, grey));
}

} // namespace

TEST(DollarSigns, AnSWhoseInkShowsTheStrokeIsADollarSign)
{
    // The other letters of the line must hold: in SVERSION the first S becomes the sign while the
    // one inside the word stays. Two signs in one line are both restored, before a digit as well
    // as before a letter.
    expectCorrections({
        {liberationSans, 11, false, "echo \"Build $VERSION done\"", "echo \"Build ŞVERSION done\"", "echo \"Build $VERSION done\""},
        {liberationSans, 11, true, "echo \"Build $VERSION done\"", "echo \"Build ŞVERSION done\"", "echo \"Build $VERSION done\""},
        {liberationSans, 12, false, "echo \"Build $VERSION done\"", "echo \"Build SVERSION done\"", "echo \"Build $VERSION done\""},
        {liberationMono, 12, false, "echo \"Build $VERSION done\"", "echo \"Build ŞVERSION done\"", "echo \"Build $VERSION done\""},
        {dejaVuSans, 12, false, "cost $5 or $HOME", "cost S5 or SHOME", "cost $5 or $HOME"},
        {liberationSans, 12, true, "PATH=$PATH:$HOME", "PATH=SPATH:SHOME", "PATH=$PATH:$HOME"},
    }, dollars);
}

TEST(DollarSigns, EsAndTheirNeighboursStayAsTheyAre)
{
    // The S stands here beside things that resemble the stroke, such as a vertical bar and
    // brackets, and real cedillas must not be taken for signs. "$S" has a sign that was read
    // correctly next to a true S.
    expectCorrections({
        {liberationSans, 11, false, "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]"},
        {liberationSans, 12, true, "VERSION SSH ESS 5S $S", "VERSION SSH ESS 5S $S", "VERSION SSH ESS 5S $S"},
        {liberationMono, 12, false, "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]"},
        {dejaVuSans, 10, false, "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]"},
        {dejaVuMono, 11, true, "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]"},
        {notoMono, 12, false, "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]", "SOS IS S| Şişli Sp gS (S) [S]"},
    }, dollars);
}
