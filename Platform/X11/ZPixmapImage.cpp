#include "Platform/X11/ZPixmapImage.h"

#include <QtEndian>

#include <bit>

namespace Platform::X11 {

bool ZPixmapLayout::isReadable() const
{
    // The protocol pads to 8, 16 or 32 bits; a wider power of two still leaves whole pixels.
    return (depth == 24 || depth == 32) && bitsPerPixel == 32 && scanlinePad >= 8 && std::has_single_bit(unsigned(scanlinePad));
}

std::size_t ZPixmapLayout::rowBytes(int width) const
{
    if (scanlinePad <= 0 || bitsPerPixel <= 0)
        return 0;
    const std::size_t bits = std::size_t(width) * std::size_t(bitsPerPixel);
    const std::size_t pad = std::size_t(scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

QImage zPixmapImage(XcbReply<void> reply, std::uint8_t* pixels, std::size_t length, QSize size, const ZPixmapLayout& layout)
{
    if (!layout.isReadable() || size.isEmpty())
        return {};
    const std::size_t stride = layout.rowBytes(size.width());
    if (stride == 0 || length / stride < std::size_t(size.height()))
        return {};
    const bool alpha = layout.depth == 32;
    const bool turn = layout.mostSignificantByteFirst != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
    if (turn || !alpha) {
        // A pixel of depth 24 says nothing in its top byte; Qt reads it as opaque only when set.
        const quint32 opaque = alpha ? 0 : 0xff000000u;
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(pixels + std::size_t(y) * stride);
            if (turn) {
                for (int x = 0; x < size.width(); ++x)
                    row[x] = qbswap(row[x]) | opaque;
            } else {
                for (int x = 0; x < size.width(); ++x)
                    row[x] |= opaque;
            }
        }
    }
    // The reply's bytes become the image's, so a frame is read from the server once and never
    // copied.
    QImage image(pixels, size.width(), size.height(), qsizetype(stride),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, [](void* r) { std::free(r); }, reply.get());
    if (!image.isNull())
        (void)reply.release(); // the image frees it
    return image;
}

} // namespace Platform::X11
