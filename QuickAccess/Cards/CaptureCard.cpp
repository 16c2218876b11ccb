/*
 * Builds a card from its values and fills each action left empty with a default, so whoever holds
 * the card can call any of its actions without testing it first. Both constructors end in the one
 * that takes an encoded image, and the filling happens there, before the const member is set.
 */
#include "QuickAccess/Cards/CaptureCard.h"

namespace {

CaptureCard::Actions withDefaults(CaptureCard::Actions a)
{
    const auto nothing = [] {};
    for (std::function<void()>* f : {&a.onEdit, &a.onCopy, &a.onSave, &a.onPin, &a.onClose, &a.onToggleFreeze}) {
        if (!*f)
            *f = nothing;
    }
    if (!a.canFreeze)
        a.canFreeze = [] { return false; };
    // A future that is already finished and holds no result, so code waiting on it gets its answer
    // at once.
    if (!a.recognizeText)
        a.recognizeText = [] { return QtFuture::makeReadyFuture(std::optional<OCR::OCRResult>()); };
    if (!a.openWithOCR)
        a.openWithOCR = [](const OCR::OCRResult&) {};
    if (!a.dragFileURL)
        a.dragFileURL = [] { return std::optional<QString>(); };
    if (!a.silentSave)
        a.silentSave = [] { return CaptureCard::SaveOutcome{}; };
    // Null means there is no menu, so this is the one default whose answer a caller has to test
    // before using it.
    if (!a.contextMenu)
        a.contextMenu = []() -> QMenu* { return nullptr; };
    return a;
}

} // namespace

CaptureCard::CaptureCard(const QUuid& id_, const QImage& image_, double pixelScale_, const QDateTime& date_,
                         bool needsBackdrop_, bool didCopyToClipboard_, Actions actions_)
    : CaptureCard(id_, EncodedImage(image_), pixelScale_, date_, needsBackdrop_, didCopyToClipboard_, std::move(actions_))
{
}

CaptureCard::CaptureCard(const QUuid& id_, const EncodedImage& image_, double pixelScale_, const QDateTime& date_,
                         bool needsBackdrop_, bool didCopyToClipboard_, Actions actions_)
    : id(id_),
      image(image_),
      pixelScale(pixelScale_),
      date(date_),
      needsBackdrop(needsBackdrop_),
      actions(withDefaults(std::move(actions_))),
      didCopyToClipboard(didCopyToClipboard_)
{
}
