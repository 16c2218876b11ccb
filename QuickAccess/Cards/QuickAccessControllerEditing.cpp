// A card's round trip through the editor: the card keeps still while its editor is open and is
// rebuilt around every image the editor reports.

#include "QuickAccess/Cards/QuickAccessController.h"

#include "Editor/EditorWindowManagerInterface.h"
#include "QuickAccess/Cards/PileHost.h"

#include <QPointer>

namespace {

// The edit base with the base image the editor reports, when it has replaced it (a crop, a
// rotation).
CaptureResult adjusted(const CaptureResult& base, const QImage& reported)
{
    if (reported.cacheKey() == base.image.cacheKey())
        return base;
    CaptureResult b = base;
    b.image = reported;
    return b;
}

// What the card shows for a reported edit: the card's own id, the flattened image.
CaptureResult editedResult(const QUuid& cardID, const CaptureResult& base, const QImage& edited)
{
    CaptureResult r = base;
    r.id = cardID;
    r.image = edited;
    return r;
}

} // namespace

void QuickAccessController::beginEditing(const QUuid& cardID, const CaptureResult& base, const AnnotationList& annotations)
{
    if (!m_env.editors)
        return;
    if (!hostHolding(cardID)) {
        m_env.editors->open(base, annotations, cardID, std::nullopt); // tied to no card
        return;
    }
    setCardEditing(cardID, true);
    QPointer<QuickAccessController> self(this);
    EditorCallbacks callbacks;
    callbacks.onEdited = [self, cardID, base](const QImage& image, const QImage& reportedBase, const AnnotationList& annotations) {
        if (self)
            self->finishEditing(cardID, adjusted(base, reportedBase), image, annotations);
    };
    callbacks.onSaved = [self, cardID, base](const QImage& image, const QImage& reportedBase, const AnnotationList& annotations,
                                             const std::optional<QString>& file) {
        if (self)
            self->refreshEditingCard(cardID, adjusted(base, reportedBase), image, annotations, file);
    };
    callbacks.onCopied = [self, cardID] {
        if (self)
            self->markCopied(cardID);
    };
    callbacks.onClosed = [self, cardID] {
        if (self)
            self->editorClosed(cardID);
    };
    // No editor came up: the card must not wait for one.
    if (!m_env.editors->open(base, annotations, cardID, std::nullopt, std::move(callbacks)))
        setCardEditing(cardID, false);
}

std::shared_ptr<CaptureCard> QuickAccessController::rebuildCard(PileHost& host, const QUuid& cardID, const CaptureResult& result,
                                                                const CaptureResult& base, const AnnotationList& annotations,
                                                                const std::optional<QString>& savedFile, bool copied)
{
    const auto card = makeCard(cardID, result, base, annotations, savedFile, copied, std::nullopt, std::nullopt);
    // A frozen card stays frozen: its badge shows and no countdown starts.
    card->isFrozen = m_frozenCards.contains(cardID);
    host.pile().replace(cardID, card);
    detectQRCode(cardID, result.image);
    return card;
}

void QuickAccessController::finishEditing(const QUuid& cardID, const CaptureResult& base, const QImage& edited,
                                          const AnnotationList& annotations)
{
    m_editingCards.remove(cardID);
    const CaptureResult result = editedResult(cardID, base, edited);
    if (const HostPtr host = hostHolding(cardID)) {
        const auto card = rebuildCard(*host, cardID, result, base, annotations, std::nullopt, false);
        armTimer(*card, *host);
        return;
    }
    // Newer captures pushed the card out of its pile while its editor was open: the edit comes
    // back as a card of its own.
    const auto display = displayUnderPointer();
    const auto shownOn = display ? display : primaryDisplay();
    if (!shownOn)
        return;
    Presentation p;
    p.result = result;
    p.display = shownOn->id;
    p.baseResult = base;
    p.annotations = annotations;
    present(p);
}

void QuickAccessController::refreshEditingCard(const QUuid& cardID, const CaptureResult& base, const QImage& edited,
                                               const AnnotationList& annotations, const std::optional<QString>& savedFile)
{
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    rebuildCard(*host, cardID, editedResult(cardID, base, edited), base, annotations, savedFile, false);
    // Still being edited: no countdown, and the chip stays.
    host->pile().setDeadline(std::nullopt, 0, cardID);
    host->pile().setEditing(true, cardID);
}

void QuickAccessController::editorClosed(const QUuid& cardID)
{
    // After a finished edit the card is counting down already.
    setCardEditing(cardID, false);
}
