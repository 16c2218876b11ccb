/*
 * Converts between QImage and HEIF through libheif and offers this as one codec object behind the
 * HeifCodecModule interface. The class only forwards to the free functions above it, which make
 * sure the library is initialised before they use it. Pixels cross over as one interleaved plane
 * of 8-bit RGB or RGBA, copied row by row. Each libheif object goes into an owning pointer once it
 * has been obtained, so every early return releases what was acquired so far.
 */
#include "Capture/Imaging/HeifCodecModule.h"
#include "Capture/Imaging/ImageExtensions.h"

#include <QtGlobal>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

// libheif counts its users; one reference for the life of the process.
void ensureInitialised()
{
    // A local static is initialised once even if several threads arrive together; the others wait
    // until heif_init() has returned.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
}

// The release function is part of the type, so the deleter holds no data and an Owned pointer is
// as small as a plain one.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

// These wrappers give the library's release calls one signature, void(T*), as the Deleter template
// requires.
void freeContext(heif_context* c) { heif_context_free(c); }
void freeEncoder(heif_encoder* e) { heif_encoder_release(e); }
void freeImage(heif_image* i) { heif_image_release(i); }
void freeHandle(heif_image_handle* h) { heif_image_handle_release(h); }
void freeEncodingOptions(heif_encoding_options* o) { heif_encoding_options_free(o); }

using Context = Owned<heif_context, freeContext>;
using Encoder = Owned<heif_encoder, freeEncoder>;
using Image = Owned<heif_image, freeImage>;
using Handle = Owned<heif_image_handle, freeHandle>;
using EncodingOptions = Owned<heif_encoding_options, freeEncodingOptions>;

bool ok(const heif_error& error) { return error.code == heif_error_Ok; }

// libheif hands its output to this callback; `userdata` is the QByteArray passed to
// heif_context_write(). Appending keeps the bytes in order however many calls deliver them.
heif_error appendToBuffer(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

bool looksLikeHeif(const QByteArray& data)
{
    ensureInitialised();
    // The file type stands at the start, so 64 bytes are offered at most, which also keeps the
    // length within int. Only a definite, supported type counts; "maybe" is a no.
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), int(std::min<qsizetype>(data.size(), 64)));
    return result == heif_filetype_yes_supported;
}

bool encoderAvailable()
{
    // Asked once and remembered, so an encoder registered later in the process would not be
    // noticed.
    static const bool available = [] {
        ensureInitialised();
        return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
    }();
    return available;
}

std::optional<QByteArray> encode(const QImage& image, int quality)
{
    if (!ImageExtensions::isUsable(image))
        return std::nullopt;
    ensureInitialised();
    const bool alpha = ImageExtensions::hasAlpha(image);
    // Both formats store R, G, B (and A) as bytes in the order the interleaved plane uses, so rows
    // can be copied unchanged. Alpha is not premultiplied here, and deeper images are reduced to 8
    // bits.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (pixels.isNull())
        return std::nullopt;

    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_encoder* rawEncoder = nullptr;
    if (!ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
        return std::nullopt;
    Encoder encoder(rawEncoder);
    if (!ok(heif_encoder_set_lossy_quality(encoder.get(), quality)))
        return std::nullopt;
    // The results of this call and the next are ignored: encoding goes on even if the encoder does
    // not take the setting.
    heif_encoder_set_logging_level(encoder.get(), 0);
    // x265's "medium" halves libheif's default encoding time for about 1 % more bytes.
    heif_encoder_set_parameter_string(encoder.get(), "preset", "medium");

    heif_image* rawImage = nullptr;
    const int width = pixels.width();
    const int height = pixels.height();
    if (!ok(heif_image_create(width, height, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)))
        return std::nullopt;
    Image heifImage(rawImage);
    if (!ok(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8)))
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // The two sides pad their rows differently, so only the pixel bytes are copied and each side
    // steps by its own stride. A QImage row of 5 RGB pixels holds 15 bytes but takes 16.
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + size_t(stride) * size_t(y), pixels.constScanLine(y), rowBytes);

    const EncodingOptions options(heif_encoding_options_alloc());
    if (!options)
        return std::nullopt;
    options->save_alpha_channel = alpha ? 1 : 0;
    // Encoding adds the picture to the context; the file itself is only produced by
    // heif_context_write() below, so the order matters.
    if (!ok(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), options.get(), nullptr)))
        return std::nullopt;

    QByteArray bytes;
    // The 1 is the version of the writer structure, which tells libheif which fields it has.
    heif_writer writer{1, &appendToBuffer};
    if (!ok(heif_context_write(context.get(), &writer, &bytes)) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QImage> decode(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    ensureInitialised();
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    // The context reads straight from `data` without a copy, so the array must stay unchanged
    // while the context lives. Both end within this call.
    if (!ok(heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr)))
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    // Only the primary image is decoded; a file may hold others, such as a sequence or thumbnails.
    if (!ok(heif_context_get_primary_image_handle(context.get(), &rawHandle)))
        return std::nullopt;
    const Handle handle(rawHandle);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    // The size comes from the header, so a picture that is too large is refused before its pixels
    // are decoded. The product needs 64 bits, and the sides alone are not enough: 30000 x 30000 is
    // 900 million pixels.
    if (width <= 0 || height <= 0 || width > ImageExtensions::maximumSide || height > ImageExtensions::maximumSide
        || qint64(width) * height > ImageExtensions::maximumDecodedPixels)
        return std::nullopt;

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    if (!ok(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
        return std::nullopt;
    const Image decoded(rawImage);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    // The copy below trusts the header's width and height, so a decoded plane of another size is
    // refused rather than read past its end.
    const int planeWidth = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int planeHeight = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!plane || planeWidth != width || planeHeight != height)
        return std::nullopt;

    // The file says whether its colours are already multiplied by alpha. The QImage format must
    // say the same, or later drawing would apply alpha twice or not at all.
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get());
    QImage image(width, height, !alpha ? QImage::Format_RGB888
                     : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                     : QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    // Copied because the plane belongs to `decoded` and is released on return, while the QImage
    // lives on.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + size_t(stride) * size_t(y), rowBytes);
    return image;
}

// The module's one codec; libheif, x265 and libde265 are loaded with the module.
class LibheifCodec final : public HeifCodecModule {
public:
    // The leading :: reaches the free function of the same name; without it each method would call
    // itself.
    bool looksLikeHeif(const QByteArray& data) override { return ::looksLikeHeif(data); }
    bool encoderAvailable() override { return ::encoderAvailable(); }
    std::optional<QByteArray> encode(const QImage& image, int quality) override { return ::encode(image, quality); }
    std::optional<QImage> decode(const QByteArray& data) override { return ::decode(data); }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name once the module is
// loaded.
extern "C" Q_DECL_EXPORT HeifCodecModule* morvexHeifCodec()
{
    // Built on the first call and kept until the process or module ends. The caller gets a
    // borrowed pointer and must not delete it.
    static LibheifCodec codec;
    return &codec;
}
