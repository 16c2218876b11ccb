/*
 * Maps a file extension to an encoding, folding case first and accepting alternate spellings that
 * the exact match of fromRawValue would refuse, so "JPG" gives jpeg.
 */
#include "Models/ImageFormat.h"

std::optional<ImageFormat> imageFormatFromFileExtension(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("png"))
        return ImageFormat::png;
    if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg"))
        return ImageFormat::jpeg;
    if (ext == QLatin1String("heic") || ext == QLatin1String("heif"))
        return ImageFormat::heic;
    if (ext == QLatin1String("tiff") || ext == QLatin1String("tif"))
        return ImageFormat::tiff;
    return std::nullopt;
}
