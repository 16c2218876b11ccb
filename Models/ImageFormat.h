#pragma once

#include "Models/RawValue.h"

// Encodings a capture is written in; raw values double as file extensions.
enum class ImageFormat { png, jpeg, heic, tiff };

template <>
struct RawValues<ImageFormat> {
    static constexpr std::array cases{
        std::pair{ImageFormat::png, "png"},
        std::pair{ImageFormat::jpeg, "jpeg"},
        std::pair{ImageFormat::heic, "heic"},
        std::pair{ImageFormat::tiff, "tiff"},
    };
};

// Lower-cases the extension (no trimming, no leading dot) and maps png, jpeg/jpg, heic/heif
// and tiff/tif; anything else gives nothing.
std::optional<ImageFormat> imageFormatFromFileExtension(const QString& extension);
