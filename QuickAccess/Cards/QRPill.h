#pragma once

#include "QuickAccess/ToastContent.h"
#include "Models/CaptureResult.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CaptureCard;
class QPainter;

// The pill at the bottom of a hovered card whose capture holds QR codes: "QR code" or the
// number of codes. A click copies every payload as text, confirms it in a toast (with "Open
// link" when one of them is a web address) and closes the card.
class QRPill {
public:
    QRPill() = delete;

    static QString text(int count);
    static QString helpText(const QStringList& payloads);
    static QSizeF size(int count, double chrome);

    // Drawn centred in `frame` (its size()), 0 to 1 hover and a press scale.
    static void paint(QPainter& painter, const QRectF& frame, int count, double chrome, double hover, double press);

    // What a click needs from the rest of the application.
    struct Services {
        // Replaces the clipboard's contents with the text; false when it could not be written.
        std::function<bool(const QString&)> copyText;
        std::function<void(const ToastContent&, std::optional<DisplayId>, bool sound)> presentToast;
        std::function<std::optional<DisplayId>()> displayUnderPointer;
    };

    // The copy, the toast and the card's close. When the clipboard cannot be written, the toast
    // says so instead and the card stays.
    static void perform(const CaptureCard& card, const QStringList& payloads, const Services& services);

    // The toast of a successful copy: the message counts the codes; the link offered is the
    // first web address, and the detail starts with that payload, so the text shown is the
    // one the link opens.
    static ToastContent copiedToast(const QStringList& payloads);
};
