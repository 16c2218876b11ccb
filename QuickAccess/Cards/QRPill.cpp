/*
 * Measures and draws the pill, and turns a click on it into a copy, a toast and a closed card.
 * size() and paint() work from the same font and paddings, so a change to one has to be made in
 * the other. perform() joins the payloads into one text, lets the clipboard's answer pick the
 * toast, and closes the card after a successful copy. Nothing is stored between calls, and the
 * clipboard and the toasts are reached through the Services callbacks, each of which may be empty.
 */
#include "QuickAccess/Cards/QRPill.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "OCR/OCRComposer.h"
#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CardSurfaces.h"
#include "QuickAccess/Toasts/ToastController.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {


// Pixel sizes keep to the layout; a point size is only a way to ask for fractions of a pixel.
QFont pixelFont(double pixels, QFont::Weight weight)
{
    QFont f = Theme::Typography::caption();
    // Rounded to whole pixels and at least 1, as Qt refuses a pixel size of 0: at a chrome scale
    // of 0.75 the 10 px label becomes 7.5 and is set at 8.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(weight);
    return f;
}

} // namespace

QString QRPill::text(int count)
{
    if (count < 2)
        return QStringLiteral("QR code");
    return QString::number(count) + QStringLiteral(" QR codes");
}

QString QRPill::helpText(const QStringList& payloads)
{
    if (payloads.isEmpty())
        return QStringLiteral("Copy QR code");
    if (payloads.size() == 1)
        return payloads.front();
    return QStringLiteral("Copy ") + QString::number(payloads.size()) + QStringLiteral(" QR codes");
}

QSizeF QRPill::size(int count, double c)
{
    const QFontMetricsF metrics(pixelFont(10 * c, QFont::DemiBold));
    return {9 * c + 9.5 * c + 4 * c + metrics.horizontalAdvance(text(count)) + 9 * c, 20 * c};
}

void QRPill::paint(QPainter& painter, const QRectF& frame, int count, double c, double hover, double press)
{
    // Hover and press multiply: full hover with a press scale of 0.95 gives 1.04 × 0.95 = 0.988.
    // The translations around the scaling keep the centre fixed.
    const double grow = (1 + 0.04 * hover) * press;
    const QPointF centre = frame.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(grow, grow);
    painter.translate(-centre);
    CardSurfaces::whiteControl(painter, frame, frame.height() / 2, hover, CardShadow::black(0.22, 2, 0, 0.5));

    const QColor ink(0, 0, 0, int(std::lround(255 * (0.78 + 0.12 * hover))));
    const double glyph = 9.5 * c;
    Glyphs::draw(painter, QStringLiteral("qrcode"), QPointF(frame.left() + 9 * c + glyph / 2, centre.y()), glyph, QFont::Bold,
                 ink);
    painter.setFont(pixelFont(10 * c, QFont::DemiBold));
    painter.setPen(ink);
    // The box is as wide as the whole pill, so it runs past the right edge and the label is not
    // clipped there.
    painter.drawText(QRectF(frame.left() + 9 * c + glyph + 4 * c, frame.top(), frame.width(), frame.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text(count));
    painter.restore();
}

ToastContent QRPill::copiedToast(const QStringList& payloads)
{
    ToastContent content;
    content.message = ToastController::qrMessage(int(payloads.size()));
    QStringList shown = payloads;
    // Stops at the first payload that yields a link, so one link at most is offered; {A, link, B}
    // is then shown as {link, A, B}.
    for (qsizetype i = 0; i < payloads.size(); ++i) {
        if (auto link = ToastController::openLink(payloads[i])) {
            content.actions.push_back(std::move(*link));
            shown.move(i, 0);
            break;
        }
    }
    content.detail = ToastController::qrDetail(shown);
    content.icon = QStringLiteral("qrcode");
    content.iconTint = Theme::Colors::accent().current();
    content.showsSpinner = false;
    content.copied = true;
    content.detailStyle = ToastDetailStyle::compact;
    return content;
}

void QRPill::perform(const CaptureCard& card, const QStringList& payloads, const Services& services)
{
    const QString text = OCR::OCRComposer::clipboardText(QString(), payloads);
    // A missing copyText counts as a failed copy.
    const bool copied = services.copyText && services.copyText(text);
    const std::optional<DisplayId> display = services.displayUnderPointer ? services.displayUnderPointer() : std::nullopt;
    if (!copied) {
        ToastContent failed;
        failed.message = QStringLiteral("QR code not copied");
        failed.detail = QStringLiteral("The clipboard could not be written. Try again.");
        failed.icon = QStringLiteral("exclamationmark.triangle.fill");
        failed.iconTint = Theme::Colors::warning().current();
        if (services.presentToast)
            services.presentToast(failed, display, true);
        return;
    }
    if (services.presentToast)
        services.presentToast(copiedToast(payloads), display, true);
    // Comes last, since closing may let go of the card; neither argument is read after it.
    card.actions.onClose();
}
