#pragma once

#include "Editor/AnnotationList.h"
#include "Models/CaptureResult.h"

#include <QFuture>
#include <QSet>
#include <QUuid>

#include <optional>

// What the capture road asks of the floating preview controller.
class QuickAccessInterface {
public:
    virtual ~QuickAccessInterface() = default;

    // True moves every pile out of the way of a capture; false brings them back.
    virtual void setHiddenForCapture(bool hidden) = 0;
    // Makes room in the display's pile (none: under the pointer) for one more card.
    virtual void prepareForIncomingCapture(std::optional<DisplayId> display) = 0;
    // Undoes the room made for a card that does not come.
    virtual void settleAfterAbandonedCapture() = 0;
    virtual QSet<QUuid> liveCardIDs() const = 0;

    struct Presentation {
        CaptureResult result;
        std::optional<QString> savedFile;
        bool didCopyToClipboard = false;
        std::optional<DisplayId> display;
        std::optional<CaptureResult> baseResult;
        AnnotationList annotations;
        std::optional<QFuture<std::optional<QByteArray>>> sharedPNG;
        std::optional<QFuture<QImage>> pendingFull;
    };
    // Shows a new card and returns its id (the result's id).
    virtual QUuid present(const Presentation& presentation) = 0;
    // Replaces the card's image; nothing when the card is gone.
    virtual void upgradeCardImage(const QUuid& cardID, const CaptureResult& result,
                                  const std::optional<QFuture<std::optional<QByteArray>>>& sharedPNG) = 0;
    // The card learns its saved file when the save lands.
    virtual void attachCaptureSave(const QFuture<std::optional<QString>>& save, const QUuid& cardID) = 0;
};
