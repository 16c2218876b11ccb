/*
 * Pins down a star field generated from a fixed seed, from the raw 64-bit outputs through the
 * mapping to a range up to the finished stars. A change in the generator, the mapping or the order
 * of draws would alter the picture, so exact values are compared at each stage.
 */
#include "DesignSystem/Starfield.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>

namespace {

TEST(Starfield, GeneratorIsTheXorshiftFromItsSeed)
{
    Starfield::Generator generator;
    const std::uint64_t expected[] = {0x14030dcb525b68dfu, 0x53cf6d332ca209ceu, 0x0a799c37dffafe5du, 0x0b82bb6568f33ce1u};
    for (const std::uint64_t value : expected)
        EXPECT_EQ(generator.next(), value);
}

TEST(Starfield, UniformDrawReachesBothEndsAndRejectsTheBiasedLowProducts)
{
    constexpr std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
    const struct {
        const char* name;
        std::deque<std::uint64_t> outputs;
        double expected;
        // How many generator outputs the draw may take: 2 when the first is rejected.
        std::size_t used;
    } cases[] = {
        {"k = 0 gives the lower bound", {1}, 2.0, 1},
        {"k = 2^53 gives the upper bound", {all}, 6.0, 1},
        {"k = 2^52 gives the middle", {std::uint64_t(1) << 63}, 4.0, 1},
        {"a product below 2^64 mod (2^53 + 1) is drawn again", {0, all}, 6.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A working copy, since each draw removes an output and the cases are const.
        std::deque<std::uint64_t> outputs = c.outputs;
        std::size_t used = 0;
        // Multiplying an output by 2^53 + 1 and keeping the upper 64 bits gives k, and the result
        // is 2 + 4 · k / 2^53. For 2^63, k is 2^52 and the result is 4.
        const double value = Starfield::uniform([&] { ++used; const auto v = outputs.front(); outputs.pop_front(); return v; },
                                                2.0, 6.0);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(used, c.used);
    }
}

TEST(Starfield, StarsAreTheSameSequenceEveryTime)
{
    const QList<Starfield::Star> stars = Starfield::stars(90);
    ASSERT_EQ(stars.size(), 90);
    const Starfield::Star expected[] = {
        {0.07817159856709355, 0.32738382815717426, 0.44910174977265016, 0.06573724679031559},
        {0.7850375595705891, 0.10530581463778066, 1.0658038399293994, 0.20901121368488157},
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(stars[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(stars[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(stars[i].r, expected[i].r) << i;
        EXPECT_DOUBLE_EQ(stars[i].o, expected[i].o) << i;
    }
    // The last star depends on the draws before it, so a slip anywhere in the sequence shows up
    // here.
    EXPECT_DOUBLE_EQ(stars.back().x, 0.6377403858741378);
    EXPECT_DOUBLE_EQ(stars.back().o, 0.30988257084553533);
    for (const Starfield::Star& star : stars) {
        EXPECT_TRUE(star.x >= 0 && star.x <= 1 && star.y >= 0 && star.y <= 1);
        EXPECT_TRUE(star.r >= 0.4 && star.r <= 1.6 && star.o >= 0.05 && star.o <= 0.4);
    }
    EXPECT_EQ(Starfield::stars(90), stars);
    // A shorter field is a prefix of a longer one: changing the count does not move the stars that
    // remain.
    EXPECT_EQ(Starfield::stars(3), stars.mid(0, 3));
    EXPECT_TRUE(Starfield::stars(0).isEmpty());
}

TEST(Starfield, AnEmptyFieldDrawsNothing)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Starfield::draw(painter, Starfield::stars(0), 40, 30);
    // Painting has to be finished before the pixels are read.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), 0u);
    }
}

} // namespace
