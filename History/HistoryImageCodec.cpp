/*
 * Encodes history images through ImageExtensions, shrinking a thumbnail first when its longest
 * side exceeds the limit.
 */
#include "History/HistoryImageCodec.h"

#include "Capture/Imaging/ImageExtensions.h"

#include <algorithm>

namespace HistoryImageCodec {

std::optional<QByteArray> encodePNG(const QImage& image)
{
    return ImageExtensions::encoded(image, ImageFormat::png, 1.0);
}

std::optional<QByteArray> thumbnailJPEG(const QImage& image)
{
    const int longest = std::max(image.width(), image.height());
    QImage source = image;
    // A 2880 by 1800 image gets the factor 720 / 2880 = 0.25. The test also keeps a zero size out
    // of the division.
    if (longest > kThumbnailMaxSide) {
        // When scaling fails the full image is encoded instead.
        if (auto scaled = ImageExtensions::resized(image, double(kThumbnailMaxSide) / longest, InterpolationQuality::high))
            source = *scaled;
    }
    return ImageExtensions::encoded(source, ImageFormat::jpeg, kThumbnailQuality);
}

} // namespace HistoryImageCodec
