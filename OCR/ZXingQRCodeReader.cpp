/*
 * Finds QR codes in an image with ZXing and reports each one's text with an upright box in
 * fractions of the image, measured from the bottom left. The effort setting chooses between one
 * quick pass and a thorough search that also reads the inverted image.
 */
#include "OCR/ZXingQRCodeReader.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace OCR {

namespace {

ZXing::Results readCodes(const QImage& grey, const ZXing::DecodeHints& hints)
{
    // The view borrows the pixels, so grey must outlive the read. The stride is passed because
    // QImage pads rows to four bytes: 50 pixels take 52.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    return ZXing::ReadBarcodes(view, hints);
}

} // namespace

std::vector<QRCodeReader::Observation> ZXingQRCodeReader::read(const QImage& image) const
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const bool thorough = m_effort == Effort::Thorough;
    hints.setTryHarder(thorough);
    hints.setTryRotate(thorough);
    hints.setTryDownscale(thorough);
    hints.setBinarizer(thorough ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::GlobalHistogram);

    const double w = grey.width();
    const double h = grey.height();
    std::vector<Observation> observations;
    ZXing::Results results = readCodes(grey, hints);
    if (thorough) {
        // Dark themes show codes light on dark.
        grey.invertPixels();
        // Results of both passes are kept without comparing them.
        for (ZXing::Result& result : readCodes(grey, hints))
            results.push_back(std::move(result));
    }
    for (const ZXing::Result& result : results) {
        if (!result.isValid())
            continue;
        const ZXing::Position& p = result.position();
        // The corners follow the code's own orientation, so a turned code needs the extremes of
        // all four.
        const auto [minX, maxX] = std::minmax({p.topLeft().x, p.topRight().x, p.bottomRight().x, p.bottomLeft().x});
        // At height 100, a code from y 10 to 30 gets bottom 0.7 and height 0.2.
        const auto [minY, maxY] = std::minmax({p.topLeft().y, p.topRight().y, p.bottomRight().y, p.bottomLeft().y});
        // ZXing measures from the top; the box is measured from the bottom.
        observations.push_back({QString::fromStdString(result.text()),
                                Platform::Rect(minX / w, (h - maxY) / h, (maxX - minX) / w, (maxY - minY) / h)});
    }
    return observations;
}

} // namespace OCR
