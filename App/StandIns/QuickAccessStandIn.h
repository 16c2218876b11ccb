/*
 * Takes every preview-card request without keeping any state. Presenting is logged, updates to
 * cards are ignored, and the two calls whose callers depend on an outcome, present() and remove(),
 * still provide one.
 */
#pragma once

#include "App/StandIns/StandInLog.h"
#include "QuickAccess/QuickAccessInterface.h"

// Until the preview cards exist: a capture shows no card.
class QuickAccessStandIn : public QuickAccessInterface {
public:
    void setHiddenForCapture(bool) override {}
    void prepareForIncomingCapture(std::optional<DisplayId>) override {}
    void settleAfterAbandonedCapture() override {}
    QSet<QUuid> liveCardIDs() const override { return {}; }
    QUuid present(const Presentation& p) override
    {
        logStandInOnce(QStringLiteral("the preview card"));
        // The capture's own id serves as the card id, so the caller has a value to pass on, though
        // liveCardIDs() never lists it.
        return p.result.id;
    }
    void upgradeCardImage(const QUuid&, const CaptureResult&, const std::optional<QFuture<std::optional<QByteArray>>>&) override {}
    void attachCaptureSave(const QFuture<std::optional<QString>>&, const QUuid&) override {}
    void presentAndEdit(const CaptureResult&, const std::optional<QString>&, bool, std::optional<DisplayId>,
                        const std::optional<CaptureResult>&, const AnnotationList&) override
    {
        logStandInOnce(QStringLiteral("the preview card"));
    }
    void markCopied(const QUuid&) override {}
    void remove(const QUuid&, std::function<void()> then) override
    {
        // Runs before remove() returns; without this call, whatever the caller put off until the
        // card was gone would never happen.
        if (then)
            then();
    }
    void dismissAll() override {}
    void holdCountdowns(CountdownHold, bool) override {}
};
