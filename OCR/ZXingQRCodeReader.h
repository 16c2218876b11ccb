#pragma once

#include "OCR/QRCodeReader.h"

namespace OCR {

// QR decoding with ZXing. The quick pass reads upright codes; the thorough one also tries harder
// binarisation, rotations and codes drawn light on dark.
class ZXingQRCodeReader final : public QRCodeReader {
public:
    enum class Effort { Quick, Thorough };

    explicit ZXingQRCodeReader(Effort effort) : m_effort(effort) {}

    std::vector<Observation> read(const QImage& image) const override;

private:
    Effort m_effort;
};

} // namespace OCR
