/*
 * Answers questions about colour runs and colour steps along one row or column of an image. create
 * normalises the image into a four-byte pixel copy, and line wraps a row or column of it as a
 * first pixel, a stride and a length, so the same arithmetic serves both axes. span grows a run
 * outwards from a pixel, while sharpestEdge and refineBoundary choose a boundary by the strength
 * of its step. span and sharpestEdge both leave the question of what counts as an edge to
 * qualifiesAsEdge.
 */
#include "Editor/MeasureSampler.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Stronger than any real step, so an image border wins every near tie.
constexpr int kBorderStrength = 256;
// Distances in pixels that differ by no more than this count as equal, so floating-point rounding
// does not decide between two boundaries.
constexpr double kTie = 0.0001;

} // namespace

// One row or column of the copy: pixel i along it, boundaries 0 to length.
struct MeasureSampler::Line {
    // Borrowed from the sampler's pixel copy, so a Line must not outlive the sampler.
    const uchar* first = nullptr;
    std::int64_t stride = 0; // bytes from one pixel to the next along the line
    std::int64_t length = 0;

    const uchar* pixel(std::int64_t i) const { return first + i * stride; }
    bool interior(std::int64_t b) const { return b >= 1 && b < length; }

    // The largest channel difference across boundary b; 0 outside the interior.
    int step(std::int64_t b) const
    {
        // Boundaries 0 and length have a pixel on one side only; reading the other would leave the
        // line.
        if (!interior(b))
            return 0;
        const uchar* p = pixel(b);
        const uchar* q = pixel(b - 1);
        // Alpha is ignored. From (10, 20, 30) to (14, 18, 90) the differences are 4, 2 and 60, so
        // the step is 60.
        return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
    }

    // Brighter (or equal) across boundary b; a boundary without a step counts as rising.
    bool rising(std::int64_t b) const
    {
        if (!interior(b))
            return true;
        const uchar* p = pixel(b);
        const uchar* q = pixel(b - 1);
        // The channel sum decides, so single channels may run the other way: (0, 0, 90) to (50,
        // 50, 0) rises by 10 although blue falls.
        return (p[0] + p[1] + p[2]) - (q[0] + q[1] + q[2]) >= 0;
    }
};

std::unique_ptr<MeasureSampler> MeasureSampler::create(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return nullptr;
    QImage pixels = image;
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels = pixels.convertedToColorSpace(QColorSpace::SRgb);
    // Line relies on this layout: bytes 0 to 2 are red, green and blue, and pixels in a row are 4
    // bytes apart.
    pixels = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Queries check their indices against the source's size, so the copy must have exactly that
    // size.
    if (pixels.isNull() || pixels.size() != image.size())
        return nullptr;
    return std::unique_ptr<MeasureSampler>(new MeasureSampler(image, std::move(pixels)));
}

// m_width and m_height are declared before m_source, so the size is read before source is moved
// from.
MeasureSampler::MeasureSampler(QImage source, QImage pixels)
    : m_width(source.width()), m_height(source.height()), m_source(std::move(source)), m_pixels(std::move(pixels))
{
}

std::optional<MeasureSampler::Line> MeasureSampler::line(MeasureAxis along, std::int64_t cross) const
{
    const bool horizontal = along == MeasureAxis::horizontal;
    if (cross < 0 || cross >= (horizontal ? m_height : m_width))
        return std::nullopt;
    if (horizontal)
        return Line{m_pixels.constScanLine(int(cross)), 4, m_width};
    // Down a column the stride is the full scan line in bytes, including any padding at its end.
    return Line{m_pixels.constBits() + cross * 4, m_pixels.bytesPerLine(), m_height};
}

std::optional<MeasureSpan> MeasureSampler::span(std::int64_t x, std::int64_t y, MeasureAxis axis, int tolerance,
                                                std::optional<int> stopAtEdgesOver) const
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return std::nullopt;
    const bool horizontal = axis == MeasureAxis::horizontal;
    // The range check above covers the cross coordinate, so line has a value here.
    const Line l = *line(axis, horizontal ? y : x);
    const std::int64_t seedAt = horizontal ? x : y;
    const uchar* seed = l.pixel(seedAt);
    // Pixels are compared with the seed, not with their neighbour, so a slow gradient cannot carry
    // the run along: with tolerance 10, greys 100, 106, 112 starting at 100 end the run at 106.
    const auto similar = [&](std::int64_t i) {
        const uchar* p = l.pixel(i);
        return std::abs(p[0] - seed[0]) <= tolerance && std::abs(p[1] - seed[1]) <= tolerance && std::abs(p[2] - seed[2]) <= tolerance;
    };
    // An edge between two similar pixels still ends the run when a floor is given.
    const auto edgeAt = [&](std::int64_t boundary) { return stopAtEdgesOver && qualifiesAsEdge(l, boundary, *stopAtEdgesOver); };

    MeasureSpan run{seedAt, seedAt};
    // The boundary crossed is run.lower on the way down but run.upper + 1 on the way up.
    while (run.lower > 0 && similar(run.lower - 1) && !edgeAt(run.lower))
        --run.lower;
    while (run.upper < l.length - 1 && similar(run.upper + 1) && !edgeAt(run.upper + 1))
        ++run.upper;
    return run;
}

bool MeasureSampler::qualifiesAsEdge(MeasureAxis along, std::int64_t at, std::int64_t cross, int floor) const
{
    const auto l = line(along, cross);
    return l && qualifiesAsEdge(*l, at, floor);
}

bool MeasureSampler::qualifiesAsEdge(const Line& l, std::int64_t at, int floor) const
{
    if (!l.interior(at))
        return false;
    const int step = l.step(at);
    if (step == 0)
        return false;
    const bool rising = l.rising(at);
    // A stronger neighbour running the same way is the edge, not this one.
    for (const std::int64_t q : {at - 1, at + 1}) {
        // Only a strictly stronger neighbour disqualifies, so two equal steps side by side can
        // both be edges.
        if (l.interior(q) && l.step(q) > step && l.rising(q) == rising)
            return false;
    }
    return rampProminence(l, at, rising) >= std::max(floor, 1);
}

// Adds up to two steps on either side, stopping at the first flat or opposite one, so a soft edge
// spread over several pixels counts with its whole contrast. Rising steps of 10, 30 and 15 between
// flat pixels give 55 at the middle.
int MeasureSampler::rampProminence(const Line& l, std::int64_t at, bool rising) const
{
    int sum = l.step(at);
    for (const int direction : {-1, 1}) {
        for (int k = 1; k <= 2; ++k) {
            const std::int64_t q = at + k * direction;
            if (!l.interior(q) || l.step(q) == 0 || l.rising(q) != rising)
                break;
            sum += l.step(q);
        }
    }
    return sum;
}

std::int64_t MeasureSampler::refineBoundary(std::int64_t boundary, MeasureAxis along, std::int64_t cross) const
{
    const auto l = line(along, cross);
    if (!l || !l->interior(boundary))
        return boundary;
    const bool rising = l->rising(boundary);
    std::int64_t best = boundary;
    int bestStep = l->step(boundary);
    // The search stays within 1 to length - 1, so an interior boundary is never moved onto the
    // image border.
    for (std::int64_t c = std::max<std::int64_t>(boundary - 2, 1); c <= std::min<std::int64_t>(boundary + 2, l->length - 1); ++c) {
        if (c == boundary || l->rising(c) != rising)
            continue;
        const int step = l->step(c);
        // Equal steps: the closer one, and between two as close the lower one.
        if (step > bestStep || (step == bestStep && std::abs(c - boundary) < std::abs(best - boundary))) {
            best = c;
            bestStep = step;
        }
    }
    return best;
}

std::optional<double> MeasureSampler::sharpestEdge(MeasureAxis along, double near, std::int64_t cross, double reach, int floor) const
{
    const auto l = line(along, cross);
    // Written as a negation so that a NaN reach is refused as well.
    if (!l || l->length < 1 || !(reach >= 0) || !std::isfinite(reach) || !std::isfinite(near))
        return std::nullopt;
    // Clamped while still floating point: a far position must not overflow the index.
    const double lo = std::max(std::ceil(near - reach), 0.0);
    const double hi = std::min(std::floor(near + reach), double(l->length));
    // Fails when no whole boundary lies in reach: near 10.5 with reach 0.2 gives lo 11 and hi 10.
    if (!(lo <= hi))
        return std::nullopt;

    std::optional<std::int64_t> chosen;
    double chosenDistance = 0;
    int chosenStrength = 0;
    for (std::int64_t b = std::int64_t(lo); b <= std::int64_t(hi); ++b) {
        int strength = kBorderStrength;
        if (b != 0 && b != l->length) {
            if (!qualifiesAsEdge(*l, b, floor))
                continue;
            // The floor was tested against the whole ramp, but ranking uses the single step, at
            // most 255 and so below a border's strength.
            strength = l->step(b);
        }
        const double distance = std::abs(double(b) - near);
        const bool nearer = distance < chosenDistance - kTie;
        // For near 10.5, boundaries 10 and 11 are both 0.5 away and the stronger wins; at equal
        // strength the lower one, met first, stays.
        const bool tiedButStronger = std::abs(distance - chosenDistance) <= kTie && strength > chosenStrength;
        if (!chosen || nearer || tiedButStronger) {
            chosen = b;
            chosenDistance = distance;
            chosenStrength = strength;
        }
    }
    if (!chosen)
        return std::nullopt;
    return double(*chosen);
}
