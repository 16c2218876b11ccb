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
#include <optional>
#include <type_traits>
#include <vector>

namespace PngWriter {

namespace {

constexpr int compressionLevel = 1;
constexpr uchar filterSub = 1;
constexpr uchar filterUp = 2;
// Below this many filtered bytes a band is not worth a thread's turn.
constexpr std::size_t minimumBandBytes = std::size_t(128) << 10;
// Parts of a frame differ in how hard they compress: with two bands a worker, one that drew an
// easy band takes another while a hard one is still worked, and the last ends sooner.
constexpr int bandsPerWorker = 2;
constexpr quint32 adlerModulus = 65521;

// A filtered byte read as a signed residue: small magnitudes compress best.
inline quint32 residueCost(uchar value) { return std::min(value, uchar(-value)); }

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

// What a thread needs to work bands, kept for every band it takes in one encoding: a fresh
// page costs more to fault in than to fill, and this is most of what a band touches.
struct BandScratch {
    Compressor compressor;
    std::vector<uchar> filtered;
    std::vector<uchar> current;
    std::vector<uchar> above;
    std::vector<uchar> sub;
};

void encodeBand(const Pixels& p, Band& band, bool last, BandScratch& scratch)
{
    const int width = p.image.width();
    const std::size_t rowBytes = std::size_t(width) * p.pixelBytes;
    const std::size_t filteredRow = rowBytes + 1;
    const std::size_t rows = std::size_t(band.endRow - band.firstRow);
    std::vector<uchar>& filtered = scratch.filtered;
    std::vector<uchar>& current = scratch.current;
    std::vector<uchar>& above = scratch.above;
    std::vector<uchar>& sub = scratch.sub;
    filtered.resize(filteredRow * rows);
    current.resize(rowBytes);
    above.resize(rowBytes);
    sub.resize(rowBytes);
    // Above the image's first row is a row of zeros.
    const bool hasAbove = band.firstRow > 0;
    if (hasAbove)
        packRow(p.image.constScanLine(band.firstRow - 1), above.data(), width, p.layout, rowBytes);
    else
        std::fill(above.begin(), above.end(), uchar(0));

    // Per row, Sub or Up, whichever leaves smaller residues: flat areas and repeated rows
    // turn into runs of zeros either way, and the choice costs one pass of the row.
    const std::size_t pixelBytes = p.pixelBytes;
    for (int y = band.firstRow; y < band.endRow; ++y) {
        packRow(p.image.constScanLine(y), current.data(), width, p.layout, rowBytes);
        const uchar* __restrict row = current.data();
        const uchar* __restrict up = above.data();
        uchar* __restrict out = filtered.data() + filteredRow * std::size_t(y - band.firstRow) + 1;
        uchar* __restrict left = sub.data();
        quint32 upCost = 0;
        quint32 subCost = 0;
        const std::size_t first = std::min(pixelBytes, rowBytes); // nothing to the left of these
        for (std::size_t i = 0; i < first; ++i) {
            out[i] = uchar(row[i] - up[i]);
            left[i] = row[i];
            upCost += residueCost(out[i]);
            subCost += residueCost(left[i]);
        }
        for (std::size_t i = first; i < rowBytes; ++i) {
            const uchar u = uchar(row[i] - up[i]);
            const uchar l = uchar(row[i] - row[i - pixelBytes]);
            out[i] = u;
            left[i] = l;
            upCost += residueCost(u);
            subCost += residueCost(l);
        }
        out[-1] = filterUp;
        if (subCost < upCost) {
            out[-1] = filterSub;
            std::memcpy(out, left, rowBytes);
        }
        std::swap(current, above);
    }
    band.filteredLength = filtered.size();
    band.adler = quint32(libdeflate_adler32(1, filtered.data(), filtered.size()));

    if (!scratch.compressor)
        scratch.compressor.reset(libdeflate_alloc_compressor(compressionLevel));
    if (!scratch.compressor)
        return;
    const std::size_t bound = libdeflate_deflate_compress_bound(scratch.compressor.get(), filtered.size())
        + DeflateBlockWalker::continuationRoom;
    if (bound > std::size_t(std::numeric_limits<qsizetype>::max()))
        return;
    band.deflated = QByteArray(qsizetype(bound), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(band.deflated.data());
    std::size_t written = libdeflate_deflate_compress(scratch.compressor.get(), filtered.data(), filtered.size(), out, bound);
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

// Runs `job(i, scratch)` for every i below `count` on the calling thread and on as many workers
// as can help, whoever comes first taking the next, and returns once all have run. Each thread
// makes one `Scratch` for the jobs it takes. A worker that comes once every job is taken
// touches only the shared counter, so this frame may be gone by then.
template <typename Scratch, typename Job>
void onWorkers(std::size_t count, const Job& job)
{
    static_assert(std::is_nothrow_invocable_v<const Job&, std::size_t, Scratch&>, "a job that throws would never be counted");
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        const Job* job = nullptr;
        std::latch done;
        explicit Shared(std::size_t jobs) : count(jobs), done(std::ptrdiff_t(jobs)) {}
    };
    auto shared = std::make_shared<Shared>(count);
    shared->job = &job;
    auto take = [](Shared& s) {
        std::optional<Scratch> scratch;
        for (std::size_t i; (i = s.next.fetch_add(1)) < s.count;) {
            if (!scratch)
                scratch.emplace();
            (*s.job)(i, *scratch);
            s.done.count_down();
        }
    };
    const std::size_t helpers = std::min(count, std::size_t(std::max(1, CaptureWorkers::pool().maxThreadCount()))) - 1;
    for (std::size_t i = 0; i < helpers; ++i)
        CaptureWorkers::pool().start([shared, take] { take(*shared); });
    take(*shared);
    shared->done.wait(); // only on jobs that are being run
}

// The image's zlib stream as bands deflated side by side, with the checksum of the whole.
struct ZlibStream {
    std::vector<Band> bands;
    quint32 adler = 1;
    qsizetype size = 0; // the header, every band and the checksum
};

constexpr char zlibHeader[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest
constexpr qsizetype zlibChecksumSize = 4;

std::optional<ZlibStream> zlibStream(const Pixels& p, int maximumBands)
{
    const int height = p.image.height();
    const std::size_t filteredBytes = (std::size_t(p.image.width()) * p.pixelBytes + 1) * std::size_t(height);
    const int wanted = maximumBands > 0 ? maximumBands : CaptureWorkers::pool().maxThreadCount() * bandsPerWorker;
    const int count = int(std::clamp<std::size_t>(filteredBytes / minimumBandBytes, 1,
                                                   std::size_t(std::min(wanted, height))));
    const int rowsPerBand = (height + count - 1) / count;
    ZlibStream stream;
    for (int y = 0; y < height; y += rowsPerBand) {
        Band& band = stream.bands.emplace_back();
        band.firstRow = y;
        band.endRow = std::min(height, y + rowsPerBand);
    }
    const std::size_t bands = stream.bands.size();
    onWorkers<BandScratch>(bands, [&](std::size_t i, BandScratch& scratch) noexcept {
        Band& band = stream.bands[i];
        try {
            encodeBand(p, band, i + 1 == bands, scratch);
        } catch (const std::bad_alloc&) {
            band.ok = false;
        }
    });

    stream.size = qsizetype(sizeof zlibHeader) + zlibChecksumSize;
    for (const Band& band : stream.bands) {
        if (!band.ok)
            return std::nullopt;
        stream.size += band.deflated.size();
        stream.adler = adler32Combine(stream.adler, band.adler, band.filteredLength);
    }
    return stream;
}

// The stream as IDAT chunks of at most `chunk` bytes, from `start` in the file's bytes.
class ImageData {
public:
    static constexpr qsizetype chunkFrame = 12; // length, type and checksum

    ImageData(qsizetype start, qsizetype streamSize, qsizetype chunk) : m_start(start), m_size(streamSize), m_chunk(chunk) {}

    qsizetype chunks() const { return (m_size + m_chunk - 1) / m_chunk; }
    qsizetype fileBytes() const { return m_size + chunks() * chunkFrame; }

    // Stream bytes from `at` on, wherever they fall in the chunks.
    void place(char* file, qsizetype at, const char* data, qsizetype size) const
    {
        while (size > 0) {
            const qsizetype n = std::min(size, m_chunk - at % m_chunk);
            std::memcpy(file + m_start + at / m_chunk * (m_chunk + chunkFrame) + 8 + at % m_chunk, data, std::size_t(n));
            at += n;
            data += n;
            size -= n;
        }
    }

    // Each chunk's length, type and checksum, once its bytes are in place.
    void frame(char* file) const
    {
        for (qsizetype c = 0; c < chunks(); ++c) {
            char* chunk = file + m_start + c * (m_chunk + chunkFrame);
            const qsizetype length = std::min(m_chunk, m_size - c * m_chunk);
            qToBigEndian(quint32(length), chunk);
            std::memcpy(chunk + 4, "IDAT", 4);
            qToBigEndian(quint32(libdeflate_crc32(0, chunk + 4, std::size_t(length + 4))), chunk + 8 + length);
        }
    }

private:
    qsizetype m_start;
    qsizetype m_size;
    qsizetype m_chunk;
};

} // namespace

std::optional<QByteArray> encode(const QImage& image, int maximumBands, qsizetype chunkBytes)
{
    if (!ImageExtensions::isUsable(image) || chunkBytes < 1 || chunkBytes > maximumChunkBytes)
        return std::nullopt;
    std::optional<Pixels> pixels;
    std::optional<ZlibStream> stream;
    try {
        pixels = pixelsFor(image);
        if (!pixels)
            return std::nullopt;
        stream = zlibStream(*pixels, maximumBands);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!stream)
        return std::nullopt;

    QByteArray png;
    try {
        QByteArray header;
        appendUInt32(header, quint32(pixels->image.width()));
        appendUInt32(header, quint32(pixels->image.height()));
        header.append(char(8));                     // bit depth
        header.append(char(pixels->alpha ? 6 : 2)); // RGBA or RGB
        header.append(3, '\0');                     // deflate, adaptive filtering, no interlace
        const std::optional<QByteArray> icc = iccpChunkData(image);
        const qsizetype start = 8 + ImageData::chunkFrame + header.size() + (icc ? ImageData::chunkFrame + icc->size() : 0);
        const ImageData data(start, stream->size, chunkBytes);
        png.reserve(start + data.fileBytes() + ImageData::chunkFrame);
        png.append("\x89PNG\r\n\x1a\n", 8);
        appendChunk(png, "IHDR", header.constData(), header.size());
        if (icc)
            appendChunk(png, "iCCP", icc->constData(), icc->size());
        png.resize(start + data.fileBytes());

        // The bands go to their places side by side: the file's pages are new, and each costs
        // a fault, so they are touched on every core rather than one.
        char* file = png.data();
        data.place(file, 0, zlibHeader, sizeof zlibHeader);
        std::vector<qsizetype> at(stream->bands.size());
        qsizetype next = sizeof zlibHeader;
        for (std::size_t i = 0; i < at.size(); ++i) {
            at[i] = next;
            next += stream->bands[i].deflated.size();
        }
        struct NoScratch {};
        onWorkers<NoScratch>(at.size(), [&](std::size_t i, NoScratch&) noexcept {
            QByteArray bytes = std::exchange(stream->bands[i].deflated, {});
            data.place(file, at[i], bytes.constData(), bytes.size());
        });
        char checksum[zlibChecksumSize];
        qToBigEndian(stream->adler, checksum);
        data.place(file, next, checksum, zlibChecksumSize);
        data.frame(file);
        appendChunk(png, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return png;
}

} // namespace PngWriter
