#pragma once

#include <QList>

#include <cstdint>
#include <functional>

class QPainter;

// The fixed field of faint stars behind the backdrop: the same stars, in the same relative
// places, every time.
class Starfield {
public:
    struct Star {
        double x = 0; // fraction of the width
        double y = 0; // fraction of the height
        double r = 0; // radius in points
        double o = 0; // opacity
        bool operator==(const Star&) const = default;
    };

    static constexpr std::uint64_t seed = 0x50AFC0DE;

    // 64-bit xorshift (13 left, 7 right, 17 left); every field starts a new one at `seed`.
    class Generator {
    public:
        explicit Generator(std::uint64_t state = seed) : m_state(state) {}
        std::uint64_t next();

    private:
        std::uint64_t m_state;
    };

    // A uniform double in [lower, upper], both ends reachable: k from 0 to 2^53 by the
    // unbiased multiply-and-reject method, the upper bound for k = 2^53.
    static double uniform(const std::function<std::uint64_t()>& next, double lower, double upper);

    // `count` stars, each drawn as x, y, r, o in that order. A negative count is a mistake.
    static QList<Star> stars(int count);

    // White discs at their opacities in a width × height field.
    static void draw(QPainter& painter, const QList<Star>& stars, double width, double height);
};
