/*
 * Tests finding QR codes: how an image is cut into overlapping tiles, how a box found in a tile
 * becomes a box in the whole image, and how findings of one payload are merged. Fake readers serve
 * where geometry and merging are the point, so those images hold no real code; later tests draw
 * codes with ZXing and decode them again. Boxes are fractions of the image with y counted from the
 * bottom, while tiles and drawing positions are pixels counted from the top.
 */
#include "OCR/QRCodeDetector.h"
#include "OCR/ZXingQRCodeReader.h"

#include "QStringPrinter.h"

#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

#include <mutex>

using namespace OCR;
using QRCode = QRCodeDetector::QRCode;

namespace {

// Reports the same observations for every region, and remembers the region sizes it was shown.
class FakeReader : public QRCodeReader {
public:
    explicit FakeReader(std::vector<Observation> observations) : m_observations(std::move(observations)) {}

    std::vector<Observation> read(const QImage& image) const override
    {
        // Makes read() usable from several threads at once; without the lock two of them could
        // append to the list together.
        std::lock_guard guard(m_lock);
        sizes.push_back(image.size());
        return m_observations;
    }

    // Mutable because read() is const. The tests look at it without the lock, after detection has
    // returned.
    mutable std::vector<QSize> sizes;

private:
    std::vector<Observation> m_observations;
    mutable std::mutex m_lock;
};

// Reads only the region whose size it was told, so the test can aim one finding at one tile.
class SizeMatchingReader : public QRCodeReader {
public:
    SizeMatchingReader(QSize size, Observation observation) : m_size(size), m_observation(std::move(observation)) {}

    std::vector<Observation> read(const QImage& image) const override
    {
        // Tiles of equal size all match, so a finding is aimed at one tile only where its size is
        // unique.
        return image.size() == m_size ? std::vector<Observation>{m_observation} : std::vector<Observation>{};
    }

private:
    QSize m_size;
    Observation m_observation;
};

// A QR code of `payload` with `module` pixels per module and no quiet zone.
QImage qrImage(const std::string& payload, int module)
{
    // Asking for size 0 gives one matrix cell per module, which the loop below enlarges to
    // `module` pixels.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(payload, 0, 0);
    QImage image(matrix.width() * module, matrix.height() * module, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.fillRect(x * module, y * module, module, module, Qt::black);
        }
    }
    return image;
}

// The white around the code serves as the quiet zone that qrImage leaves out.
QImage canvasWith(QSize size, const QImage& code, QPoint topLeft)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(topLeft, code);
    return canvas;
}

QRCodeDetector::Readers readers(std::initializer_list<std::shared_ptr<const QRCodeReader>> list) { return list; }

void expectNear(const Platform::Rect& actual, const Platform::Rect& expected, double tolerance)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

} // namespace

// Tiles of 1200 start 840 apart, so neighbours share 360 pixels and a code up to that size on a
// border is whole in one of them.
TEST(QRCodeDetector, AxisStartsCoverTheWholeAxis)
{
    struct Case {
        int length;
        std::vector<int> starts;
    };
    // The last tile is pulled back to end with the image. For 3000 that is 1800, and it replaces
    // 1680 because the tile at 840 already reaches 2040. For 3250 it is 2050, past 2040, so 1680
    // has to stay as well.
    const Case cases[] = {
        {800, {0}},
        {1200, {0}},
        {1201, {0, 1}},
        {1500, {0, 300}},
        {1619, {0, 419}},
        {1620, {0, 420}},
        {2000, {0, 800}},
        {3000, {0, 840, 1800}},
        // Moving the last start to 2050 would leave 2040 to 2050 in no tile.
        {3250, {0, 840, 1680, 2050}},
        {3200, {0, 840, 2000}},
    };
    for (const Case& c : cases) {
        const std::vector<int> starts = QRCodeDetector::axisStarts(c.length, 1200, 840);
        EXPECT_EQ(starts, c.starts) << c.length;
        // The end of what the tiles so far cover. A start beyond it would be a gap; for 3250 it
        // runs 1200, 2040, 2880, 3250.
        int covered = 0;
        for (int start : starts) {
            EXPECT_LE(start, covered) << c.length;
            covered = std::max(covered, std::min(c.length, start + 1200));
        }
        EXPECT_EQ(covered, c.length);
    }
}

TEST(QRCodeDetector, RegionsFollowThePasses)
{
    using Regions = std::vector<QRect>;
    // The first flag asks for the whole image, the second for tiles. An image that fits in one
    // tile gets no tiles, so with the second flag alone nothing is scanned.
    EXPECT_EQ(QRCodeDetector::regions(1000, 800, false, true), Regions{});
    EXPECT_EQ(QRCodeDetector::regions(1000, 800, true, true), Regions{QRect(0, 0, 1000, 800)});
    EXPECT_EQ(QRCodeDetector::regions(1200, 1200, false, true), Regions{});
    EXPECT_EQ(QRCodeDetector::regions(1000, 800, false, false), Regions{});
    // One pixel too wide is enough for a second column, shifted by that pixel; the height of 400
    // still needs one row.
    EXPECT_EQ(QRCodeDetector::regions(1201, 400, false, true), (Regions{QRect(0, 0, 1200, 400), QRect(1, 0, 1200, 400)}));
    EXPECT_EQ(QRCodeDetector::regions(2000, 1000, false, true),
              (Regions{QRect(0, 0, 1200, 1000), QRect(800, 0, 1200, 1000)}));
    const Regions both = QRCodeDetector::regions(3000, 2000, true, true);
    // The whole image, then three columns (0, 840, 1800) by two rows (0, 800).
    ASSERT_EQ(both.size(), 7u);
    EXPECT_EQ(both[0], QRect(0, 0, 3000, 2000));
    EXPECT_EQ(both[1], QRect(0, 0, 1200, 1200));
    // Tiles go row by row: index 3 ends the first row and index 4 begins the second.
    EXPECT_EQ(both[3], QRect(1800, 0, 1200, 1200));
    EXPECT_EQ(both[4], QRect(0, 800, 1200, 1200));
}

TEST(QRCodeDetector, TileBoxesAreConvertedToTheWholeImage)
{
    // A finding at the middle of the lower-right tile (1800, 800, 1200, 1200) of a 3000 x 2000 image.
    const auto reader = std::make_shared<SizeMatchingReader>(
        QSize(1200, 1200), QRCodeReader::Observation{QString("tile"), Platform::Rect(0.25, 0.25, 0.5, 0.5)});
    // The pixels are never set, since the fake reader looks at the size alone.
    const QImage image(3000, 2000, QImage::Format_RGB32);
    const std::vector<QRCode> codes = QRCodeDetector::detectCodesSync(image, false, true, readers({reader}));
    // The six tiles are the same size and report the same payload with boxes of equal area, so
    // merging leaves a single code. Its y is 0.55 because the top tile ends 800 pixels above the
    // image's bottom: (800 + 0.25 * 1200) / 2000.
    ASSERT_EQ(codes.size(), 1u);
    // The first tile holding it is (0, 0), top left: x 300..900 of 3000, y from the bottom 1100..1700.
    expectNear(codes[0].boundingBox, Platform::Rect(0.1, 0.55, 0.2, 0.3), 1e-12);

}

TEST(QRCodeDetector, LowerTileGivesALowY)
{
    // 1000 x 2000: tiles (0, 0, 1000, 1200) and (0, 800, 1000, 1200); a code at the bottom of the
    // lower tile only.
    const auto reader = std::make_shared<FakeReader>(std::vector<QRCodeReader::Observation>{});
    const QImage image(1000, 2000, QImage::Format_RGB32);
    QRCodeDetector::detectCodesSync(image, false, true, readers({reader}));
    // The starts down the 2000 pixels are 0 and 800, so both tiles are full height, and the width
    // of 1000 needs one column.
    EXPECT_EQ(reader->sizes, (std::vector<QSize>{QSize(1000, 1200), QSize(1000, 1200)}));

    const auto bottom = std::make_shared<FakeReader>(
        std::vector<QRCodeReader::Observation>{{QString("p"), Platform::Rect(0.4, 0.05, 0.2, 0.1)}});
    const std::vector<QRCode> codes = QRCodeDetector::detectCodesSync(image, false, true, readers({bottom}));
    ASSERT_EQ(codes.size(), 1u);
    // Both tiles report it; the boxes are equal in area, so the first (upper tile) stays.
    expectNear(codes[0].boundingBox, Platform::Rect(0.4, (800 + 60) / 2000.0, 0.2, 0.06), 1e-12);
    // The top edge lies at 0.43 + 0.06 = 0.49. Counted from the top instead, the box would land in
    // the other half.
    EXPECT_LT(codes[0].boundingBox.maxY(), 0.5);
}

TEST(QRCodeDetector, PayloadsAreMergedKeepingTheLargestBox)
{
    using Observation = QRCodeReader::Observation;
    // The findings without a payload have the largest boxes here, so they would show up if they
    // were not dropped.
    const auto first = std::make_shared<FakeReader>(std::vector<Observation>{
        {QString("a"), Platform::Rect(0.1, 0.1, 0.1, 0.1)},
        {std::nullopt, Platform::Rect(0, 0, 1, 1)},
        {QString(""), Platform::Rect(0, 0, 1, 1)},
        {QString("b"), Platform::Rect(0.5, 0.5, 0.2, 0.2)},
    });
    // For "a" the area grows from 0.01 to 0.09 and the new box wins; for "b" 0.01 is less than
    // 0.04 and the old one stays.
    const auto second = std::make_shared<FakeReader>(std::vector<Observation>{
        {QString("c"), Platform::Rect(0.8, 0.8, 0.1, 0.1)},
        {QString("a"), Platform::Rect(0.0, 0.0, 0.3, 0.3)},
        {QString("b"), Platform::Rect(0.0, 0.0, 0.1, 0.1)},
    });
    const QImage image(600, 400, QImage::Format_RGB32);
    const std::vector<QRCode> codes = QRCodeDetector::detectCodesSync(image, true, false, readers({first, second}));
    ASSERT_EQ(codes.size(), 3u);
    // The order is that of first appearance: "a" keeps its place although its box came from the
    // second reader.
    EXPECT_EQ(codes[0].payload, "a");
    EXPECT_EQ(codes[0].boundingBox, Platform::Rect(0.0, 0.0, 0.3, 0.3));
    EXPECT_EQ(codes[1].payload, "b");
    EXPECT_EQ(codes[1].boundingBox, Platform::Rect(0.5, 0.5, 0.2, 0.2));
    EXPECT_EQ(codes[2].payload, "c");
    EXPECT_EQ(first->sizes, std::vector<QSize>{QSize(600, 400)});
}

TEST(QRCodeDetector, GeneratedCodeIsDecodedWithItsBox)
{
    const QImage code = qrImage("https://morvex.example/qr?id=42", 6);
    const QImage image = canvasWith(QSize(800, 600), code, QPoint(100, 350));
    // Goes through the asynchronous entry and the default readers. At 800 x 600 the image fits in
    // a tile, so the tile pass adds no regions.
    QFuture<std::vector<QRCode>> future = QRCodeDetector::detect(image, true, true);
    future.waitForFinished();
    const std::vector<QRCode> codes = future.result();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].payload, "https://morvex.example/qr?id=42");
    // Drawn at x 100, y 350 from the top: from the bottom its box starts at 600 - 350 - side.
    const double side = code.width();
    // The tolerance is 8 pixels of the height, a little more than one module of 6, as a decoder's
    // corners need not fall on the drawn edges.
    expectNear(codes[0].boundingBox,
               Platform::Rect(100 / 800.0, (600 - 350 - side) / 600, side / 800, side / 600), 8.0 / 600);
}

TEST(QRCodeDetector, EachReaderFindsACodeOnItsOwn)
{
    const QImage code = qrImage("reader", 5);
    // The thorough reader also finds a code drawn light on dark.
    QImage inverted = canvasWith(QSize(400, 400), code, QPoint(80, 80));
    inverted.invertPixels();
    const QImage upright = canvasWith(QSize(400, 400), code, QPoint(80, 80));
    const ZXingQRCodeReader quick(ZXingQRCodeReader::Effort::Quick);
    const ZXingQRCodeReader thorough(ZXingQRCodeReader::Effort::Thorough);
    ASSERT_EQ(quick.read(upright).size(), 1u);
    EXPECT_EQ(quick.read(upright)[0].payload, "reader");
    EXPECT_EQ(thorough.read(upright).size(), 1u);
    // Shows that the inverted image really needs the thorough reader, so the detection below
    // succeeds only if the default readers go beyond the quick one.
    EXPECT_TRUE(quick.read(inverted).empty());
    const std::vector<QRCode> codes = QRCodeDetector::detectCodesSync(inverted, true, false);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].payload, "reader");
}

TEST(QRCodeDetector, CodeBetweenShiftedTilesIsFound)
{
    // 3250 wide: a code across x 2040..2050 is in no tile unless the tiles cover the whole axis.
    const QImage code = qrImage("strip", 4);
    // Centred on 2045. A code is at least 21 modules wide, 84 pixels here, so it would be cut both
    // by a tile ending at 2040 and by one starting at 2050. The tile from 1680 to 2880 holds it
    // whole.
    const QImage image = canvasWith(QSize(3250, 400), code, QPoint(2045 - code.width() / 2, 100));
    const std::vector<QRCode> codes = QRCodeDetector::detectCodesSync(image, false, true);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].payload, "strip");
    EXPECT_NEAR(codes[0].boundingBox.midX(), 2045 / 3250.0, 10 / 3250.0);
}

TEST(QRCodeDetector, BlankImageHasNoCodes)
{
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(QRCodeDetector::detectCodesSync(blank, true, true).empty());
    // A null image has no size to divide by or cut into tiles and must simply give no codes.
    EXPECT_TRUE(QRCodeDetector::detectCodesSync(QImage(), true, true).empty());
}
