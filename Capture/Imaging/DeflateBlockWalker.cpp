/*
 * Finds the bit where a deflate stream's final block starts and the bit where the stream ends, and
 * uses both to reopen the stream for another to follow. walk() goes from block header to block
 * header: stored blocks are jumped by their length, while compressed ones have their Huffman
 * tables built and their codes stepped over without producing output. Reads past the end give zero
 * bits instead of failing, so the loops rely on overrun() to stop. makeContinuable() changes the
 * bytes after a successful walk, so a refused stream is left as it was.
 */
#include "Capture/Imaging/DeflateBlockWalker.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace DeflateBlockWalker {

namespace {

constexpr int maxCodeBits = 15;
// An empty stored block's length and its complement, after its header and padding.
constexpr uchar emptyStoredLength[] = {0x00, 0x00, 0xff, 0xff};
constexpr int endOfBlock = 256;

// Indexed by symbol - 257: symbol 265 takes entry 8 and so has one extra bit to skip.
constexpr std::array<quint8, 29> lengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<quint8, 30> distanceExtraBits = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<quint8, 19> codeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Bits in deflate order: least significant bit of each byte first.
class BitReader {
public:
    BitReader(const uchar* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t position() const { return m_position; }
    // Ending exactly on the last bit is no overrun; the position has to be beyond it.
    bool overrun() const { return m_position > m_size * 8; }

    quint32 peek(int count) const
    {
        const std::size_t byte = m_position >> 3;
        quint64 window = 0;
        // One eight-byte load serves while eight bytes remain; nearer the end the bytes are
        // gathered singly and the missing ones stay zero. At most 7 bits are shifted away, which
        // leaves plenty for the largest count used here, 16. At position 13 the window starts at
        // byte 1 and is shifted by 5.
        if (byte + 8 <= m_size) {
            window = qFromLittleEndian<quint64>(m_data + byte);
        } else {
            for (std::size_t i = 0; byte + i < m_size && i < 8; ++i)
                window |= quint64(m_data[byte + i]) << (8 * i);
        }
        return quint32((window >> (m_position & 7)) & ((quint64(1) << count) - 1));
    }
    void skip(int count) { m_position += std::size_t(count); }
    quint32 take(int count)
    {
        const quint32 value = peek(count);
        skip(count);
        return value;
    }
    // Position 11 becomes 16, and 16 stays 16.
    void alignToByte() { m_position = (m_position + 7) & ~std::size_t(7); }

private:
    const uchar* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// A canonical Huffman code as one lookup over its longest code: each entry holds the symbol
// and its code length; 0 marks a bit pattern no code starts with.
class HuffmanTable {
public:
    // Codes are numbered by length and, within a length, by symbol. Lengths {1, 2, 2} give the
    // codes 0, 10 and 11. The table then has four entries: symbol 0 fills indexes 0 and 2, symbol
    // 1 has index 1 and symbol 2 has index 3. `lengths` must hold `count` values of at most 15.
    bool build(const quint8* lengths, int count)
    {
        std::array<int, maxCodeBits + 1> perLength{};
        m_bits = 0;
        for (int s = 0; s < count; ++s) {
            ++perLength[lengths[s]];
            m_bits = std::max(m_bits, int(lengths[s]));
        }
        if (m_bits == 0)
            return true; // an empty code is allowed when it is never used
        // Symbols of length 0 have no code; counting them would shift the first code of every
        // length.
        perLength[0] = 0;
        std::array<quint32, maxCodeBits + 2> next{};
        quint32 code = 0;
        for (int bits = 1; bits <= maxCodeBits; ++bits) {
            code = (code + quint32(perLength[bits - 1])) << 1;
            next[bits] = code;
            // More codes than `bits` bits can tell apart would overlap in the table. Too few are
            // accepted, and their gaps stay 0 for decode() to refuse.
            if (next[bits] + quint32(perLength[bits]) > (quint32(1) << bits))
                return false; // over-subscribed
        }
        m_entries.assign(std::size_t(1) << m_bits, 0);
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (length == 0)
                continue;
            // Codes are sent from their highest bit, but peek() puts the first bit read lowest, so
            // the table is indexed by the reversed code.
            quint32 reversed = 0;
            for (quint32 c = next[length]++, i = 0; i < quint32(length); ++i, c >>= 1)
                reversed = (reversed << 1) | (c & 1);
            // The length takes the low four bits and is at least 1 here, so even symbol 0 gives a
            // non-zero entry. Symbol 1 with length 2 is stored as 18.
            const quint16 entry = quint16((s << 4) | length);
            // The bits above a short code belong to whatever follows it, so each of their values
            // gets the same entry.
            for (std::size_t i = reversed; i < m_entries.size(); i += std::size_t(1) << length)
                m_entries[i] = entry;
        }
        return true;
    }

    // The next symbol, or -1 when the bits start no code.
    int decode(BitReader& in) const
    {
        if (m_bits == 0)
            return -1;
        // Peeks as many bits as the longest code has, then skips just the length of the one found.
        // The last code of a stream can therefore be read although fewer than m_bits bits remain.
        const quint16 entry = m_entries[in.peek(m_bits)];
        if (entry == 0)
            return -1;
        in.skip(entry & 15);
        return entry >> 4;
    }

private:
    std::vector<quint16> m_entries;
    int m_bits = 0;
};

bool readDynamicTables(BitReader& in, HuffmanTable& literals, HuffmanTable& distances)
{
    const int literalCount = int(in.take(5)) + 257;
    const int distanceCount = int(in.take(5)) + 1;
    const int lengthCodeCount = int(in.take(4)) + 4;
    // The five-bit fields can ask for up to 288 and 32 lengths, more than the array below has room
    // for.
    if (literalCount > 286 || distanceCount > 30)
        return false;
    // Lengths the stream leaves out stay 0, meaning that the symbol is unused.
    std::array<quint8, 19> codeLengths{};
    for (int i = 0; i < lengthCodeCount; ++i)
        codeLengths[codeLengthOrder[std::size_t(i)]] = quint8(in.take(3));
    HuffmanTable lengthCode;
    if (!lengthCode.build(codeLengths.data(), 19))
        return false;

    // Literal and distance lengths are read as one run, because a repeat may begin in the first
    // set and end in the second.
    std::array<quint8, 286 + 30> lengths{};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 0 || in.overrun())
            return false;
        if (symbol < 16) {
            lengths[std::size_t(i++)] = quint8(symbol);
            continue;
        }
        quint8 value = 0;
        int repeat = 0;
        if (symbol == 16) {
            // Symbol 16 repeats the length before it, and at the start there is none.
            if (i == 0)
                return false;
            value = lengths[std::size_t(i - 1)];
            repeat = 3 + int(in.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(in.take(3));
        } else {
            repeat = 11 + int(in.take(7));
        }
        // Checked before the fill, so a repeat cannot write past the lengths that were announced.
        if (i + repeat > total)
            return false;
        std::memset(lengths.data() + i, value, std::size_t(repeat));
        i += repeat;
    }
    // Without a code for the end of the block, no block could finish.
    if (lengths[endOfBlock] == 0)
        return false;
    return literals.build(lengths.data(), literalCount) && distances.build(lengths.data() + literalCount, distanceCount);
}

// Symbols 286 and 287 get lengths because the numbering of the 9-bit codes depends on them;
// skipCodes() refuses them if they occur.
void fixedTables(HuffmanTable& literals, HuffmanTable& distances)
{
    std::array<quint8, 288> lengths{};
    std::memset(lengths.data(), 8, 144);
    std::memset(lengths.data() + 144, 9, 112);
    std::memset(lengths.data() + 256, 7, 24);
    std::memset(lengths.data() + 280, 8, 8);
    literals.build(lengths.data(), 288);
    std::array<quint8, 30> distanceLengths{};
    distanceLengths.fill(5);
    distances.build(distanceLengths.data(), 30);
}

bool skipCodes(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances)
{
    for (;;) {
        // Zeros read past the end may decode as literals for ever, so this test is what ends the
        // loop on a cut-off stream.
        if (in.overrun())
            return false;
        const int symbol = literals.decode(in);
        if (symbol < 0)
            return false;
        if (symbol < endOfBlock)
            continue;
        if (symbol == endOfBlock)
            return true;
        if (symbol > 285)
            return false;
        // A length symbol is followed by its extra bits, a distance code and that code's extra
        // bits. Missing any of them would put each later code out of step.
        in.skip(lengthExtraBits[std::size_t(symbol - 257)]);
        const int distance = distances.decode(in);
        if (distance < 0 || distance >= 30)
            return false;
        in.skip(distanceExtraBits[std::size_t(distance)]);
    }
}

} // namespace

std::optional<Extent> walk(const uchar* data, std::size_t size)
{
    BitReader in(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    for (;;) {
        // Noted before the final mark is read, since makeContinuable() has to clear that very bit.
        const std::size_t header = in.position();
        const bool final = in.take(1) != 0;
        switch (in.take(2)) {
        case 0: {
            in.alignToByte();
            const quint32 length = in.take(16);
            const quint32 complement = in.take(16);
            if ((length ^ 0xffffu) != complement)
                return std::nullopt;
            // May jump past the end when the block is cut off; the overrun test after the switch
            // catches that.
            in.skip(int(length * 8));
            break;
        }
        case 1:
            fixedTables(literals, distances);
            if (!skipCodes(in, literals, distances))
                return std::nullopt;
            break;
        case 2:
            if (!readDynamicTables(in, literals, distances) || !skipCodes(in, literals, distances))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
        if (in.overrun())
            return std::nullopt;
        if (final)
            return Extent{header, in.position()};
    }
}

std::optional<std::size_t> makeContinuable(uchar* data, std::size_t size)
{
    const auto extent = walk(data, size);
    if (!extent)
        return std::nullopt;
    data[extent->finalBlockBit / 8] &= uchar(~(1u << (extent->finalBlockBit % 8)));
    // The stored block's three zero header bits right after the last code, then zeros to the
    // byte boundary; a header that spills over takes one byte more.
    if (extent->endBit % 8)
        data[extent->endBit / 8] &= uchar((1u << (extent->endBit % 8)) - 1);
    // With endBit 13 the three header bits end exactly at bit 16, so both sizes are 2. With endBit
    // 14 they reach bit 17, so `length` is 3 and the added byte is cleared. That byte and the four
    // below are the most that is ever added, which is what continuationRoom allows for.
    const std::size_t used = (extent->endBit + 7) / 8;
    std::size_t length = (extent->endBit + 3 + 7) / 8;
    if (length > used)
        data[length - 1] = 0;
    std::memcpy(data + length, emptyStoredLength, sizeof emptyStoredLength);
    length += sizeof emptyStoredLength;
    return length;
}

} // namespace DeflateBlockWalker
