/*
 * Follows an image that holds its pixels until its PNG encoding delivers bytes, then drops them
 * and decodes on demand. The tests play the encoder through a QPromise, so they decide when a
 * result comes and whether it is usable. Copies share one state, so a change seen through one is
 * seen through the others.
 */
#include "Capture/Imaging/EncodedImage.h"
#include "Capture/Imaging/PngWriter.h"

#include "common/TestSupport.h"

#include <QPromise>

#include <gtest/gtest.h>

namespace {

constexpr int generous = 30000;

QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 3));
    return image;
}

QImage pixelsOf(const EncodedImage& image)
{
    QFuture<QImage> pixels = image.pixels();
    // A future can finish without a result; asking it for one is not allowed, so that case and a
    // timeout both give a null image.
    if (!TestSupport::waitUntil([&] { return pixels.isFinished(); }, generous) || pixels.resultCount() == 0)
        return {};
    return pixels.result();
}

TEST(EncodedImage, KeepsThePixelsUntilTheEncodingGivesBytesThenDecodesThem)
{
    const QImage original = picture();
    QPromise<std::optional<QByteArray>> encoding;
    encoding.start();
    // The promise is still open here, which pins the image in its first state for the checks that
    // follow.
    const EncodedImage image(original, encoding.future());
    EXPECT_TRUE(image.holdsPixels());
    EXPECT_EQ(image.size(), original.size());
    EXPECT_EQ(image.pixels().result(), original) << "held pixels come at once";

    encoding.addResult(PngWriter::encode(original));
    encoding.finish();
    // The pixels may go only some time after finish() returns, so this polls instead of checking
    // once.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !image.holdsPixels(); }, generous)) << "the bytes stand for them";
    EXPECT_TRUE(image.bytes());
    EXPECT_EQ(pixelsOf(image).convertToFormat(QImage::Format_RGB32), original);
    EXPECT_EQ(image.pixelsNow().convertToFormat(QImage::Format_RGB32), original);
    EXPECT_EQ(image.size(), original.size());
}

TEST(EncodedImage, WithoutBytesThePixelsStay)
{
    struct Case {
        const char* what;
        // The outer optional says whether the encoder gives a result at all, the inner one is that
        // result.
        std::optional<std::optional<QByteArray>> gives; // none: cancelled
        bool withEncoding;
    };
    const Case cases[] = {
        {"no encoding", std::nullopt, false},
        {"an encoding that failed", std::optional<QByteArray>(), true},
        {"an encoding that gave no bytes", std::optional<QByteArray>(QByteArray()), true},
        {"a cancelled encoding", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage original = picture();
        std::optional<EncodedImage::PNGTask> task;
        if (c.withEncoding) {
            QPromise<std::optional<QByteArray>> encoding;
            // The future keeps the shared state alive after the promise goes at the end of this
            // block.
            task = encoding.future();
            encoding.start();
            if (c.gives)
                encoding.addResult(*c.gives);
            else
                task->cancel();
            encoding.finish();
        }
        const EncodedImage image(original, task);
        // Gives a queued reaction to the finished encoding the chance to run; otherwise the pixels
        // might be there only because nothing had happened yet.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(image.holdsPixels());
        EXPECT_FALSE(image.bytes());
        EXPECT_EQ(pixelsOf(image), original);
    }
}

TEST(EncodedImage, CopiesShareOneState)
{
    const QImage original = picture();
    const EncodedImage image(original, QtFuture::makeReadyFuture(PngWriter::encode(original)));
    const EncodedImage copy = image;
    EXPECT_FALSE(copy.holdsPixels()) << "bytes that are there at once let the pixels go at once";
    EXPECT_TRUE(copy.isSameAs(image));
    // Built from the same pixels but with a state of its own: sameness is about the shared state,
    // not equal content.
    EXPECT_FALSE(copy.isSameAs(EncodedImage(original)));
    EXPECT_TRUE(EncodedImage().isNull());
    EXPECT_TRUE(pixelsOf(EncodedImage()).isNull());
}

} // namespace
