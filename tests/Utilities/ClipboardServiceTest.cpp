/*
 * Checks the two ways an image reaches the clipboard: at once with copy, or encoded on the worker
 * pool with copyInBackground and set later from the main thread. The fixture listens to
 * dataChanged and stores a snapshot per change, so tests can count writes as well as inspect them.
 * Both ways advance one generation counter, and a background result is dropped when a newer
 * request has come since. The last two tests cover the mime data and the TIFF encoder without
 * touching the clipboard.
 */
#include "Utilities/ClipboardService.h"

#include "Capture/Imaging/CaptureWorkers.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Utilities/ClipboardImageData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPromise>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage filled(QColor color, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// What the clipboard showed each time it changed.
class ClipboardServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the signal is connected, so this change is not counted and a test starts with
        // an empty list.
        clipboard()->setText(QStringLiteral("before"));
        connection = QObject::connect(clipboard(), &QClipboard::dataChanged, [this] { changes.push_back(snapshot()); });
    }
    void TearDown() override
    {
        // Drained before the test ends, so that a late encoding cannot write into the next test's
        // clipboard.
        settleBackgroundCopies();
        QObject::disconnect(connection);
    }

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

    // Lets every encoding finish and every result reach the main thread.
    static void settleBackgroundCopies()
    {
        // The order matters: once the workers are done their results are queued for this thread,
        // and only then can the next two lines deliver them. Swapped, a result posted late would
        // stay in the queue.
        CaptureWorkers::shared().wait();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The colour of the clipboard's TIFF picture, or invalid when it holds none.
    static QColor tiffColour()
    {
        const QMimeData* data = clipboard()->mimeData();
        if (!data || !data->hasFormat(QStringLiteral("image/tiff")))
            return QColor();
        const QImage image = QImage::fromData(data->data(QStringLiteral("image/tiff")), "TIFF");
        return image.isNull() ? QColor() : image.pixelColor(0, 0);
    }

    struct Snapshot {
        QStringList formats;
        QColor tiff;
        QColor image;
        QString text;
    };

    // Also called from the dataChanged handler, so it reads what the clipboard holds at that
    // moment. A clipboard without mime data gives an empty format list, and a missing picture
    // gives an invalid colour.
    static Snapshot snapshot()
    {
        const QMimeData* data = clipboard()->mimeData();
        const QImage image = clipboard()->image();
        return Snapshot{data ? data->formats() : QStringList(), tiffColour(),
                        image.isNull() ? QColor() : image.pixelColor(0, 0), clipboard()->text()};
    }

    std::vector<Snapshot> changes;
    QMetaObject::Connection connection;
};

TEST_F(ClipboardServiceTest, CopyPutsTheImageOnePointPerPixel)
{
    QImage image = filled(Qt::green, QSize(600, 400));
    // At ratio 2 these 600 by 400 pixels would measure 300 by 200 points. The copy must measure
    // 600 by 400 points, so its ratio has to be back at 1.
    image.setDevicePixelRatio(2.0);
    ClipboardService::copy(image);

    const QImage copied = clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(600, 400));
    EXPECT_EQ(copied.deviceIndependentSize(), QSizeF(600, 400));
    EXPECT_EQ(copied.pixelColor(599, 399), QColor(Qt::green));
    EXPECT_TRUE(clipboard()->text().isEmpty());
}

TEST_F(ClipboardServiceTest, BackgroundCopyWritesPngAndTiffOnly)
{
    ClipboardService::copyInBackground(filled(Qt::red));
    settleBackgroundCopies();

    // An exact count: setting PNG and TIFF in two steps would show up as two changes.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].formats, (QStringList{QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
    EXPECT_EQ(changes[0].tiff, QColor(Qt::red));
    const QImage png = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(png.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ClipboardServiceTest, BackgroundCopyTakesThePngOfTheSharedEncoding)
{
    // The shared bytes go on the clipboard as they are (not even copied), also while they are
    // still being encoded; an encoding that gave nothing is made up for here.
    const QByteArray shared = *ImageExtensions::encoded(filled(Qt::red), ImageFormat::png, 1.0);
    for (const std::optional<QByteArray>& given : {std::optional<QByteArray>(shared), std::optional<QByteArray>()}) {
        changes.clear();
        QPromise<std::optional<QByteArray>> encoding;
        // Started but without a result, so the future handed over below is still pending when the
        // copy is asked for.
        encoding.start();
        ClipboardService::copyInBackground(filled(Qt::red), encoding.future());
        encoding.addResult(given);
        // Finishing with an empty optional stands for an encoding that failed; the PNG must then
        // be made from the pixels passed along.
        encoding.finish();
        settleBackgroundCopies();

        ASSERT_EQ(changes.size(), 1U) << given.has_value();
        EXPECT_EQ(changes[0].formats, (QStringList{QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
        EXPECT_EQ(changes[0].tiff, QColor(Qt::red)) << given.has_value();
        const QByteArray png = clipboard()->mimeData()->data(QStringLiteral("image/png"));
        EXPECT_EQ(QImage::fromData(png, "PNG").pixelColor(7, 5), QColor(Qt::red)) << given.has_value();
        if (given) {
            // Equal pointers, not just equal bytes: QByteArray shares its buffer, so a deep copy
            // or a new encoding would have another address.
            EXPECT_EQ(png.constData(), shared.constData());
        }
    }
}

TEST_F(ClipboardServiceTest, BytesThatAreThereGoOnTheClipboardAtOnce)
{
    // A card that keeps only its bytes has no pixels to give, and needs no turn to wait.
    const QByteArray shared = *ImageExtensions::encoded(filled(Qt::red), ImageFormat::png, 1.0);
    ClipboardService::copyInBackground(QImage(), QtFuture::makeReadyFuture(std::optional<QByteArray>(shared)));
    // Checked before any event is processed: with a finished future the write has to happen inside
    // the call.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(clipboard()->mimeData()->data(QStringLiteral("image/png")).constData(), shared.constData());
    settleBackgroundCopies();
    EXPECT_EQ(changes.size(), 1U);
}

TEST_F(ClipboardServiceTest, NewestBackgroundCopyWinsAndTheOlderIsNeverWritten)
{
    ClipboardService::copyInBackground(filled(Qt::red));
    ClipboardService::copyInBackground(filled(Qt::blue));
    settleBackgroundCopies();

    // This thread processes no events between the two calls, so the red result is already outdated
    // when it could be delivered. Only the blue change remains.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].tiff, QColor(Qt::blue));
}

TEST_F(ClipboardServiceTest, CopyMadeWhileABackgroundCopyEncodesIsNotReplacedByIt)
{
    const int before = ClipboardService::copyGeneration();
    ClipboardService::copyInBackground(filled(Qt::red));
    ClipboardService::copy(filled(Qt::yellow));
    // Each request counts once, whichever way it goes: one for the background copy, one for the
    // direct copy. The red result belongs to the older request and is discarded.
    EXPECT_EQ(ClipboardService::copyGeneration(), before + 2);
    settleBackgroundCopies();

    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].image, QColor(Qt::yellow));
    EXPECT_EQ(snapshot().image, QColor(Qt::yellow));
    // copy offers no TIFF here, so a valid colour would mean that the background result had come
    // through after all.
    EXPECT_FALSE(snapshot().tiff.isValid());
}

TEST_F(ClipboardServiceTest, BackgroundCopyStartedAfterACopyReplacesIt)
{
    ClipboardService::copy(filled(Qt::yellow));
    ClipboardService::copyInBackground(filled(Qt::red));
    settleBackgroundCopies();

    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[1].tiff, QColor(Qt::red));
}

TEST_F(ClipboardServiceTest, FailedEncodingLeavesTheClipboardUntouched)
{
    // The failed request is still the newest, so the one it overtook is dropped too.
    ClipboardService::copyInBackground(filled(Qt::red));
    ClipboardService::copyInBackground(QImage());
    settleBackgroundCopies();

    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("before"));
}

TEST(ClipboardImageData, OffersThePngAndMakesTiffAndImagesFromItOnRequest)
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // One odd pixel in the far corner, so a flipped or shifted picture does not compare equal.
    image.setPixel(4, 2, qRgb(1, 2, 3));
    const ClipboardImageData data(*ImageExtensions::encoded(image, ImageFormat::png, 1.0));
    EXPECT_EQ(data.formats(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/plain")));
    const QByteArray tiff = data.data(QStringLiteral("image/tiff"));
    // The two byte orders a TIFF header can announce: II for little endian, MM for big endian.
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM"));
    // Converted back first, because QImage treats pictures of different pixel formats as unequal.
    EXPECT_EQ(QImage::fromData(tiff, "TIFF").convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(data.data(QStringLiteral("image/tiff")), tiff);
    EXPECT_EQ(qvariant_cast<QImage>(data.imageData()).convertToFormat(QImage::Format_RGB32), image);

    // Bytes that are no picture give no TIFF and no image, and nothing breaks.
    const ClipboardImageData broken(QByteArray("\x89PNG\r\n\x1a\n not really"));
    EXPECT_TRUE(broken.data(QStringLiteral("image/tiff")).isEmpty());
    EXPECT_TRUE(qvariant_cast<QImage>(broken.imageData()).isNull());
}

TEST(ClipboardServiceTiff, EncodesEveryPixelAndRefusesANullImage)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // The alpha values 0x80 and 0x00 show that transparency survives the round trip, not just
    // colour.
    const QRgb pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000, 0x00000000};
    // Filled row by row at a width of 3: i = 4 lands at x = 1, y = 1.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);

    const std::optional<QByteArray> bytes = ClipboardService::tiffData(image);
    ASSERT_TRUE(bytes.has_value());
    const QImage decoded = QImage::fromData(*bytes, "TIFF").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), image.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(decoded.pixel(i % 3, i / 3), pixels[i]) << i;

    EXPECT_FALSE(ClipboardService::tiffData(QImage()).has_value());
}

} // namespace
