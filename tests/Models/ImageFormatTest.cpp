/*
 * Checks how a file extension becomes an image format. Upper and lower case are alike and jpg,
 * heif and tif count as aliases, but a leading dot, a trailing space or a partial name gives no
 * format.
 */
#include "Models/ImageFormat.h"

#include <gtest/gtest.h>

TEST(ImageFormat, FromFileExtension)
{
    const struct {
        const char* extension;
        std::optional<ImageFormat> format;
    } cases[] = {
        {"png", ImageFormat::png},
        {"PNG", ImageFormat::png},
        {"jpeg", ImageFormat::jpeg},
        {"jpg", ImageFormat::jpeg},
        {"JPG", ImageFormat::jpeg},
        {"JpEg", ImageFormat::jpeg},
        {"heic", ImageFormat::heic},
        {"heif", ImageFormat::heic},
        {"HEIF", ImageFormat::heic},
        {"tiff", ImageFormat::tiff},
        {"tif", ImageFormat::tiff},
        {"Tif", ImageFormat::tiff},
        {"gif", std::nullopt},
        {"", std::nullopt},
        {".png", std::nullopt},
        {"png ", std::nullopt},
        {"pn", std::nullopt},
        {"pngx", std::nullopt},
        {"jpe", std::nullopt},
    };
    // The quotes printed around the extension make the empty string and the trailing space of "png
    // " visible in a failure.
    for (const auto& c : cases)
        EXPECT_EQ(imageFormatFromFileExtension(QString::fromLatin1(c.extension)), c.format) << '"' << c.extension << '"';
}

TEST(ImageFormat, RawValuesAreTheirOwnExtensions)
{
    // Runs over allCases, so a format added later must also have its raw value accepted as an
    // extension.
    for (const ImageFormat format : allCases<ImageFormat>())
        EXPECT_EQ(imageFormatFromFileExtension(rawValue(format)), format);
}
