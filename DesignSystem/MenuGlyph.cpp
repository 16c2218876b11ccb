#include "DesignSystem/MenuGlyph.h"

#include "DesignSystem/Glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

QIcon MenuGlyph::icon(const QString& symbol)
{
    if (!Glyphs::contains(symbol))
        return {};
    // Drawn in the menu's text colour; the desktop greys it out for disabled items.
    const QColor color = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        Glyphs::draw(painter, symbol, QPointF(side / 2.0, side / 2.0), side * 0.85, QFont::Medium, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
