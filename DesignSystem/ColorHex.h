#pragma once

#include <QColor>
#include <QString>

// Hex text to and from colours. Every colour stored as text, and every design colour written
// as hex, goes through here. Parsing never fails: unreadable text gives opaque black.
class ColorHex {
public:
    ColorHex() = delete;

    // Six characters are RRGGBB, eight are AARRGGBB; any other count gives opaque black.
    static QColor color(const QString& hex);

    // As color(), and three characters are RGB with each digit doubled.
    static QColor viewColor(const QString& hex);

    // "#RRGGBB", upper case, alpha dropped; black for a colour with no RGB form.
    static QString toHex(const QColor& color);
};
