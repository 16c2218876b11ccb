#include "Capture/Imaging/PngWriter.h"

#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/DeflateBlockWalker.h"
#include "Capture/Imaging/ImageExtensions.h"

#include <QColorSpace>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <limits>
#include <memory>
#include <vector>

namespace PngWriter {

namespace {

constexpr int compressionLevel = 1;
constexpr qsizetype maximumChunk = qsizetype(1) << 30;
constexpr uchar filterSub = 1;
constexpr uchar filterUp = 2;
// Below this many filtered bytes a band is not worth a thread of its own.
constexpr std::size_t minimumBandBytes = std::size_t(256) << 10;
constexpr quint32 adlerModulus = 65521;

// A filtered byte read as a signed residue: small magnitudes compress best.
inline unsigned residueCost(uchar value) { return value < 128 ? value : 256u - value; }

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

void appendUInt32(QByteArray& out, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&big), 4);
}

void appendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size)
{
    appendUInt32(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const quint32 crc = libdeflate_crc32(0, out.constData() + start, size_t(size + 4));
    appendUInt32(out, crc);
}

std::optional<QByteArray> zlibCompress(libdeflate_compressor* compressor, const uchar* data, size_t size)
{
    const size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    if (bound > size_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    const size_t written = libdeflate_zlib_compress(compressor, data, size, out.data(), bound);
    if (written == 0)
        return std::nullopt;
    out.resize(qsizetype(written));
    return out;
}

// An ICC profile, for images whose colours would otherwise be read as sRGB.
std::optional<QByteArray> iccpChunkData(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return std::nullopt;
    const QByteArray profile = space.iccProfile();
    if (profile.isEmpty())
        return std::nullopt;
    const Compressor compressor(libdeflate_alloc_compressor(compressionLevel));
    if (!compressor)
        return std::nullopt;
    auto compressed = zlibCompress(compressor.get(), reinterpret_cast<const uchar*>(profile.constData()), size_t(profile.size()));
    if (!compressed)
        return std::nullopt;
    QByteArray data("ICC Profile");
    data.append('\0'); // name terminator
    data.append('\0'); // compression method: deflate
    data.append(*compressed);
    return data;
}

// The Adler-32 of two pieces joined, from the checksum of each and the second's length.
quint32 adler32Combine(quint32 first, quint32 second, std::size_t secondLength)
{
    const quint64 length = secondLength % adlerModulus;
    const quint64 a1 = first & 0xffff;
    const quint64 b1 = first >> 16;
    const quint64 a2 = second & 0xffff;
    const quint64 b2 = second >> 16;
    const quint64 a = (a1 + a2 + adlerModulus - 1) % adlerModulus;
    const quint64 b = (b1 + b2 + length * a1 + adlerModulus - length) % adlerModulus;
    return quint32((b << 16) | a);
}

// How one row of the source becomes the PNG's bytes (RGB or RGBA, 8 bits each).
enum class RowLayout {
    bgrxToRgb, // 32-bit ARGB in memory order B, G, R, X
    rgbxToRgb, // R, G, B, X
    copy,      // already RGB888 or RGBA8888
};

void packRow(const uchar* source, uchar* out, int width, RowLayout layout, std::size_t rowBytes)
{
    switch (layout) {
    case RowLayout::bgrxToRgb:
        for (int x = 0; x < width; ++x, source += 4, out += 3) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
        }
        return;
    case RowLayout::rgbxToRgb:
        for (int x = 0; x < width; ++x, source += 4, out += 3) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
        }
        return;
    case RowLayout::copy:
        std::memcpy(out, source, rowBytes);
        return;
    }
}

struct Pixels {
    QImage image;
    RowLayout layout = RowLayout::copy;
    bool alpha = false;
    std::size_t pixelBytes = 3;
};

// The source in a layout the rows can be packed from, converting the whole image only for
// formats no row packer reads.
std::optional<Pixels> pixelsFor(const QImage& image)
{
    Pixels p;
    p.alpha = !ImageExtensions::isOpaque(image);
    if (p.alpha) {
        p.image = image.convertToFormat(QImage::Format_RGBA8888); // PNG alpha is not premultiplied
        p.pixelBytes = 4;
    } else {
        switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: // opaque: premultiplied colours are the colours
            p.image = image;
            p.layout = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? RowLayout::bgrxToRgb : RowLayout::copy;
            break;
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            p.image = image;
            p.layout = RowLayout::rgbxToRgb;
            break;
        default:
            break;
        }
        if (p.layout == RowLayout::copy)
            p.image = image.convertToFormat(QImage::Format_RGB888);
    }
    if (p.image.isNull())
        return std::nullopt;
    return p;
}

// One band of rows, filtered and deflated on its own; every band but the last ends on a byte
// with no final mark, so the bands join into one stream.
struct Band {
    int firstRow = 0;
    int endRow = 0;
    QByteArray deflated;
    quint32 adler = 1;
    std::size_t filteredLength = 0;
    bool ok = false;
};

void encodeBand(const Pixels& p, Band& band, bool last)
{
    const int width = p.image.width();
    const std::size_t rowBytes = std::size_t(width) * p.pixelBytes;
    const std::size_t filteredRow = rowBytes + 1;
    const std::size_t rows = std::size_t(band.endRow - band.firstRow);
    std::vector<uchar> filtered(filteredRow * rows);
    std::vector<uchar> current(rowBytes);
    std::vector<uchar> above(rowBytes);
    std::vector<uchar> sub(rowBytes);
    const bool hasAbove = band.firstRow > 0;
    if (hasAbove)
        packRow(p.image.constScanLine(band.firstRow - 1), above.data(), width, p.layout, rowBytes);

    // Per row, Sub or Up, whichever leaves smaller residues: flat areas and repeated rows
    // turn into runs of zeros either way, and the choice costs one pass of the row.
    const std::size_t pixelBytes = p.pixelBytes;
    for (int y = band.firstRow; y < band.endRow; ++y) {
        packRow(p.image.constScanLine(y), current.data(), width, p.layout, rowBytes);
        const uchar* row = current.data();
        const uchar* up = (y > band.firstRow || hasAbove) ? above.data() : nullptr;
        uchar* out = filtered.data() + filteredRow * std::size_t(y - band.firstRow);
        quint64 upCost = 0;
        quint64 subCost = 0;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const uchar u = uchar(row[i] - (up ? up[i] : 0));
            const uchar left = uchar(row[i] - (i >= pixelBytes ? row[i - pixelBytes] : 0));
            out[1 + i] = u;
            sub[i] = left;
            upCost += residueCost(u);
            subCost += residueCost(left);
        }
        out[0] = filterUp;
        if (subCost < upCost) {
            out[0] = filterSub;
            std::memcpy(out + 1, sub.data(), rowBytes);
        }
        std::swap(current, above);
    }
    band.filteredLength = filtered.size();
    band.adler = quint32(libdeflate_adler32(1, filtered.data(), filtered.size()));

    const Compressor compressor(libdeflate_alloc_compressor(compressionLevel));
    if (!compressor)
        return;
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), filtered.size())
        + DeflateBlockWalker::continuationRoom;
    if (bound > std::size_t(std::numeric_limits<qsizetype>::max()))
        return;
    band.deflated = QByteArray(qsizetype(bound), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(band.deflated.data());
    std::size_t written = libdeflate_deflate_compress(compressor.get(), filtered.data(), filtered.size(), out, bound);
    if (written == 0)
        return;
    if (!last) {
        const auto continuable = DeflateBlockWalker::makeContinuable(out, written);
        if (!continuable)
            return;
        written = *continuable;
    }
    band.deflated.resize(qsizetype(written));
    band.ok = true;
}

// The zlib stream of the whole image: a header, the bands in order and the checksum.
std::optional<QByteArray> zlibStream(const Pixels& p, int maximumBands)
{
    const int height = p.image.height();
    const std::size_t filteredBytes = (std::size_t(p.image.width()) * p.pixelBytes + 1) * std::size_t(height);
    const int wanted = maximumBands > 0 ? maximumBands : CaptureWorkers::pool().maxThreadCount();
    const int count = int(std::clamp<std::size_t>(filteredBytes / minimumBandBytes, 1, std::size_t(std::min(wanted, height))));
    const int rowsPerBand = (height + count - 1) / count;
    std::vector<Band> bands;
    for (int y = 0; y < height; y += rowsPerBand) {
        Band& band = bands.emplace_back();
        band.firstRow = y;
        band.endRow = std::min(height, y + rowsPerBand);
    }

    // Whoever comes first takes the next band: the calling thread and the workers it asked in.
    // A worker that comes once every band is taken has nothing to do, and touches only the
    // shared counter, so this frame may be gone by then.
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        const Pixels* pixels = nullptr;
        std::vector<Band>* bands = nullptr;
        std::latch done;
        explicit Shared(std::ptrdiff_t bands) : done(bands) {}
    };
    auto shared = std::make_shared<Shared>(std::ptrdiff_t(bands.size()));
    shared->count = bands.size();
    shared->pixels = &p;
    shared->bands = &bands;
    auto take = [](Shared& s) {
        for (std::size_t i; (i = s.next.fetch_add(1)) < s.count;) {
            Band& band = (*s.bands)[i];
            try {
                encodeBand(*s.pixels, band, i + 1 == s.count);
            } catch (const std::bad_alloc&) {
                band.ok = false;
            }
            s.done.count_down();
        }
    };
    for (std::size_t i = 1; i < bands.size(); ++i)
        CaptureWorkers::pool().start([shared, take] { take(*shared); });
    take(*shared);
    shared->done.wait(); // only on bands that are being worked

    qsizetype total = 2 + 4;
    quint32 adler = 1;
    for (const Band& band : bands) {
        if (!band.ok)
            return std::nullopt;
        total += band.deflated.size();
        adler = adler32Combine(adler, band.adler, band.filteredLength);
    }
    QByteArray stream;
    stream.reserve(total);
    stream.append("\x78\x01", 2); // deflate, 32 KiB window, fastest
    for (Band& band : bands)
        stream.append(std::exchange(band.deflated, {}));
    appendUInt32(stream, adler);
    return stream;
}

} // namespace

std::optional<QByteArray> encode(const QImage& image, int maximumBands)
{
    if (!ImageExtensions::isUsable(image))
        return std::nullopt;
    std::optional<Pixels> pixels;
    std::optional<QByteArray> idat;
    try {
        pixels = pixelsFor(image);
        if (!pixels)
            return std::nullopt;
        idat = zlibStream(*pixels, maximumBands);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!idat)
        return std::nullopt;

    QByteArray png;
    png.reserve(idat->size() + 1024);
    png.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendUInt32(header, quint32(pixels->image.width()));
    appendUInt32(header, quint32(pixels->image.height()));
    header.append(char(8));                     // bit depth
    header.append(char(pixels->alpha ? 6 : 2)); // RGBA or RGB
    header.append(3, '\0');                     // deflate, adaptive filtering, no interlace
    appendChunk(png, "IHDR", header.constData(), header.size());
    if (const auto icc = iccpChunkData(image))
        appendChunk(png, "iCCP", icc->constData(), icc->size());
    for (qsizetype offset = 0; offset < idat->size(); offset += maximumChunk)
        appendChunk(png, "IDAT", idat->constData() + offset, std::min(maximumChunk, idat->size() - offset));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace PngWriter
