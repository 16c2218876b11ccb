#include "OCR/LineCorrections.h"
#include "OCR/MonospaceSpacing.h"

#include "QStringPrinter.h"
#include "RenderedLine.h"

#include <gtest/gtest.h>

using namespace OCR;

namespace {

const char* const kDejaVuMono = "dejavu/DejaVuSansMono.ttf";
const char* const kLiberationMono = "liberation2/LiberationMono-Regular.ttf";
const char* const kNotoMono = "noto/NotoMono-Regular.ttf";
const char* const kDejaVuSans = "dejavu/DejaVuSans.ttf";

struct Case {
    const char* font;
    int size;
    const char* shown;
    const char* read;
    const char* expected;
};

} // namespace

TEST(MonospaceSpacing, BlanksFollowTheEmptyCells)
{
    const Case cases[] = {
        // Blanks read where narrow glyphs leave room in their cells.
        {kDejaVuMono, 12, "std::map<int> value", "std: :map<int> value", "std::map<int> value"},
        {kLiberationMono, 10, "C:\\Temp\\setup_log.txt done", "C:\\Temp\\setup_log. txt done",
         "C:\\Temp\\setup_log.txt done"},
        {kNotoMono, 14, "http://localhost:8000/api", "http://localhost :8000/api", "http://localhost:8000/api"},
        // A blank the recogniser missed.
        {kDejaVuMono, 12, "ls -la /tmp/cache", "ls-la /tmp/cache", "ls -la /tmp/cache"},
        // Several blanks stay one word break.
        {kDejaVuMono, 12, "key:    value here", "key: value here", "key: value here"},
        // Read right: nothing changes.
        {kDejaVuMono, 12, "a.b c.d e.f g.h", "a.b c.d e.f g.h", "a.b c.d e.f g.h"},
        {kNotoMono, 10, "echo \"Build done\" > out.log", "echo \"Build done\" > out.log", "echo \"Build done\" > out.log"},
        // A character dropped where a blank was read: its ink fills the cell, so the blank stays.
        {kDejaVuMono, 12, "deploy@10.0.4.17 now", "deploy@10 0.4.17 now", "deploy@10 0.4.17 now"},
        // Proportional text is not on a grid and stays as read, even where digits and capitals,
        // much alike in width, come close to one.
        {kDejaVuSans, 14, "std::map<int> value", "std: :map<int> value", "std: :map<int> value"},
        {kDejaVuSans, 14, "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200", "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200",
         "MAC 00:1A:2B:3C:4D:5E, IPv4 192.168.100.200"},
        {kDejaVuSans, 12, "Version 2024.11.05 build 10472", "Version 2024.11.05 build 10472",
         "Version 2024.11.05 build 10472"},
        // Too short to tell a grid.
        {kDejaVuMono, 12, "a: b", "a : b", "a : b"},
    };
    for (const Case& c : cases) {
        const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size);
        ASSERT_TRUE(rendered.isValid()) << c.font;
        ReadLine line = rendered.read(QString::fromUtf8(c.read));
        const LineInk ink = LineCorrections::inkAround(line, rendered.grey());
        MonospaceSpacing::apply(line, ink);
        EXPECT_EQ(line.text(), QString::fromUtf8(c.expected)) << c.font << " " << c.size << " px: " << c.read;
    }
}

TEST(MonospaceSpacing, GridIsTheCellOfMonospacedTextOnly)
{
    const QString text = QStringLiteral("grep -rn 'TODO' src/ | wc -l");
    for (const char* font : {kDejaVuMono, kLiberationMono, kNotoMono}) {
        const RenderedLine rendered(text, QString::fromLatin1(font), 12);
        ASSERT_TRUE(rendered.isValid()) << font;
        ReadLine line = rendered.read(text);
        LineCorrections::inkAround(line, rendered.grey());
        const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
        ASSERT_TRUE(grid.has_value()) << font;
        // Each of these fonts advances 0.6 em a character.
        EXPECT_NEAR(grid->pitch / line.em(), 0.6, 0.09) << font;
    }
    const RenderedLine proportional(text, QString::fromLatin1(kDejaVuSans), 12);
    ReadLine line = proportional.read(text);
    EXPECT_FALSE(MonospaceSpacing::grid(line).has_value());
}

