#include "Capture/Imaging/PngWriter.h"

#include "Capture/Imaging/ImageExtensions.h"

#include <QColorSpace>
#include <QtEndian>

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace PngWriter {

namespace {

constexpr int compressionLevel = 1;
constexpr qsizetype maximumChunk = qsizetype(1) << 30;
constexpr uchar filterSub = 1;
constexpr uchar filterUp = 2;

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
std::optional<QByteArray> iccpChunkData(const QImage& image, libdeflate_compressor* compressor)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return std::nullopt;
    const QByteArray profile = space.iccProfile();
    if (profile.isEmpty())
        return std::nullopt;
    auto compressed = zlibCompress(compressor, reinterpret_cast<const uchar*>(profile.constData()), size_t(profile.size()));
    if (!compressed)
        return std::nullopt;
    QByteArray data("ICC Profile");
    data.append('\0'); // name terminator
    data.append('\0'); // compression method: deflate
    data.append(*compressed);
    return data;
}

} // namespace

std::optional<QByteArray> encode(const QImage& image)
{
    if (!ImageExtensions::isUsable(image))
        return std::nullopt;
    const bool alpha = ImageExtensions::hasAlpha(image);
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (pixels.isNull())
        return std::nullopt;

    const int width = pixels.width();
    const int height = pixels.height();
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    const size_t filteredRow = rowBytes + 1;
    std::vector<uchar> filtered;
    try {
        filtered.resize(filteredRow * size_t(height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // Per row, Sub or Up, whichever leaves smaller residues: flat areas and repeated rows
    // turn into runs of zeros either way, and the choice costs one pass of the row.
    const size_t pixelBytes = alpha ? 4 : 3;
    std::vector<uchar> sub(rowBytes);
    for (int y = 0; y < height; ++y) {
        uchar* out = filtered.data() + filteredRow * size_t(y);
        const uchar* row = pixels.constScanLine(y);
        const uchar* above = y > 0 ? pixels.constScanLine(y - 1) : nullptr;
        quint64 upCost = 0;
        quint64 subCost = 0;
        for (size_t i = 0; i < rowBytes; ++i) {
            const uchar up = uchar(row[i] - (above ? above[i] : 0));
            const uchar left = uchar(row[i] - (i >= pixelBytes ? row[i - pixelBytes] : 0));
            out[1 + i] = up;
            sub[i] = left;
            upCost += residueCost(up);
            subCost += residueCost(left);
        }
        out[0] = filterUp;
        if (subCost < upCost) {
            out[0] = filterSub;
            std::memcpy(out + 1, sub.data(), rowBytes);
        }
    }

    const Compressor compressor(libdeflate_alloc_compressor(compressionLevel));
    if (!compressor)
        return std::nullopt;
    const auto idat = zlibCompress(compressor.get(), filtered.data(), filtered.size());
    if (!idat)
        return std::nullopt;
    filtered = {};

    QByteArray png;
    png.reserve(idat->size() + 1024);
    png.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendUInt32(header, quint32(width));
    appendUInt32(header, quint32(height));
    header.append(char(8));             // bit depth
    header.append(char(alpha ? 6 : 2)); // RGBA or RGB
    header.append(3, '\0');             // deflate, adaptive filtering, no interlace
    appendChunk(png, "IHDR", header.constData(), header.size());
    if (const auto icc = iccpChunkData(image, compressor.get()))
        appendChunk(png, "iCCP", icc->constData(), icc->size());
    for (qsizetype offset = 0; offset < idat->size(); offset += maximumChunk)
        appendChunk(png, "IDAT", idat->constData() + offset, std::min(maximumChunk, idat->size() - offset));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace PngWriter
