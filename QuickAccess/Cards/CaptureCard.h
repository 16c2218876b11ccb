#pragma once

#include "Capture/Imaging/EncodedImage.h"
#include "OCR/OCRResult.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;

// One preview card: the capture's image (kept as PNG bytes once encoded), the state its views
// draw and its behaviour as closures. A plain record shared by reference; once it is in a pile every change goes
// through the pile, which announces it. Main thread only.
class CaptureCard {
public:
    // What a save into the save folder gave: the file, or why there is none.
    struct SaveOutcome {
        std::optional<QString> file;
        QString error;
    };

    struct Actions {
        std::function<void()> onEdit;
        std::function<void()> onCopy;
        std::function<void()> onSave;
        std::function<void()> onPin;
        std::function<void()> onClose;
        std::function<bool()> canFreeze;
        std::function<void()> onToggleFreeze;
        std::function<QFuture<std::optional<OCR::OCRResult>>()> recognizeText;
        std::function<void(const OCR::OCRResult&)> openWithOCR;
        std::function<std::optional<QString>()> dragFileURL;
        std::function<SaveOutcome()> silentSave;
        std::function<QMenu*()> contextMenu;
    };

    // Missing actions answer as a card without them: no freeze, nothing done, no file.
    CaptureCard(const QUuid& id, const EncodedImage& image, double pixelScale, const QDateTime& date, bool needsBackdrop,
                bool didCopyToClipboard, Actions actions);
    // A card that keeps the pixels as they are.
    CaptureCard(const QUuid& id, const QImage& image, double pixelScale, const QDateTime& date, bool needsBackdrop,
                bool didCopyToClipboard, Actions actions);

    const QUuid id;
    const EncodedImage image; // one point per pixel
    const double pixelScale;
    const QDateTime date;
    const bool needsBackdrop;
    // Some pixel of the capture itself is visibly transparent: what its file's format follows.
    bool visiblyTransparent = false;
    const Actions actions;

    std::optional<QImage> previewImage;
    bool didCopyToClipboard = false;
    int copyGeneration = 0;
    std::optional<QDateTime> deadline;
    double countdownTotal = 0;
    std::optional<QString> savedURL;
    QStringList qrPayloads;
    bool isEditing = false;
    bool copiedFlash = false;
    bool copyConfirmedInPlace = false;
    bool savedFlash = false;
    bool isFrozen = false;

    // The image the face draws: the preview when there is one, else the capture itself (a card
    // whose pixels may go always has a preview).
    QImage faceImage() const { return previewImage ? *previewImage : image.pixelsNow(); }
};
