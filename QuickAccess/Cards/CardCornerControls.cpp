/*
 * Lays out, hit-tests, animates and paints the controls shown over a card. A Geometry made from
 * the card's size, scale and state goes to both hit-testing and painting, so clicks and drawing
 * agree when they are given the same one. Changes of hover, press and card state only set targets
 * on tweens; painting reads their values at the time it is given, and isAnimating tells whether a
 * later frame would still differ. No clock is read here, so the caller has to pass times from one
 * clock throughout.
 */
#include "QuickAccess/Cards/CardCornerControls.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CardSurfaces.h"
#include "QuickAccess/Cards/QRPill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Lengths down to pillMinContent are multiplied by the chrome scale where they are used; the times
// after them are in seconds.
constexpr double disc = 19;
constexpr double discPadding = 9;
constexpr double pillHeight = 24;
constexpr double pillPadding = 11;
constexpr double pillMinContent = 24;
constexpr double hoverSeconds = 0.12;
constexpr double pressSeconds = 0.1;
constexpr double quick = 0.16;

struct DiscStyle {
    const char* symbol;
    double glyphSize;
    // The glyph's clockwise turn about its centre.
    double degrees;
};

// Asked only for the disc controls, so the default case stands for edit.
DiscStyle discStyle(CardCornerControls::Control c)
{
    switch (c) {
    case CardCornerControls::Control::close:
        return {"xmark", 6.5, 0};
    case CardCornerControls::Control::pin:
        return {"pin.fill", 8, 35};
    default:
        return {"pencil", 9, 0};
    }
}

QFont pixelFont(double pixels, QFont::Weight weight)
{
    QFont f = Theme::Typography::caption();
    // A font's pixel size is a whole number above zero: 12 at scale 1.2 is 14.4 and becomes 14,
    // and a tiny scale still gives 1.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(weight);
    return f;
}

// The content is the title's width, or the checkmark's 11 while confirmed, and counts as at least
// 24. At scale 1 a confirmed pill is therefore max(24, 11) + 2 * 11 = 46 wide, and a longer title
// makes it wider. The title is measured in the font that paint draws it with; the two have to
// change together.
QRectF pillAt(QPointF centre, const QString& title, bool confirmed, double c)
{
    const double content = confirmed ? 11 * c : QFontMetricsF(pixelFont(12 * c, QFont::DemiBold)).horizontalAdvance(title);
    const double width = std::max(pillMinContent * c, content) + 2 * pillPadding * c;
    return {centre.x() - width / 2, centre.y() - pillHeight * c / 2, width, pillHeight * c};
}

QRectF discAt(QPointF corner, double c)
{
    const double r = disc * c / 2;
    return {corner.x() - r, corner.y() - r, 2 * r, 2 * r};
}

// A radius of half the height makes the ends semicircles, so a point in a corner of the bounding
// box misses.
bool onCapsule(const QRectF& r, QPointF p)
{
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return capsule.contains(p);
}

} // namespace

CardCornerControls::Geometry CardCornerControls::layout(QSizeF size, double c, const CaptureCard& card, double qrInset)
{
    const double w = size.width(), h = size.height();
    Geometry g;
    g.closeSquare = QRectF(0, 0, cornerSquare, cornerSquare);
    g.pinSquare = QRectF(w - cornerSquare, 0, cornerSquare, cornerSquare);
    g.editSquare = QRectF(0, h - cornerSquare, cornerSquare, cornerSquare);
    // The padded disc keeps to its corner, so its centre is padding plus radius from both edges.
    const double inset = (discPadding + disc / 2) * c;
    // At scale 1 the inset is 9 + 9.5 = 18.5, so the disc spans 9 to 28 from each edge, within its
    // 36-point square.
    g.closeDisc = discAt(QPointF(inset, inset), c);
    g.pinDisc = discAt(QPointF(w - inset, inset), c);
    g.editDisc = discAt(QPointF(inset, h - inset), c);
    // Half the gap plus half a pill: at scale 1 the centres lie 3.5 + 12 = 15.5 above and below
    // the middle, which leaves 7 between the pills.
    const double offset = (pillSpacing / 2 + pillHeight / 2) * c;
    g.copyPill = pillAt(QPointF(w / 2, h / 2 - offset), QStringLiteral("Copy"), card.copiedFlash, c);
    g.savePill = pillAt(QPointF(w / 2, h / 2 + offset), saveTitle(card), card.savedFlash, c);
    if (!card.qrPayloads.isEmpty()) {
        const QSizeF qr = QRPill::size(int(card.qrPayloads.size()), c);
        g.qrPill = QRectF(w / 2 - qr.width() / 2, h - qrInset * c - qr.height(), qr.width(), qr.height());
    }
    return g;
}

// The order of the tests settles overlaps: on a small card the corner squares win over the pills,
// and the QR pill wins over Copy and Save.
std::optional<CardCornerControls::Control> CardCornerControls::controlAt(const Geometry& g, QPointF p)
{
    // Squares include their edges, like the pointer layer that leaves them to the discs.
    const auto inSquare = [&](const QRectF& r) {
        return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
    };
    if (inSquare(g.closeSquare))
        return Control::close;
    if (inSquare(g.pinSquare))
        return Control::pin;
    if (inSquare(g.editSquare))
        return Control::edit;
    if (g.qrPill && onCapsule(*g.qrPill, p))
        return Control::qr;
    if (onCapsule(g.copyPill, p))
        return Control::copy;
    if (onCapsule(g.savePill, p))
        return Control::save;
    return std::nullopt;
}

// Follows savedURL and not savedFlash, which drives the checkmark, so the title reads Saved for as
// long as the card has a file.
QString CardCornerControls::saveTitle(const CaptureCard& card)
{
    return card.savedURL ? QStringLiteral("Saved") : QStringLiteral("Save");
}

QString CardCornerControls::help(Control control, const CaptureCard& card)
{
    switch (control) {
    case Control::close:
        return QStringLiteral("Close");
    case Control::pin:
        return QStringLiteral("Pin to screen");
    case Control::edit:
        return QStringLiteral("Edit");
    case Control::copy:
        return QStringLiteral("Copy");
    case Control::save:
        return card.savedURL ? QStringLiteral("Saved — show in folder") : QStringLiteral("Save");
    case Control::qr:
        return QRPill::helpText(card.qrPayloads);
    }
    return {};
}

void CardCornerControls::setHovered(std::optional<Control> control, double now, bool reduceMotion)
{
    // Pointer moves within one control end here, so they do not restart an ease that is under way.
    if (control == m_hovered)
        return;
    const double seconds = reduceMotion ? 0 : hoverSeconds;
    // The old control is sent back before m_hovered is overwritten. Each control has its own
    // tween, so one fades out while the next fades in.
    if (m_hovered)
        look(*m_hovered).hover.setTarget(0, now, seconds);
    m_hovered = control;
    if (control)
        look(*control).hover.setTarget(1, now, seconds);
}

// The press value is a scale factor, so a control at rest has 1 and not 0.
void CardCornerControls::setPressed(std::optional<Control> control, double now)
{
    if (control == m_pressed)
        return;
    if (m_pressed)
        look(*m_pressed).press.setTarget(1, now, pressSeconds);
    m_pressed = control;
    if (control)
        look(*control).press.setTarget(0.9, now, pressSeconds);
}

void CardCornerControls::sync(const CaptureCard& card, double now, bool reduceMotion)
{
    const double seconds = reduceMotion ? 0 : quick;
    m_copyConfirmed.setTarget(card.copiedFlash ? 1 : 0, now, seconds);
    m_saveConfirmed.setTarget(card.savedFlash ? 1 : 0, now, seconds);
    // The last count is kept when the codes go, so that the pill can still be drawn with its
    // number while it fades out.
    if (!card.qrPayloads.isEmpty())
        m_qrCount = int(card.qrPayloads.size());
    m_qrShown.setTarget(card.qrPayloads.isEmpty() ? 0 : 1, now, seconds);
}

// A control gets its Look when it is first hovered or pressed, so the loop meets only those; the
// others are at rest.
bool CardCornerControls::isAnimating(double now) const
{
    for (const Look& l : m_looks) {
        if (l.hover.isRunning(now) || l.press.isRunning(now))
            return true;
    }
    return m_copyConfirmed.isRunning(now) || m_saveConfirmed.isRunning(now) || m_qrShown.isRunning(now);
}

double CardCornerControls::hover(Control control, double now) const
{
    // Looked up without inserting, unlike look(), which lets this stay const. A control not
    // touched yet answers with its resting value, 0 here and 1 for press.
    const auto it = m_looks.constFind(int(control));
    return it == m_looks.constEnd() ? 0 : it->hover.value(now);
}

double CardCornerControls::press(Control control, double now) const
{
    const auto it = m_looks.constFind(int(control));
    return it == m_looks.constEnd() ? 1 : it->press.value(now);
}

void CardCornerControls::paint(QPainter& painter, const Geometry& g, const CaptureCard& card, double c, double now)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Moves the centre to the origin, scales and moves back, so the centre stays where it was. The
    // painter keeps the transform, so each use sits between save and restore.
    const auto scaledAbout = [&](QPointF centre, double k) {
        painter.translate(centre);
        painter.scale(k, k);
        painter.translate(-centre);
    };

    // The centre pills: the title, or a checkmark while a copy or save is confirmed on it.
    const auto pill = [&](Control control, const QRectF& frame, const QString& title, const CardTween& confirmed) {
        const double h = hover(control, now);
        painter.save();
        // Growth and dip multiply: a pill fully hovered and pressed is drawn at 1.04 * 0.9 = 0.936
        // of its size.
        scaledAbout(frame.center(), (1 + 0.04 * h) * press(control, now));
        const double radius = frame.height() / 2;
        // setOpacity replaces the opacity instead of multiplying it, so what the caller had set is
        // kept here and multiplied into each value below.
        const double base = painter.opacity();
        // The shadow deepens under the pointer.
        painter.setOpacity(base * h);
        CardShadow::draw(painter, frame, radius, CardShadow::black(0.30, 4, 0, 1));
        painter.setOpacity(base * (1 - h));
        CardShadow::draw(painter, frame, radius, CardShadow::black(0.22, 3, 0, 1));
        painter.setOpacity(base);
        CardSurfaces::whiteControl(painter, frame, radius, h, Theme::ShadowStyle{});
        const QColor ink(0, 0, 0, 209);
        // The title fades out in the first half of the change and the checkmark in during the
        // second, so the two are never drawn over each other.
        const double done = confirmed.value(now);
        // At done = 0.25 the title is at 0.5 and the checkmark at 0; at 0.5 both are at 0; at 0.75
        // the checkmark is at 0.5.
        const double titleShown = std::clamp(1 - 2 * done, 0.0, 1.0);
        const double checkShown = std::clamp(2 * done - 1, 0.0, 1.0);
        if (titleShown > 0) {
            painter.setOpacity(base * titleShown);
            painter.setFont(pixelFont(12 * c, QFont::DemiBold));
            painter.setPen(ink);
            painter.drawText(frame, Qt::AlignCenter, title);
        }
        if (checkShown > 0) {
            painter.setOpacity(base * checkShown);
            Glyphs::draw(painter, QStringLiteral("checkmark"), frame.center(), 11 * c, QFont::Bold, ink);
        }
        painter.restore();
    };
    pill(Control::copy, g.copyPill, QStringLiteral("Copy"), m_copyConfirmed);
    pill(Control::save, g.savePill, saveTitle(card), m_saveConfirmed);

    for (const auto& [control, frame] : {std::pair(Control::close, g.closeDisc), std::pair(Control::pin, g.pinDisc),
                                         std::pair(Control::edit, g.editDisc)}) {
        const DiscStyle style = discStyle(control);
        const double h = hover(control, now);
        painter.save();
        scaledAbout(frame.center(), (1 + 0.05 * h) * press(control, now));
        CardSurfaces::whiteControl(painter, frame, frame.width() / 2, h, CardShadow::black(0.22, 2, 0, 0.5));
        // With the origin at the disc's centre the rotation turns the glyph in place.
        painter.translate(frame.center());
        painter.rotate(style.degrees);
        // The ink goes from 70 to 92 percent opaque under the pointer, an alpha of 235 at full
        // hover.
        Glyphs::draw(painter, QString::fromLatin1(style.symbol), QPointF(0, 0), style.glyphSize * c, QFont::Bold,
                     QColor(0, 0, 0, int(std::lround(255 * (0.70 + 0.22 * h)))));
        painter.restore();
    }

    const double qrShown = m_qrShown.value(now);
    if (qrShown > 0 && m_qrCount > 0) {
        const QSizeF size = QRPill::size(m_qrCount, c);
        // While the pill fades out the geometry no longer has a frame for it. One is built from
        // the last count, centred like the Copy pill and 10 scaled points above the card's bottom
        // edge, where the edit square ends; this matches layout's default inset.
        const QRectF frame = g.qrPill.value_or(
            QRectF(QPointF(g.copyPill.center().x() - size.width() / 2, g.editSquare.bottom() - 10 * c - size.height()), size));
        painter.save();
        painter.setOpacity(painter.opacity() * qrShown);
        // The pill grows as it appears. The floor keeps the scale away from values too small for
        // the transform to be inverted.
        scaledAbout(frame.center(), std::max(qrShown, 0.00001));
        QRPill::paint(painter, frame, m_qrCount, c, hover(Control::qr, now), press(Control::qr, now));
        painter.restore();
    }
    painter.restore();
}
