#include "Platform/WindowServer.h"

namespace Platform {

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
