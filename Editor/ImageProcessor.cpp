/*
 * Blurs and pixelates images on the CPU, as premultiplied 32-bit pixels, so that transparent
 * pixels don't tint the averages. The blur turns its radius into three box sizes and, for each,
 * runs a row pass into a second buffer and a column pass back, which leaves the result in the
 * first. Running sums keep the cost per pixel independent of the box size. Pixelation averages the
 * blocks of a centred grid in place. A null image gives a null image, and no state is kept between
 * calls.
 */
#include "Editor/ImageProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ImageProcessor {

namespace {

// Three box passes approximate a Gaussian (the sizes follow the usual sigma-to-box rule).
std::array<int, 3> boxRadii(double sigma)
{
    // The window that three equal passes would need, rounded down to an odd number so that it has
    // a middle pixel. For sigma 2 it is about 4.1, which gives windows of 3 and 5.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // How many of the three passes take the smaller window, chosen to come near the wanted spread.
    // For sigma 2 it is 1.5, rounded to 2, so the radii are 1, 1 and 2.
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// Running box sums divide by the window through a fixed-point reciprocal.
struct Divider {
    // Adding half before the shift rounds to nearest and makes up for the truncated reciprocal:
    // with a window of 3, a full sum of 765 gives 255 and not 254. A sum never exceeds 255 times
    // the window, so the result fits a byte.
    explicit Divider(uint32_t window) : reciprocal((uint64_t(1) << 32) / window), half(uint64_t(1) << 31) {}
    uint32_t operator()(uint32_t sum) const { return uint32_t((sum * reciprocal + half) >> 32); }
    uint64_t reciprocal;
    uint64_t half;
};

uint32_t channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xff; }

// One horizontal box pass over a row, edges clamped.
void boxRow(const uint32_t* in, uint32_t* out, int count, int radius)
{
    const Divider divide(uint32_t(2 * radius + 1));
    // Positions outside the row repeat its end pixel, so the window always holds 2 * radius + 1
    // values and one divisor serves the whole row.
    const auto at = [&](int i) { return in[std::clamp(i, 0, count - 1)]; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(at(i), c);
    for (int i = 0; i < count; ++i) {
        out[i] = divide(sum[0]) | divide(sum[1]) << 8 | divide(sum[2]) << 16 | divide(sum[3]) << 24;
        // The window slides after the write, because the sums belong to pixel i until then.
        // Leaving pixels are read again from the input, so `in` and `out` must be different
        // buffers.
        const uint32_t leaving = at(i - radius);
        const uint32_t entering = at(i + radius + 1);
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(entering, c) - channel(leaving, c);
    }
}

// One vertical box pass, row by row with a running sum per column, edges clamped.
void boxColumns(const QImage& in, QImage& out, int radius)
{
    const int w = in.width();
    const int h = in.height();
    const Divider divide(uint32_t(2 * radius + 1));
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(in.constScanLine(std::clamp(y, 0, h - 1))); };
    // Four sums per column, so the image is walked in memory order and not column by column. As in
    // boxRow, the input must not be the output.
    std::vector<uint32_t> sums(size_t(w) * 4, 0);
    for (int y = -radius; y <= radius; ++y) {
        const uint32_t* line = row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                sums[size_t(x) * 4 + c] += channel(line[x], c);
    }
    for (int y = 0; y < h; ++y) {
        auto* target = reinterpret_cast<uint32_t*>(out.scanLine(y));
        const uint32_t* leaving = row(y - radius);
        const uint32_t* entering = row(y + radius + 1);
        for (int x = 0; x < w; ++x) {
            uint32_t* s = &sums[size_t(x) * 4];
            target[x] = divide(s[0]) | divide(s[1]) << 8 | divide(s[2]) << 16 | divide(s[3]) << 24;
            for (int c = 0; c < 4; ++c)
                s[c] += channel(entering[x], c) - channel(leaving[x], c);
        }
    }
}

QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage gaussianBlur(const QImage& image, double radius)
{
    if (image.isNull())
        return {};
    QImage a = premultiplied(image);
    // Written this way round so that NaN also counts as no blur.
    if (!(radius > 0))
        return a;
    // The conversion may share pixels with the caller's image when the format already fits; the
    // passes need a buffer of their own.
    a.detach();
    QImage b(a.size(), a.format());
    if (b.isNull())
        return {};
    for (int r : boxRadii(radius)) {
        // A small sigma such as 0.3 yields radius 0, a one-pixel window that changes nothing.
        if (r <= 0)
            continue;
        for (int y = 0; y < a.height(); ++y)
            boxRow(reinterpret_cast<const uint32_t*>(a.constScanLine(y)), reinterpret_cast<uint32_t*>(b.scanLine(y)), a.width(), r);
        boxColumns(b, a, r);
    }
    a.setDevicePixelRatio(image.devicePixelRatio());
    return a;
}

QImage pixelate(const QImage& image, double blockSize)
{
    if (image.isNull())
        return {};
    QImage out = premultiplied(image);
    // Blocks are at least one pixel; zero or negative sizes would never advance the grid loop.
    const double size = std::max(1.0, blockSize);
    out.detach();
    const int w = out.width();
    const int h = out.height();
    // Grid lines sit at centre + k * size; the edge blocks are the partial ones.
    const auto edges = [size](int length) {
        std::vector<int> cuts{0};
        const double centre = length / 2.0;
        // The first grid line at or after 0, found by stepping back from the centre. For length 10
        // and size 4 it is 1, so the cuts are 0, 1, 5, 9 and 10.
        const double first = centre - std::floor(centre / size) * size;
        for (double x = first; x < length; x += size) {
            const int cut = int(std::lround(x));
            // Cuts must rise strictly: a repeated one would make an empty block and a division by
            // zero below.
            if (cut > cuts.back())
                cuts.push_back(cut);
        }
        if (cuts.back() != length)
            cuts.push_back(length);
        return cuts;
    };
    const std::vector<int> xs = edges(w);
    const std::vector<int> ys = edges(h);
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Wide sums, since a block of about 17 million bright pixels would overflow 32 bits.
            // The block is read completely before it is filled, and blocks don't overlap, so
            // working in place is enough.
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = ys[j]; y < ys[j + 1]; ++y) {
                const auto* line = reinterpret_cast<const uint32_t*>(out.constScanLine(y));
                for (int x = xs[i]; x < xs[i + 1]; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (line[x] >> (8 * c)) & 0xff;
            }
            const uint64_t count = uint64_t(ys[j + 1] - ys[j]) * uint64_t(xs[i + 1] - xs[i]);
            uint32_t pixel = 0;
            // Half the count is added to round to nearest: a sum of 10 over 4 pixels gives 3, not
            // 2.
            for (int c = 0; c < 4; ++c)
                pixel |= uint32_t((sum[c] + count / 2) / count) << (8 * c);
            for (int y = ys[j]; y < ys[j + 1]; ++y) {
                auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
                std::fill(line + xs[i], line + xs[i + 1], pixel);
            }
        }
    }
    return out;
}

} // namespace ImageProcessor
