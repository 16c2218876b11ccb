#pragma once

#include "Editor/AnnotationList.h"
#include "Models/CaptureResult.h"

#include <QFuture>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// What the capture road, the history and first run ask of the floating preview controller.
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

    // Shows the capture as a card, then on the next turn opens that card in the editor from the
    // base result (the result itself when none) and the annotations.
    virtual void presentAndEdit(const CaptureResult& result, const std::optional<QString>& savedFile, bool didCopyToClipboard,
                                std::optional<DisplayId> display, const std::optional<CaptureResult>& baseResult,
                                const AnnotationList& annotations) = 0;
    // Marks the card as the one on the clipboard; nothing when no card has the id.
    virtual void markCopied(const QUuid& cardID) = 0;
    // Takes one card off the screen; `then` runs before this returns, also when no card has the id.
    virtual void remove(const QUuid& cardID, std::function<void()> then) = 0;
    // Closes every card at once.
    virtual void dismissAll() = 0;

    // The reasons that can hold every card's countdown.
    enum class CountdownHold { onboarding, peek };
    // Adds (true) or removes (false) a reason. The countdowns stop when the first reason comes
    // and are armed again when the last one goes; releasing a reason not held is harmless.
    virtual void holdCountdowns(CountdownHold reason, bool hold) = 0;
};
