#pragma once

#include <QIcon>
#include <QString>

// The image of a menu item, by system symbol name. The one place menus turn symbol names
// into images.
class MenuGlyph {
public:
    MenuGlyph() = delete;

    // Null for a name without a drawn glyph; the item then shows its title alone.
    static QIcon icon(const QString& symbol);
};
