/*
 * Rebuilds a model file in memory with chosen parts dropped. Both entry points check the table of
 * offsets with partsOf, which turns it into index, offset and length, and then hand assemble a
 * callback that copies one part's bytes, from memory or from disk. The table must be checked
 * first, since the copying relies on its ranges. A malformed table or a failed read gives no
 * result rather than a partial one.
 */
#include "OCR/ModelFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace OCR {

namespace {

constexpr std::uint32_t kMostParts = 1000;  // what the recogniser itself accepts
constexpr qint64 kLargestFile = qint64(1) << 30;

struct Part {
    int index = 0;
    qint64 offset = 0;
    qint64 length = 0;
};

// The count, then one 64-bit offset per slot, absent ones included: 2 slots take 4 + 2 * 8 = 20
// bytes.
std::size_t headerSize(std::uint32_t parts) { return sizeof(std::uint32_t) + parts * sizeof(std::int64_t); }

// The parts of a file of `size` bytes whose table is `header`, or none when the table is not
// one: too many parts, or offsets outside the file or out of order.
std::optional<std::vector<Part>> partsOf(const char* header, std::size_t available, qint64 size)
{
    if (available < sizeof(std::uint32_t))
        return std::nullopt;
    const std::uint32_t count = qFromLittleEndian<std::uint32_t>(header);
    if (count == 0 || count > kMostParts || available < headerSize(count))
        return std::nullopt;
    std::vector<Part> parts;
    // No part may start inside the table, so the first offset is held against the table's end.
    qint64 last = qint64(headerSize(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const qint64 offset = qFromLittleEndian<qint64>(header + sizeof(std::uint32_t) + i * sizeof(std::int64_t));
        // An absent slot leaves `last` alone, so the part before it runs on to the next present
        // one.
        if (offset == -1)
            continue;
        // Equal offsets pass and make an empty part, as does a final offset equal to the size.
        if (offset < last || offset > size)
            return std::nullopt;
        if (!parts.empty())
            parts.back().length = offset - parts.back().offset;
        parts.push_back({int(i), offset, 0});
        last = offset;
    }
    // No offset follows the last part, so it ends with the file. A table of absent slots gives an
    // empty list, which still counts as valid.
    if (!parts.empty())
        parts.back().length = size - parts.back().offset;
    return parts;
}

// The file anew from its kept parts; `read` fills a part's bytes.
std::optional<std::vector<char>> assemble(std::uint32_t count, const std::vector<Part>& parts, const std::vector<int>& leftOut,
                                          const std::function<bool(const Part&, char*)>& read)
{
    // Slots keep their index and count; a left-out part just stays at -1. With 3 slots the table
    // ends at 28: parts of 10, 50 and 5 bytes without the middle one get offsets 28, -1 and 38,
    // and a size of 43.
    std::vector<qint64> offsets(count, -1);
    qint64 size = qint64(headerSize(count));
    std::vector<Part> kept;
    for (const Part& part : parts) {
        if (std::find(leftOut.begin(), leftOut.end(), part.index) != leftOut.end())
            continue;
        offsets[std::size_t(part.index)] = size;
        size += part.length;
        kept.push_back(part);
    }
    std::vector<char> out(static_cast<std::size_t>(size));
    qToLittleEndian<std::uint32_t>(count, out.data());
    for (std::uint32_t i = 0; i < count; ++i)
        qToLittleEndian<qint64>(offsets[i], out.data() + sizeof(std::uint32_t) + i * sizeof(std::int64_t));
    for (const Part& part : kept) {
        if (!read(part, out.data() + offsets[std::size_t(part.index)]))
            return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::vector<char>> ModelFile::withoutParts(const std::vector<char>& file, const std::vector<int>& leftOut)
{
    const std::optional<std::vector<Part>> parts = partsOf(file.data(), file.size(), qint64(file.size()));
    if (!parts)
        return std::nullopt;
    return assemble(qFromLittleEndian<std::uint32_t>(file.data()), *parts, leftOut, [&](const Part& part, char* to) {
        std::memcpy(to, file.data() + part.offset, std::size_t(part.length));
        return true;
    });
}

std::optional<std::vector<char>> ModelFile::readWithout(const std::string& path, const std::vector<int>& leftOut)
{
    const QString name = QString::fromStdString(path);
    QFile file(name);
    if (!QFileInfo(name).isFile() || file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the table and the parts that are kept are read: the word list alone is most of a file.
    const QByteArray count = file.read(sizeof(std::uint32_t));
    if (count.size() != qsizetype(sizeof(std::uint32_t)))
        return std::nullopt;
    const std::uint32_t n = qFromLittleEndian<std::uint32_t>(count.constData());
    // Checked before the table is read, so a wrong count cannot ask for more than 4 + 1000 * 8 =
    // 8004 bytes.
    if (n == 0 || n > kMostParts)
        return std::nullopt;
    // A short read here is caught by partsOf, which compares the bytes it was given with the size
    // the count calls for.
    const QByteArray header = count + file.read(qint64(headerSize(n) - sizeof(std::uint32_t)));
    const std::optional<std::vector<Part>> parts = partsOf(header.constData(), std::size_t(header.size()), file.size());
    if (!parts)
        return std::nullopt;
    return assemble(n, *parts, leftOut, [&](const Part& part, char* to) {
        return file.seek(part.offset) && file.read(to, part.length) == part.length;
    });
}

} // namespace OCR
