#include "OCR/LineCorrections.h"
#include "OCR/UStems.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void stems(ReadLine& line, const QImage& grey)
{
    UStems::apply(line, LineCorrections::inkAround(line, grey));
}

} // namespace

TEST(UStems, AUReadAsWIsAU)
{
    expectCorrections({
        {liberationMono, 11, false, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {liberationMono, 10, true, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {dejaVuMono, 11, false, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {notoMono, 10, true, "C:\\Users\\kim", "C:\\Wsers\\kim", "C:\\Users\\kim"},
        {liberationSans, 12, false, "USB UNIX", "WSB WNIX", "USB UNIX"},
    }, stems);
}

TEST(UStems, WAndItsLookAlikesStayAsTheyAre)
{
    for (const char* font : {liberationMono, dejaVuMono, notoMono, liberationSans, dejaVuSans}) {
        for (const int size : {10, 11, 12, 14}) {
            expectCorrections({
                {font, size, false, "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW"},
                {font, size, true, "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW", "Wax WWW VW Wu \\W W| HW IW"},
            }, stems);
        }
    }
}
