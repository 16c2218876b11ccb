#include "OCR/Corrections/LineCorrections.h"
#include "OCR/Corrections/MonospaceSpacing.h"

#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void spacing(ReadLine& line, const QImage& grey)
{
    const LineInk ink = LineCorrections::inkAround(line, grey);
    MonospaceSpacing::apply(line, ink);
}

} // namespace

TEST(MonospaceSpacing, BlanksFollowTheEmptyCells)
{
    expectCorrections({
        // Blanks read where narrow glyphs leave room in their cells.
        {dejaVuMono, 12, false, "std::map<int> value", "std: :map<int> value", "std::map<int> value"},
        {liberationMono, 10, false, "C:\\Temp\\setup_log.txt done", "C:\\Temp\\setup_log. txt done",
         "C:\\Temp\\setup_log.txt done"},
        {notoMono, 14, false, "http://localhost:8000/api", "http://localhost :8000/api", "http://localhost:8000/api"},
        // A blank the recogniser missed.
        {dejaVuMono, 12, false, "ls -la /tmp/cache", "ls-la /tmp/cache", "ls -la /tmp/cache"},
        // Several blanks stay one word break.
        {dejaVuMono, 12, false, "key:    value here", "key: value here", "key: value here"},
        // Read right: nothing changes.
        {dejaVuMono, 12, false, "a.b c.d e.f g.h", "a.b c.d e.f g.h", "a.b c.d e.f g.h"},
        {notoMono, 10, false, "echo \"Build done\" > out.log", "echo \"Build done\" > out.log", "echo \"Build done\" > out.log"},
        // A character dropped where a blank was read: its ink fills the cell, so the blank stays.
        {dejaVuMono, 12, false, "deploy@10.0.4.17 now", "deploy@10 0.4.17 now", "deploy@10 0.4.17 now"},
        // Proportional text is not on a grid and stays as read, even where digits and capitals,
        // much alike in width, come close to one.
        {dejaVuSans, 14, false, "std::map<int> value", "std: :map<int> value", "std: :map<int> value"},
        {dejaVuSans, 14, false, "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200", "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200",
         "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200"},
        {dejaVuSans, 12, false, "Version 2024.11.05 build 10472", "Version 2024.11.05 build 10472",
         "Version 2024.11.05 build 10472"},
        // Too short to tell a grid.
        {dejaVuMono, 12, false, "a: b", "a : b", "a : b"},
    }, spacing);
}

TEST(MonospaceSpacing, GridIsTheCellOfMonospacedTextOnly)
{
    const QString text = QStringLiteral("grep -rn 'TODO' src/ | wc -l");
    for (const char* font : {dejaVuMono, liberationMono, notoMono}) {
        const RenderedLine rendered(text, QString::fromLatin1(font), 12);
        ASSERT_TRUE(rendered.isValid()) << font;
        ReadLine line = rendered.read(text);
        LineCorrections::inkAround(line, rendered.grey());
        const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
        ASSERT_TRUE(grid.has_value()) << font;
        // Each of these fonts advances 0.6 em a character.
        EXPECT_NEAR(grid->pitch / line.em(), 0.6, 0.09) << font;
    }
    const RenderedLine proportional(text, QString::fromLatin1(dejaVuSans), 12);
    ReadLine line = proportional.read(text);
    EXPECT_FALSE(MonospaceSpacing::grid(line).has_value());
}

