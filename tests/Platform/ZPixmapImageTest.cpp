#include "Platform/X11/ZPixmapImage.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using Platform::X11::ZPixmapLayout;

// The pixel value the server means at (x, y): distinct channels everywhere, alpha where deep.
quint32 valueAt(int x, int y, bool alpha)
{
    const quint32 rgb = (quint32(0x10 + 40 * x) << 16) | (quint32(0x20 + 50 * y) << 8) | quint32(0x30 + 7 * x * y);
    return alpha ? (rgb | 0xff000000u) - (x == 1 ? 0x80000000u : 0u) : rgb;
}

struct Reply {
    void* block = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t length = 0;
};

// A GetImage reply's data as the server lays it out: each value in its byte order, each row
// padded with junk to its pad, after a header the way xcb places one before the data.
Reply replyOf(QSize size, const ZPixmapLayout& layout, std::size_t shortBy = 0)
{
    const std::size_t stride = layout.rowBytes(size.width());
    Reply reply;
    reply.length = stride * std::size_t(size.height()) - shortBy;
    reply.block = std::malloc(32 + stride * std::size_t(size.height()));
    reply.pixels = static_cast<std::uint8_t*>(reply.block) + 32;
    std::memset(reply.pixels, 0xab, stride * std::size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            std::uint8_t* at = reply.pixels + std::size_t(y) * stride + std::size_t(x) * 4;
            const quint32 value = valueAt(x, y, layout.depth == 32);
            if (layout.mostSignificantByteFirst)
                qToBigEndian(value, at);
            else
                qToLittleEndian(value, at);
        }
    }
    return reply;
}

} // namespace

// Whatever the server's byte order and scanline pad, the image holds the pixels it means.
TEST(ZPixmapImage, PixelsInEitherByteOrderAndWithAnyRowPaddingAreReadAsTheServerMeansThem)
{
    const struct {
        const char* name;
        ZPixmapLayout layout;
    } cases[] = {
        {"depth 24, least significant byte first, rows padded to 32 bits", {24, 32, 32, false}},
        {"depth 24, most significant byte first", {24, 32, 32, true}},
        {"depth 24, rows padded to 64 bits", {24, 32, 64, false}},
        {"depth 32, most significant byte first, rows padded to 128 bits", {32, 32, 128, true}},
        {"depth 32, rows padded to 8 bits", {32, 32, 8, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QSize size : {QSize(3, 2), QSize(4, 3), QSize(1, 1)}) {
            const Reply reply = replyOf(size, c.layout);
            const QImage image =
                Platform::X11::zPixmapImage(Platform::X11::XcbReply<void>(reply.block), reply.pixels, reply.length, size, c.layout);
            ASSERT_FALSE(image.isNull()) << size.width() << " x " << size.height();
            ASSERT_EQ(image.size(), size);
            EXPECT_EQ(image.format(), c.layout.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const quint32 want = valueAt(x, y, c.layout.depth == 32) | (c.layout.depth == 32 ? 0 : 0xff000000u);
                    EXPECT_EQ(reinterpret_cast<const quint32*>(image.constScanLine(y))[x], want)
                        << "pixel " << x << "," << y << " of " << size.width() << " x " << size.height();
                }
            }
        }
    }
}

// A layout Morvex does not read, or data short of the size, gives no image.
TEST(ZPixmapImage, AnUnreadableLayoutOrShortDataGivesNoImage)
{
    const QSize size(3, 2);
    const struct {
        const char* name;
        ZPixmapLayout layout;
        std::size_t length;
    } cases[] = {
        {"depth 16", {16, 16, 32, false}, 64},
        {"depth 30", {30, 32, 32, false}, 64},
        {"24 bits a pixel", {24, 24, 32, false}, 64},
        {"a pad that is not a power of two", {24, 32, 24, false}, 64},
        {"no pad", {24, 32, 0, false}, 64},
        {"a byte short of the padded rows", {24, 32, 64, false}, 2 * 16 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* block = std::calloc(1, 64);
        const QImage image = Platform::X11::zPixmapImage(Platform::X11::XcbReply<void>(block), static_cast<std::uint8_t*>(block),
                                                         c.length, size, c.layout);
        EXPECT_TRUE(image.isNull());
    }
}
