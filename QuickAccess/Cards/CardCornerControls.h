#pragma once

#include "QuickAccess/Cards/CardTween.h"

#include <QHash>
#include <QRectF>
#include <QString>

#include <optional>

class CaptureCard;
class QPainter;

// The hover chrome of a card: Close, Pin to screen and Edit discs in three corners, the Copy
// and Save pills in the middle, and the QR pill at the bottom when the capture has QR codes.
// The corners are the same at every pile corner. Sizes follow the chrome scale, except the
// 36-point click squares of the discs. Each control grows a little under the pointer and dips
// to 0.9 while pressed.
class CardCornerControls {
public:
    enum class Control { close, pin, edit, copy, save, qr };

    struct Geometry {
        QRectF closeSquare, pinSquare, editSquare; // the discs' click squares
        QRectF closeDisc, pinDisc, editDisc;       // the discs as drawn
        QRectF copyPill, savePill;
        std::optional<QRectF> qrPill;
    };

    // `qrInset`: how far above the bottom edge the QR pill sits, before scaling.
    static Geometry layout(QSizeF card, double chrome, const CaptureCard& card_, double qrInset = 10);

    // The control under a point of the card: a disc anywhere in its square, a pill on its shape.
    static std::optional<Control> controlAt(const Geometry& geometry, QPointF point);
    static QString help(Control control, const CaptureCard& card);
    static QString saveTitle(const CaptureCard& card);

    // The control under the pointer, and the one held down; each eases in and out.
    void setHovered(std::optional<Control> control, double now, bool reduceMotion);
    void setPressed(std::optional<Control> control, double now);
    std::optional<Control> hovered() const { return m_hovered; }
    std::optional<Control> pressed() const { return m_pressed; }
    bool isAnimating(double now) const;

    // Follows the card's confirmations and QR codes (each change eases over 0.16 s).
    void sync(const CaptureCard& card, double now, bool reduceMotion);
    void paint(QPainter& painter, const Geometry& geometry, const CaptureCard& card, double chrome, double now);

    static constexpr double cornerSquare = 36;
    static constexpr double pillSpacing = 7;

private:
    struct Look {
        CardTween hover;
        CardTween press{1};
    };
    Look& look(Control control) { return m_looks[int(control)]; }
    double hover(Control control, double now) const;
    double press(Control control, double now) const;

    QHash<int, Look> m_looks;
    CardTween m_copyConfirmed;
    CardTween m_saveConfirmed;
    CardTween m_qrShown;
    int m_qrCount = 0;
    std::optional<Control> m_hovered;
    std::optional<Control> m_pressed;
};
