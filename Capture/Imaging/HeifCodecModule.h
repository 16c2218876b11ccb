#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// What the HEIC module (libheif, with x265 and libde265 behind it) offers HeifCodec, and its
// one entry point, which returns the module's own codec (the module keeps it).
class HeifCodecModule {
public:
    virtual bool looksLikeHeif(const QByteArray& data) = 0;
    virtual bool encoderAvailable() = 0;
    virtual std::optional<QByteArray> encode(const QImage& image, int quality) = 0;
    virtual std::optional<QImage> decode(const QByteArray& data) = 0;

    static constexpr char file[] = "morvex-heif.so";
    static constexpr char entry[] = "morvexHeifCodec";
    using Entry = HeifCodecModule* (*)();

protected:
    ~HeifCodecModule() = default;
};
