#pragma once

#include "Platform/X11/XcbSupport.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace Platform::X11 {

// How a server lays out the pixels of one depth in a Z pixmap: its setup's pixmap format for the
// depth and its image byte order.
struct ZPixmapLayout {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 0; // bits; every row's length is rounded up to a multiple of it
    bool mostSignificantByteFirst = false;

    // Whether Morvex reads it: 24 or 32 bits deep in 32-bit pixels, rows padded to whole pixels.
    bool isReadable() const;
    // The bytes of one row `width` pixels wide, its padding included.
    std::size_t rowBytes(int width) const;
};

// The pixels of a GetImage reply as an image in place of them: `reply` is the reply's block,
// freed with the image, `pixels` and `length` its data. Pixels in the other byte order than the
// host's are turned round, and padded rows are kept with their padding as the image's stride.
// Null when the layout cannot be read or the data is short of the size.
QImage zPixmapImage(XcbReply<void> reply, std::uint8_t* pixels, std::size_t length, QSize size, const ZPixmapLayout& layout);

} // namespace Platform::X11
