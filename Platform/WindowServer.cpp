#include "Platform/WindowServer.h"

namespace Platform {

Size DisplayInfo::plausiblePhysicalSize(QSize pixels, Size millimetres)
{
    // No screen a desktop shows on is under 5 cm or over 5 m a side, or coarser than 20 or
    // finer than 1000 pixels per inch.
    constexpr double smallest = 50, largest = 5000, coarsest = 20, finest = 1000;
    const auto fits = [&](double mm, int px) {
        if (!(mm >= smallest && mm <= largest) || px <= 0)
            return false;
        const double perInch = px / (mm / 25.4);
        return perInch >= coarsest && perInch <= finest;
    };
    if (fits(millimetres.width, pixels.width()) && fits(millimetres.height, pixels.height()))
        return millimetres;
    return {};
}

ScreenSpace WindowServer::screenSpace()
{
    const QList<DisplayInfo> all = displays();
    for (const DisplayInfo& d : all) {
        if (d.primary) {
            const QRectF native(d.nativeGeometry);
            return ScreenSpace(QRectF(native.topLeft(), native.size() / d.pixelScale));
        }
    }
    return ScreenSpace(QRectF());
}

} // namespace Platform
