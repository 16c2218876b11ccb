/*
 * Generates a repeatable list of stars and paints it. stars() starts a fresh generator and feeds
 * its raw 64-bit numbers through uniform(), which maps them to ranges without bias by means of a
 * full 128-bit product. draw() then scales the stored fractions to the given field, so one list
 * serves any size.
 */
#include "DesignSystem/Starfield.h"

#include <QPainter>

namespace {

struct Product128 {
    std::uint64_t high;
    std::uint64_t low;
};

// The full 128-bit product, without a compiler extension.
Product128 multiplyFull(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highHigh = aHigh * bHigh;
    // Collects the three parts of weight 2^32. Each is below 2^32, so the sum cannot overflow, and
    // its upper half is the carry into the high word.
    const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

} // namespace

std::uint64_t Starfield::Generator::next()
{
    // A state of zero would stay zero for ever, so the starting state must not be zero.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
}

double Starfield::uniform(const std::function<std::uint64_t()>& next, double lower, double upper)
{
    constexpr std::uint64_t top = std::uint64_t(1) << 53;
    constexpr std::uint64_t bound = top + 1;
    constexpr std::uint64_t threshold = top - 2047; // 2^64 mod (2^53 + 1)
    Product128 m = multiplyFull(next(), bound);
    // 2^64 is not a multiple of the bound, so some results would come up more often; rejecting
    // these low words leaves every value of m.high, from 0 to 2^53, equally likely.
    while (m.low < threshold)
        m = multiplyFull(next(), bound);
    // Returned directly so that rounding in the formula below cannot miss the upper bound.
    if (m.high == top)
        return upper;
    return lower + (upper - lower) * (double(m.high) * 0x1p-53);
}

QList<Starfield::Star> Starfield::stars(int count)
{
    Q_ASSERT(count >= 0);
    Generator generator;
    const std::function<std::uint64_t()> next = [&generator] { return generator.next(); };
    QList<Star> stars;
    stars.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i) {
        Star star;
        // The order of these four draws is part of the result: swapping or adding one changes the
        // whole field.
        star.x = uniform(next, 0, 1);
        star.y = uniform(next, 0, 1);
        star.r = uniform(next, 0.4, 1.6);
        star.o = uniform(next, 0.05, 0.4);
        stars.append(star);
    }
    return stars;
}

void Starfield::draw(QPainter& painter, const QList<Star>& stars, double width, double height)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double opacity = painter.opacity();
    for (const Star& star : stars) {
        // Multiplied by the painter's own opacity, so a caller's fade still applies to each star.
        painter.setOpacity(opacity * star.o);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(star.x * width, star.y * height, 2 * star.r, 2 * star.r));
    }
    painter.restore();
}
