/*
 * Checks that a raw deflate stream can be edited so that another one may follow it, and that
 * broken streams are refused. zlib serves as the reference on both sides: it makes the streams,
 * and it inflates the joined result in one pass. Joining goes in a fixed order: add room, make the
 * first stream continuable, cut to the returned length, then append the second.
 */
#include "Capture/Imaging/DeflateBlockWalker.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {

using Bytes = std::vector<uchar>;

// A raw deflate stream of `data` as zlib makes it with the given level and strategy.
Bytes deflateRaw(const Bytes& data, int level, int strategy)
{
    z_stream z{};
    // Negative window bits ask zlib for raw deflate, with no header or checksum around the blocks;
    // the inflating side must use the same value.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    // deflateBound is large enough for the whole output, so a single call with Z_FINISH can reach
    // the end of the stream.
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::optional<Bytes> inflateRaw(const Bytes& stream, std::size_t expected)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return std::nullopt;
    // The spare bytes let a stream that yields too much show it in the comparison with the
    // expected data.
    Bytes out(expected + 64);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    // Inflating stops at the first block marked final. If the first stream kept that mark, the
    // second would be left unread here.
    const bool wholeInput = z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (status != Z_STREAM_END || !wholeInput)
        return std::nullopt;
    return out;
}

Bytes sample(std::size_t size, bool noisy, quint32 seed)
{
    QRandomGenerator rng(seed);
    Bytes data(size);
    // Plain data repeats an 18 character text and shifts it by 0, 1 or 2 every 997 bytes, so it
    // compresses well but is not one endless repeat. Noise hardly compresses.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = noisy ? uchar(rng.generate()) : uchar("screenshot pixels "[i % 18] + (i / 997) % 3);
    return data;
}

} // namespace

TEST(DeflateBlockWalker, JoinedStreamsInflateToTheJoinedData)
{
    struct Case {
        const char* name;
        int level;
        int strategy;
        bool noisy;
        std::size_t size;
    };
    // Stored, fixed and dynamic blocks, many blocks per stream, and streams of one byte; the
    // sizes leave the last code on every bit of its byte across the cases.
    const Case cases[] = {
        {"stored", 0, Z_DEFAULT_STRATEGY, true, 70000},
        {"fixed", 6, Z_FIXED, false, 5000},
        {"fixed, one byte", 6, Z_FIXED, false, 1},
        {"dynamic", 6, Z_DEFAULT_STRATEGY, false, 300000},
        {"dynamic over noise", 1, Z_DEFAULT_STRATEGY, true, 40000},
        {"run lengths", 1, Z_RLE, false, 123457},
        {"empty", 6, Z_DEFAULT_STRATEGY, false, 0},
    };
    for (const Case& c : cases) {
        for (quint32 seed = 1; seed <= 8; ++seed) {
            // The seed also changes the lengths: a case of size 0 gives 1 and 3 bytes at seed 1,
            // and 8 and 24 at seed 8. The second part has the opposite noise setting, so the two
            // halves differ in kind.
            const Bytes first = sample(c.size + seed, c.noisy, seed);
            const Bytes second = sample(c.size / 2 + 3 * seed, !c.noisy, seed + 100);
            Bytes joined = deflateRaw(first, c.level, c.strategy);
            const std::size_t size = joined.size();
            // The room must exist before the call, which edits the buffer in place and may write
            // beyond the old end.
            joined.resize(size + DeflateBlockWalker::continuationRoom);
            const auto length = DeflateBlockWalker::makeContinuable(joined.data(), size);
            ASSERT_TRUE(length) << c.name << " seed " << seed;
            // The second stream has to start exactly at the returned length, so unused room is cut
            // off.
            joined.resize(*length);
            const Bytes tail = deflateRaw(second, c.level, c.strategy);
            joined.insert(joined.end(), tail.begin(), tail.end());

            Bytes expected = first;
            expected.insert(expected.end(), second.begin(), second.end());
            const auto inflated = inflateRaw(joined, expected.size());
            ASSERT_TRUE(inflated) << c.name << " seed " << seed;
            EXPECT_EQ(*inflated, expected) << c.name << " seed " << seed;
        }
    }
}

TEST(DeflateBlockWalker, RefusesStreamsThatAreNotWhole)
{
    const Bytes stream = deflateRaw(sample(20000, false, 3), 6, Z_DEFAULT_STRATEGY);
    // Shows that the whole stream is accepted, so the refusals below come from the cuts.
    ASSERT_TRUE(DeflateBlockWalker::walk(stream.data(), stream.size()));
    for (const std::size_t keep : {std::size_t(0), std::size_t(1), stream.size() / 2, stream.size() - 2})
        EXPECT_FALSE(DeflateBlockWalker::walk(stream.data(), keep)) << "cut to " << keep;
    // The low three bits of 0x07 are all set: one for the final block, two for type 3.
    const uchar reservedType[] = {0x07, 0x00}; // final block of the reserved type 3
    EXPECT_FALSE(DeflateBlockWalker::walk(reservedType, sizeof reservedType));
    // A stored block gives its length twice, the second time inverted. Length 5 needs 0xFFFA after
    // it, and 0 does not match.
    const uchar badStoredLength[] = {0x01, 0x05, 0x00, 0x00, 0x00};
    EXPECT_FALSE(DeflateBlockWalker::walk(badStoredLength, sizeof badStoredLength));
}
