#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>

// Reads a raw deflate stream block by block, without producing its output, to learn where its
// last block starts and where the stream ends to the bit. The PNG writer needs both to join
// streams compressed apart into one: the last block loses its final mark and the next stream
// starts on the byte after an empty stored block.
namespace DeflateBlockWalker {

struct Extent {
    std::size_t finalBlockBit = 0; // the final block's header: its first bit is the final mark
    std::size_t endBit = 0;        // one past the final block's end-of-block code
};

// Nothing when the bytes are not one complete, well-formed stream.
std::optional<Extent> walk(const uchar* data, std::size_t size);

// Room a stream needs beyond its bytes to be made continuable.
inline constexpr std::size_t continuationRoom = 5;

// Rewrites a complete stream in place so that another stream may follow it: the final mark
// cleared, then an empty stored block that ends on a byte. `data` must have continuationRoom
// bytes beyond `size`. The new size, or nothing when the stream is not well-formed.
std::optional<std::size_t> makeContinuable(uchar* data, std::size_t size);

} // namespace DeflateBlockWalker
