/*
 * Finds the stated resolution by walking the file's own structure: chunks in PNG, segments in
 * JPEG, directory entries in TIFF. The first bytes, not the file name, choose the parser.
 * fromTiff() sees its input only through a Read callback, so the same code serves an open file,
 * bytes in memory and the EXIF block inside a JPEG. Reads past the end yield empty or short
 * results, and the parsers then stop with what they have or with nothing.
 */
#include "Capture/Imaging/ImageResolution.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <functional>

namespace {

// Bounds-checked reads of big- or little-endian integers.
class Bytes {
public:
    Bytes(const QByteArray& data, bool littleEndian = false) : m_data(data), m_little(littleEndian) {}
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= m_data.size(); }
    std::optional<std::uint32_t> u8(qint64 at) const
    {
        if (!has(at, 1))
            return std::nullopt;
        return std::uint8_t(m_data[at]);
    }
    std::optional<std::uint32_t> u16(qint64 at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        const std::uint32_t a = std::uint8_t(m_data[at]), b = std::uint8_t(m_data[at + 1]);
        return m_little ? (b << 8 | a) : (a << 8 | b);
    }
    // Built from two 16-bit reads, each with its own bounds check, so a value cut off in the
    // middle gives nothing. The byte order also decides which half is the high one.
    std::optional<std::uint32_t> u32(qint64 at) const
    {
        const auto hi = u16(m_little ? at + 2 : at), lo = u16(m_little ? at : at + 2);
        if (!hi || !lo)
            return std::nullopt;
        return *hi << 16 | *lo;
    }
    QByteArray slice(qint64 at, qint64 n) const { return has(at, n) ? m_data.mid(at, n) : QByteArray(); }

private:
    // Held by reference, so the array must outlive this reader.
    const QByteArray& m_data;
    bool m_little;
};

// A stated zero is treated as no resolution, which spares callers a division by zero.
std::optional<double> positive(double dpi)
{
    return dpi > 0 ? std::optional<double>(dpi) : std::nullopt;
}

std::optional<double> fromPng(const QByteArray& d)
{
    const Bytes b(d);
    // The first chunk follows the 8-byte signature.
    qint64 at = 8;
    while (b.has(at, 8)) {
        const auto length = b.u32(at);
        const QByteArray type = d.mid(at + 4, 4);
        // pHYs has to come before the image data, so the search ends at the first IDAT.
        if (!length || type == "IDAT" || type == "IEND")
            return std::nullopt;
        if (type == "pHYs") {
            // Length and type take 8 bytes, then come x, y (skipped) and the unit byte, hence
            // offsets 8 and 16.
            const auto x = b.u32(at + 8);
            const auto unit = b.u8(at + 16);
            if (!x || !unit || *unit != 1) // 1: per metre; 0 states only the aspect
                return std::nullopt;
            // An inch is 0.0254 m: 3780 pixels per metre gives 96.012.
            return positive(*x * 0.0254);
        }
        // Length, type and checksum add 12 bytes to the data. The 64-bit sum keeps a length near 4
        // GB from wrapping round to an earlier chunk.
        at += 12 + qint64(*length);
    }
    return std::nullopt;
}

// Reads `n` bytes at an offset; fewer (or none) past the end.
using Read = std::function<QByteArray(qint64 at, qint64 n)>;

// Takes a 2- or 4-byte value, so an empty read gives nothing. Little-endian input is walked from
// its last byte: 01 02 becomes 0x0201.
std::optional<std::uint32_t> number(const QByteArray& bytes, bool little)
{
    if (bytes.size() != 2 && bytes.size() != 4)
        return std::nullopt;
    std::uint32_t v = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = std::uint8_t(bytes[little ? bytes.size() - 1 - i : i]);
        v = v << 8 | byte;
    }
    return v;
}

// TIFF's XResolution in IFD0, in its ResolutionUnit (inches unless it says centimetres; "none"
// states no resolution). The IFD may lie anywhere in the file, so it is read where it is.
std::optional<double> fromTiff(const Read& read)
{
    const QByteArray header = read(0, 8);
    if (header.size() < 8)
        return std::nullopt;
    const bool little = header.startsWith("II");
    if (!little && !header.startsWith("MM"))
        return std::nullopt;
    const auto u16 = [&](qint64 at) { return number(read(at, 2), little); };
    const auto u32 = [&](qint64 at) { return number(read(at, 4), little); };
    if (number(header.mid(2, 2), little) != 42u)
        return std::nullopt;
    const auto ifd = number(header.mid(4, 4), little);
    const auto count = ifd ? u16(*ifd) : std::nullopt;
    if (!count)
        return std::nullopt;
    std::optional<double> x;
    std::uint32_t unit = 2;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: tag at 0, type at 2, value at 8. With
        // the directory at 8, they start at 10, 22, 34.
        const qint64 entry = qint64(*ifd) + 2 + 12 * i;
        const auto tag = u16(entry), type = u16(entry + 2);
        if (!tag || !type)
            return std::nullopt;
        // A rational does not fit the entry, so its value field holds the offset of two 32-bit
        // numbers: 720000 / 10000 is 72. A zero denominator is passed over.
        if (*tag == 0x011A && *type == 5) {
            const auto offset = u32(entry + 8);
            const auto num = offset ? u32(*offset) : std::nullopt;
            const auto den = offset ? u32(qint64(*offset) + 4) : std::nullopt;
            if (num && den && *den != 0)
                x = double(*num) / double(*den);
        } else if (*tag == 0x0128 && *type == 3) {
            // A short is stored in the entry itself. The unit is applied only after the loop,
            // since its entry may come after the resolution's.
            unit = u16(entry + 8).value_or(2);
        }
    }
    if (!x || unit == 1)
        return std::nullopt;
    // 2.54 cm to the inch: 100 per centimetre gives 254.
    return positive(unit == 3 ? *x * 2.54 : *x);
}

// The callback refers to `data`, which must stay alive while it is used. A range crossing the end
// returns only the bytes that exist.
Read from(const QByteArray& data)
{
    return [&data](qint64 at, qint64 n) { return at < 0 || n < 0 || at >= data.size() ? QByteArray() : data.mid(at, n); };
}

std::optional<double> fromJpeg(const QByteArray& d)
{
    const Bytes b(d);
    qint64 at = 2;
    std::optional<double> exif;
    while (b.has(at, 4)) {
        if (std::uint8_t(d[at]) != 0xFF)
            return exif;
        const std::uint32_t marker = std::uint8_t(d[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them, so only their own two bytes are
        // skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the image data: no header follows
            return exif;
        // The length includes its own two bytes, so less than 2 is malformed. A segment of length
        // 16 therefore moves `at` by 18.
        const auto length = b.u16(at + 2);
        if (!length || *length < 2)
            return exif;
        const qint64 body = at + 4;
        // A JFIF density in real units is returned at once and so wins over EXIF. Unit 0 states
        // only an aspect ratio, and the search goes on.
        if (marker == 0xE0 && b.slice(body, 5) == QByteArray("JFIF\0", 5)) {
            const auto units = b.u8(body + 7);
            const auto x = b.u16(body + 8);
            if (units && x && (*units == 1 || *units == 2))
                return positive(*units == 2 ? *x * 2.54 : *x);
        } else if (marker == 0xE1 && b.slice(body, 6) == QByteArray("Exif\0\0", 6) && !exif) {
            // Offsets in EXIF count from its TIFF header, so the slice starts there, behind the
            // 6-byte identifier. A block cut off by the end of the data gives an empty slice and
            // no resolution.
            const QByteArray tiff = b.slice(body + 6, *length - 2 - 6);
            exif = fromTiff(from(tiff));
        }
        at += 2 + *length;
    }
    return exif;
}

} // namespace

std::optional<double> ImageResolution::horizontalDPI(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return fromPng(head);
    if (head.startsWith("\xFF\xD8"))
        return fromJpeg(head);
    if (head.startsWith("II") || head.startsWith("MM"))
        return fromTiff(from(head));
    return std::nullopt;
}

std::optional<double> ImageResolution::horizontalDPI(const QString& filePath)
{
    if (!QFileInfo(filePath).isFile())
        return std::nullopt;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(headLimit);
    // A TIFF directory may lie beyond the head, so the open file is read by seeking instead.
    if (head.startsWith("II") || head.startsWith("MM")) {
        return fromTiff([&file](qint64 at, qint64 n) {
            return at >= 0 && n >= 0 && n <= 4096 && file.seek(at) ? file.read(n) : QByteArray();
        });
    }
    return horizontalDPI(head);
}
