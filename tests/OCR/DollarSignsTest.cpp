#include "OCR/DollarSigns.h"
#include "OCR/LineCorrections.h"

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

TEST(DollarSigns, AnSReadForADollarSignIsOne)
{
    expectCorrections({
        {liberationSans, 10, false, "echo \"Build $VERSION done\"", "echo \"Build SVERSION done\"",
         "echo \"Build $VERSION done\""},
        {liberationSans, 11, true, "echo $HOME > OUT", "echo SHOME > OUT", "echo $HOME > OUT"},
        {dejaVuSans, 12, false, "Total: $25 (VAT 20%)", "Total: S25 (VAT 20%)", "Total: $25 (VAT 20%)"},
        {dejaVuMono, 10, false, "export PATH=$PATH:/opt", "export PATH=SPATH:/opt", "export PATH=$PATH:/opt"},
    }, dollars);
}

TEST(DollarSigns, LettersReadRightStay)
{
    expectCorrections({
        {liberationSans, 10, false, "SOS: Save 5 Sets, 10 USB", "SOS: Save 5 Sets, 10 USB", "SOS: Save 5 Sets, 10 USB"},
        {dejaVuSans, 12, true, "Şişli ŞEN $5 S 7", "Şişli ŞEN $5 S 7", "Şişli ŞEN $5 S 7"},
        {notoMono, 14, false, "ls -s §3 SIZE", "ls -s §3 SIZE", "ls -s §3 SIZE"},
        // No capitals or digits to measure the stroke against: nothing changes.
        {liberationSans, 12, false, "echo $var", "echo Svar", "echo Svar"},
    }, dollars);
}
