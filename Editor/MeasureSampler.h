#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

// The direction a ruler measures along.
enum class MeasureAxis { horizontal, vertical };

// A run of pixels along an axis, both ends inclusive: its boundaries are `lower` and `upper + 1`.
struct MeasureSpan {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    friend bool operator==(const MeasureSpan&, const MeasureSpan&) = default;
};

// The ruler's view of the pixels: runs of similar colour and colour edges along one row or one
// column of the image. The image is copied once, as premultiplied RGBA with the top row first;
// every query reads that copy and allocates nothing. Positions are pixels along the axis,
// boundary b lying between pixel b - 1 and pixel b; the cross coordinate picks the row (along
// x) or the column (along y). Anything outside the image answers "nothing there". Immutable.
class MeasureSampler {
public:
    // Nothing for an image without pixels or one that cannot be converted.
    static std::unique_ptr<MeasureSampler> create(const QImage& image);

    MeasureSampler(const MeasureSampler&) = delete;
    MeasureSampler& operator=(const MeasureSampler&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The image the pixels came from, so an owner can tell when it has been replaced.
    const QImage& source() const { return m_source; }

    // The run through pixel (x, y) of pixels whose red, green and blue each differ from it by at
    // most `tolerance`, stopped short of an edge as strong as `stopAtEdgesOver` when given.
    std::optional<MeasureSpan> span(std::int64_t x, std::int64_t y, MeasureAxis axis, int tolerance,
                                    std::optional<int> stopAtEdgesOver) const;
    // The nearest boundary within `reach` of `near` that is an edge of at least `floor` (the
    // image's borders always count, as the strongest); the stronger wins a near tie.
    std::optional<double> sharpestEdge(MeasureAxis along, double near, std::int64_t cross, double reach, int floor) const;
    // A colour step that no stronger neighbour in its direction outshines, whose ramp adds up to
    // at least `floor`.
    bool qualifiesAsEdge(MeasureAxis along, std::int64_t at, std::int64_t cross, int floor) const;
    // The boundary moved onto the strongest step in its direction at most two boundaries away.
    std::int64_t refineBoundary(std::int64_t boundary, MeasureAxis along, std::int64_t cross) const;

private:
    struct Line;

    MeasureSampler(QImage source, QImage pixels);

    // One row or column; nothing when the cross coordinate lies outside the image.
    std::optional<Line> line(MeasureAxis along, std::int64_t cross) const;
    bool qualifiesAsEdge(const Line& line, std::int64_t at, int floor) const;
    int rampProminence(const Line& line, std::int64_t at, bool rising) const;

    int m_width = 0;
    int m_height = 0;
    QImage m_source;
    QImage m_pixels; // RGBA8888, premultiplied
};
