#pragma once

#include <QIcon>
#include <QString>

// The image of a menu item, from the project glyph set by system symbol name.
class MenuGlyph {
public:
    MenuGlyph() = delete;

    // Null for a name without a glyph; the item then shows its title alone.
    static QIcon icon(const QString& symbol);
};
