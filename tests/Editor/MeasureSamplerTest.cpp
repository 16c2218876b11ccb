#include "Editor/MeasureSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr MeasureAxis H = MeasureAxis::horizontal;
constexpr MeasureAxis V = MeasureAxis::vertical;

// One row of grey pixels (red only differs where a value is given as a colour).
QImage row(const std::vector<QRgb>& pixels)
{
    QImage image(int(pixels.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, pixels[std::size_t(x)]);
    return image;
}

QRgb grey(int v) { return qRgb(v, v, v); }

// `n` pixels of `v`, then steps of the given sizes, each held for `hold` pixels.
std::vector<QRgb> steps(int n, int v, std::vector<int> deltas, int hold = 10)
{
    std::vector<QRgb> pixels(std::size_t(n), grey(v));
    for (int d : deltas) {
        v += d;
        pixels.insert(pixels.end(), std::size_t(hold), grey(v));
    }
    return pixels;
}

std::unique_ptr<MeasureSampler> sampler(const QImage& image)
{
    auto s = MeasureSampler::create(image);
    EXPECT_TRUE(s);
    return s;
}

} // namespace

TEST(MeasureSampler, ABuildNeedsPixels)
{
    EXPECT_FALSE(MeasureSampler::create(QImage()));
    EXPECT_FALSE(MeasureSampler::create(QImage(0, 5, QImage::Format_ARGB32)));
    const QImage one = row({grey(7)});
    const auto s = sampler(one);
    EXPECT_EQ(s->source().cacheKey(), one.cacheKey());
    EXPECT_EQ(s->span(0, 0, H, 24, std::nullopt), (MeasureSpan{0, 0}));
    EXPECT_EQ(s->span(1, 0, H, 24, std::nullopt), std::nullopt);
    EXPECT_EQ(s->span(0, -1, H, 24, std::nullopt), std::nullopt);
}

TEST(MeasureSampler, RunsOfSimilarColour)
{
    const auto uniform = sampler(row(std::vector<QRgb>(100, grey(80))));
    for (std::int64_t x : {0, 37, 99}) {
        EXPECT_EQ(uniform->span(x, 0, H, 24, std::nullopt), (MeasureSpan{0, 99}));
        EXPECT_EQ(uniform->span(x, 0, H, 24, 6), (MeasureSpan{0, 99}));
    }
    // A tolerance is inclusive: 24 away still belongs, 25 does not.
    const auto tolerant = sampler(row({qRgb(100, 50, 50), qRgb(100, 50, 50), qRgb(124, 50, 50), qRgb(149, 50, 50)}));
    EXPECT_EQ(tolerant->span(0, 0, H, 24, std::nullopt), (MeasureSpan{0, 2}));
    EXPECT_EQ(tolerant->span(3, 0, H, 24, std::nullopt), (MeasureSpan{3, 3}));
    EXPECT_EQ(tolerant->span(2, 0, H, 25, std::nullopt), (MeasureSpan{0, 3}));
}

TEST(MeasureSampler, EdgesAreStepsThatStandOut)
{
    // Flat, then a hard step of 10 at boundary 10.
    const auto hard = sampler(row(steps(10, 100, {10})));
    EXPECT_TRUE(hard->qualifiesAsEdge(H, 10, 0, 6));
    EXPECT_FALSE(hard->qualifiesAsEdge(H, 9, 0, 6)); // no step at all
    EXPECT_EQ(hard->span(3, 0, H, 24, 6), (MeasureSpan{0, 9}));
    EXPECT_EQ(hard->span(3, 0, H, 24, std::nullopt), (MeasureSpan{0, 19}));

    // A step of 5 is too faint alone; two of 5 running the same way make a ramp of 10.
    EXPECT_FALSE(sampler(row(steps(10, 100, {5})))->qualifiesAsEdge(H, 10, 0, 6));
    const auto ramp = sampler(row(steps(10, 100, {5, 5}, 1)));
    EXPECT_TRUE(ramp->qualifiesAsEdge(H, 10, 0, 6));
    EXPECT_TRUE(ramp->qualifiesAsEdge(H, 11, 0, 6));

    // Of 8 then 12 in one direction only the stronger is the edge; turning back, both are.
    const auto sameWay = sampler(row(steps(10, 100, {8, 12}, 1)));
    EXPECT_FALSE(sameWay->qualifiesAsEdge(H, 10, 0, 6));
    EXPECT_TRUE(sameWay->qualifiesAsEdge(H, 11, 0, 6));
    const auto turning = sampler(row(steps(10, 100, {8, -12}, 1)));
    EXPECT_TRUE(turning->qualifiesAsEdge(H, 10, 0, 6));
    EXPECT_TRUE(turning->qualifiesAsEdge(H, 11, 0, 6));

    // A floor below 1 still asks for a step.
    EXPECT_FALSE(hard->qualifiesAsEdge(H, 5, 0, 0));
}

TEST(MeasureSampler, ColumnsAreReadTopDown)
{
    QImage image(3, 20, QImage::Format_ARGB32);
    image.fill(grey(200));
    for (int y = 12; y < 20; ++y)
        image.setPixel(1, y, grey(20)); // the lower part of the middle column is dark
    const auto s = sampler(image);
    EXPECT_EQ(s->span(1, 0, V, 24, std::nullopt), (MeasureSpan{0, 11}));
    EXPECT_TRUE(s->qualifiesAsEdge(V, 12, 1, 6));
    EXPECT_FALSE(s->qualifiesAsEdge(V, 12, 0, 6));
    EXPECT_EQ(s->span(0, 5, V, 24, std::nullopt), (MeasureSpan{0, 19}));
}

TEST(MeasureSampler, RefiningMovesABoundaryOntoTheStrongestStepNearIt)
{
    // Boundaries of the row 100 x 5, then +40 at boundary 6: 4 has no step and counts as rising.
    const auto brighter = sampler(row({grey(100), grey(100), grey(100), grey(100), grey(100), grey(100), grey(140), grey(140)}));
    EXPECT_EQ(brighter->refineBoundary(5, H, 0), 6);
    const auto darker = sampler(row({grey(100), grey(100), grey(100), grey(100), grey(100), grey(100), grey(60), grey(60)}));
    EXPECT_EQ(darker->refineBoundary(5, H, 0), 5);
    // Equal rising steps one before and one after: the one before.
    const auto both = sampler(row({grey(100), grey(100), grey(100), grey(120), grey(120), grey(140), grey(140)}));
    EXPECT_EQ(both->refineBoundary(4, H, 0), 3);
    EXPECT_EQ(both->refineBoundary(0, H, 0), 0);
    EXPECT_EQ(both->refineBoundary(7, H, 0), 7);
}

TEST(MeasureSampler, TheNearestEdgeWinsAndTheBordersAlwaysCount)
{
    // A row of 200 whose only edges are at boundaries 1 and 6.
    std::vector<QRgb> pixels(200, grey(100));
    pixels[0] = grey(50);
    for (int x = 6; x < 200; ++x)
        pixels[std::size_t(x)] = grey(160);
    const auto s = sampler(row(pixels));
    ASSERT_TRUE(s->qualifiesAsEdge(H, 1, 0, 6));
    ASSERT_TRUE(s->qualifiesAsEdge(H, 6, 0, 6));
    EXPECT_EQ(s->sharpestEdge(H, 3.2, 0, 5, 6), 1.0); // 2.2 beats 2.8 and the border's 3.2
    EXPECT_EQ(s->sharpestEdge(H, 3.5, 0, 5, 6), 6.0); // 2.5 either way: the stronger step
    EXPECT_EQ(s->sharpestEdge(H, 5.9, 0, 0.5, 6), 6.0);
    EXPECT_EQ(s->sharpestEdge(H, 100, 0, 3, 6), std::nullopt);
    EXPECT_EQ(s->sharpestEdge(H, 199.5, 0, 3, 6), 200.0); // the far border

    // Equally far: the stronger wins; the border outranks any step.
    const auto tie = sampler(row({grey(50), grey(100), grey(100), grey(100)}));
    EXPECT_EQ(tie->sharpestEdge(H, 0.5, 0, 1, 6), 0.0);

    const auto flat = sampler(row(std::vector<QRgb>(10, grey(100))));
    EXPECT_EQ(flat->sharpestEdge(H, 1.5, 0, 3, 6), 0.0);
}

TEST(MeasureSampler, CoordinatesOutsideTheImageFindNothing)
{
    const auto s = sampler(row(steps(10, 100, {40})));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        double near;
        std::int64_t cross;
        double reach;
    } cases[] = {
        {"negative reach", 10, 0, -1},  {"reach not a number", 10, 0, nan}, {"endless reach", 10, 0, inf},
        {"row below the image", 10, 1, 3}, {"row above it", 10, -1, 3},     {"huge row", 10, huge, 3},
        {"position not a number", nan, 0, 3}, {"endless position", -inf, 0, 3}, {"far position", 1e300, 0, 3},
        {"far negative position", -1e18, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->sharpestEdge(H, c.near, c.cross, c.reach, 6), std::nullopt) << c.name;

    for (const std::int64_t cross : {std::int64_t(-1), std::int64_t(1), huge, -huge}) {
        EXPECT_FALSE(s->qualifiesAsEdge(H, 10, cross, 6)) << cross;
        EXPECT_EQ(s->refineBoundary(9, H, cross), 9) << cross;
    }
    for (const std::int64_t at : {std::int64_t(-5), std::int64_t(20), huge, -huge}) {
        EXPECT_FALSE(s->qualifiesAsEdge(H, at, 0, 6)) << at;
        EXPECT_EQ(s->refineBoundary(at, H, 0), at) << at;
        EXPECT_EQ(s->span(at, 0, H, 24, 6), std::nullopt) << at;
    }
    EXPECT_EQ(s->span(0, huge, V, 24, 6), std::nullopt);
}

TEST(MeasureSampler, TheCopyIsPremultiplied)
{
    // Half-transparent red beside half-transparent red at double the alpha: colours compare
    // premultiplied, so the two differ by far more than a tolerance of 24.
    const auto s = sampler(row({qRgba(200, 0, 0, 60), qRgba(200, 0, 0, 60), qRgba(200, 0, 0, 255)}));
    EXPECT_EQ(s->span(0, 0, H, 24, std::nullopt), (MeasureSpan{0, 1}));
    EXPECT_TRUE(s->qualifiesAsEdge(H, 2, 0, 6));
}
