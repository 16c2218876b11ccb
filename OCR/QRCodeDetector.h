#pragma once

#include "OCR/QRCodeReader.h"
#include "Platform/Rect.h"

#include <QFuture>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace OCR {

// Finds the QR codes of an image, each distinct payload once, off the main thread. Never fails.
class QRCodeDetector {
public:
    struct QRCode {
        QString payload;              // never empty
        Platform::Rect boundingBox;   // normalised image space, origin bottom left
    };

    using Readers = std::vector<std::shared_ptr<const QRCodeReader>>;

    static constexpr int kTileSide = 1200;
    static constexpr int kTileStep = 840;

    // fullPass reads the whole image; tilePass also reads 1200-pixel tiles of an image whose
    // longer side exceeds 1200 pixels. Runs on the global pool.
    static QFuture<std::vector<QRCode>> detect(const QImage& image, bool fullPass, bool tilePass);

    // One small detection in the background so the decoders are ready before first use.
    static void prewarm();

    // The two ZXing passes, quick then thorough.
    static const Readers& defaultReaders();

    static std::vector<QRCode> detectCodesSync(const QImage& image, bool fullPass, bool tilePass,
                                               const Readers& readers = defaultReaders());

    // Regions examined, in pixels from the top-left corner, in reading order.
    static std::vector<QRect> regions(int width, int height, bool fullPass, bool tilePass);

    // Tile offsets along one axis; the tiles always cover the whole axis.
    static std::vector<int> axisStarts(int length, int tile, int step);
};

} // namespace OCR
