#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

// Every new image of a card is searched for QR codes a little after it shows: the whole image
// first, then, when that found nothing, in tiles. A running capture holds the search back for
// a while. Only a card's newest search may store what it found. A waiting search keeps the
// card's bytes, not its pixels.

namespace {

constexpr double firstPassDelay = 0.65;
constexpr double secondPassDelay = 0.8;
constexpr double captureWaitLimit = 2.0;
constexpr double captureWaitStep = 0.15;

} // namespace

void QuickAccessController::detectQRCode(const QUuid& cardID, const EncodedImage& image)
{
    if (!m_env.detectQRCodes)
        return;
    const int search = ++m_qrSearchCount;
    m_qrSearches.insert(cardID, search);
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(firstPassDelay, [self, cardID, image, search] {
        if (self)
            self->qrPassWhenIdle(cardID, image, search, true, 0);
    });
}

bool QuickAccessController::isCurrentQRSearch(const QUuid& cardID, int search) const
{
    return m_qrSearches.value(cardID, 0) == search && hostHolding(cardID);
}

void QuickAccessController::qrPassWhenIdle(const QUuid& cardID, const EncodedImage& image, int search, bool firstPass,
                                           double waited)
{
    if (!isCurrentQRSearch(cardID, search))
        return;
    if (m_env.isCapturing && m_env.isCapturing() && waited < captureWaitLimit) {
        QPointer<QuickAccessController> self(this);
        m_env.scheduler->after(captureWaitStep, [self, cardID, image, search, firstPass, waited] {
            if (self)
                self->qrPassWhenIdle(cardID, image, search, firstPass, waited + captureWaitStep);
        });
        return;
    }
    runQRPass(cardID, image, search, firstPass);
}

void QuickAccessController::runQRPass(const QUuid& cardID, const EncodedImage& image, int search, bool firstPass)
{
    QPointer<QuickAccessController> self(this);
    Platform::whenFinished<QStringList>(
        m_env.detectQRCodes(image, firstPass, !firstPass), this,
        [self, cardID, image, search, firstPass](const std::optional<QStringList>& payloads) {
            if (!self || !self->isCurrentQRSearch(cardID, search))
                return;
            if (payloads && !payloads->isEmpty()) {
                self->hostHolding(cardID)->pile().setQRPayloads(*payloads, cardID);
                return;
            }
            if (!firstPass)
                return;
            self->m_env.scheduler->after(secondPassDelay, [self, cardID, image, search] {
                if (self)
                    self->qrPassWhenIdle(cardID, image, search, false, 0);
            });
        });
}
