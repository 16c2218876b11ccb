/*
 * Runs every given reader over the whole image, over overlapping tiles of it, or both, and merges
 * the finds by payload. detect and prewarm only queue detectCodesSync on the global pool. It gets
 * its pixel rectangles from regions, which lays out tiles with axisStarts, and converts each box
 * back to the whole image. The default readers are the only state kept between calls, and pool
 * threads may use them at the same time.
 */
#include "OCR/QRCodeDetector.h"

#include "OCR/ZXingQRCodeReader.h"

#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace OCR {

QFuture<std::vector<QRCodeDetector::QRCode>> QRCodeDetector::detect(const QImage& image, bool fullPass, bool tilePass)
{
    // The lambda holds its own QImage, sharing the pixels, so the caller may drop its copy before
    // the job runs.
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [image, fullPass, tilePass] { return detectCodesSync(image, fullPass, tilePass); });
}

void QRCodeDetector::prewarm()
{
    // The result is dropped: what counts is that the default readers get built and each reads
    // once.
    QThreadPool::globalInstance()->start([] {
        QImage blank(32, 32, QImage::Format_RGB32);
        if (blank.isNull())
            return;
        blank.fill(Qt::black);  // a fresh bitmap is zeroed; QImage's memory is not
        detectCodesSync(blank, true, false);
    });
}

const QRCodeDetector::Readers& QRCodeDetector::defaultReaders()
{
    static const Readers readers{
        std::make_shared<ZXingQRCodeReader>(ZXingQRCodeReader::Effort::Quick),
        std::make_shared<ZXingQRCodeReader>(ZXingQRCodeReader::Effort::Thorough),
    };
    return readers;
}

std::vector<int> QRCodeDetector::axisStarts(int length, int tile, int step)
{
    if (length <= tile)
        return {0};
    std::vector<int> starts;
    for (int start = 0; start == 0 || start + tile < length; start += step)
        starts.push_back(start);
    const int end = length - tile;
    const int last = starts.back();
    // Moving the last tile flush with the far edge is only allowed while the tile before it
    // still reaches the moved one; otherwise a strip of the axis would lie in no tile.
    const bool previousReachesEnd = starts.size() >= 2 && starts[starts.size() - 2] + tile >= end;
    // A last tile less than half a step short of the end is moved there instead of being followed
    // by a near copy. With tile 1200 and step 840, length 2100 gives 0 and 840, and 840 becomes
    // 900. Length 1300 gives only 0, which must stay to cover the start, so 100 is added.
    if (step / 2.0 > end - last && previousReachesEnd)
        starts.back() = end;
    else
        starts.push_back(end);
    return starts;
}

std::vector<QRect> QRCodeDetector::regions(int width, int height, bool fullPass, bool tilePass)
{
    std::vector<QRect> result;
    if (width <= 0 || height <= 0)
        return result;
    if (fullPass)
        result.emplace_back(0, 0, width, height);
    // With fullPass off, an image no larger than one tile yields no region at all.
    if (tilePass && std::max(width, height) > kTileSide) {
        for (int y : axisStarts(height, kTileSide, kTileStep)) {
            for (int x : axisStarts(width, kTileSide, kTileStep))
                result.emplace_back(x, y, std::min(width - x, kTileSide), std::min(height - y, kTileSide));
        }
    }
    return result;
}

std::vector<QRCodeDetector::QRCode> QRCodeDetector::detectCodesSync(const QImage& image, bool fullPass,
                                                                    bool tilePass, const Readers& readers)
{
    // Both are 0 for a null image, but regions is then empty and nothing is divided by them.
    const double W = image.width();
    const double H = image.height();
    // QHash has no stable order, so the order of first sighting is kept beside it.
    QHash<QString, Platform::Rect> boxes;
    QStringList order;

    const auto record = [&](const QString& payload, const Platform::Rect& b, const QRect& region) {
        const double rx = region.x(), ry = region.y(), rw = region.width(), rh = region.height();
        // Region y runs down, box y runs up: H - (ry + rh) is the region's bottom edge measured
        // from the image's. With H 2000, a region at y 800 of height 1200 and minY 0.25, the
        // result is (0 + 300) / 2000 = 0.15.
        const Platform::Rect box((rx + rw * b.minX()) / W, (H - (ry + rh) + rh * b.minY()) / H,
                                 b.width() * rw / W, b.height() * rh / H);
        // Overlapping tiles and several readers report the same code again; the largest box wins,
        // and the earlier one on a tie. Separate codes with equal payloads merge too.
        const auto found = boxes.find(payload);
        if (found == boxes.end()) {
            boxes.insert(payload, box);
            order << payload;
        } else if (box.width() * box.height() > found->width() * found->height()) {
            *found = box;
        }
    };

    for (const QRect& region : regions(image.width(), image.height(), fullPass, tilePass)) {
        const QImage part = region == image.rect() ? image : image.copy(region);
        if (part.isNull())
            continue;
        for (const std::shared_ptr<const QRCodeReader>& reader : readers) {
            for (const QRCodeReader::Observation& o : reader->read(part)) {
                if (o.payload && !o.payload->isEmpty())
                    record(*o.payload, o.box, region);
            }
        }
    }

    std::vector<QRCode> codes;
    codes.reserve(order.size());
    for (const QString& payload : order)
        codes.push_back({payload, boxes.value(payload)});
    return codes;
}

} // namespace OCR
