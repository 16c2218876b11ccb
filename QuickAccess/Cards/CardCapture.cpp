/*
 * Puts decoded pixels back into capture results that are kept without them and hands the completed
 * copies to a callback. Each request carries its own copies of what it needs, so it does not
 * depend on the CardCapture staying alive until the pixels arrive.
 */
#include "QuickAccess/Cards/CardCapture.h"

CaptureResult CardCapture::withImage(CaptureResult result, const QImage& image)
{
    result.image = image;
    return result;
}

void CardCapture::restore(QObject* context,
                          std::function<void(const CaptureResult&, const std::optional<CaptureResult>&)> use,
                          std::function<void()> failed) const
{
    image.withPixels(context, [held = *this, context, use = std::move(use), failed](const QImage& pixels) {
        const CaptureResult result = withImage(held.result, pixels);
        if (!held.base) {
            use(result, std::nullopt);
            return;
        }
        // When both share one image, the pixels at hand serve the base too and a second decode is
        // saved.
        if (held.baseImage.isSameAs(held.image)) {
            use(result, withImage(*held.base, pixels));
            return;
        }
        // The base is asked for only after the result, so the callback runs once with both.
        held.baseImage.withPixels(context, [result, base = *held.base, use](const QImage& basePixels) {
            use(result, withImage(base, basePixels));
        }, failed);
    }, failed);
}

void CardCapture::restoreEditBase(QObject* context, std::function<void(const CaptureResult&)> use) const
{
    if (!base) {
        image.withPixels(context, [result = result, use = std::move(use)](const QImage& pixels) { use(withImage(result, pixels)); });
        return;
    }
    baseImage.withPixels(context, [base = *base, use = std::move(use)](const QImage& pixels) { use(withImage(base, pixels)); });
}
