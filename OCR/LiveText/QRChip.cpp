/*
 * Builds the chip font once, on the first call, and hands out that same object.
 */
#include "OCR/LiveText/QRChip.h"

#include "DesignSystem/Theme.h"

const QFont& QRChip::chipFont()
{
    static const QFont font = [] {
        QFont f(Theme::Typography::standardFamily());
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}
