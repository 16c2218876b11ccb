#include "App/MenuGlyph.h"

QIcon MenuGlyph::icon(const QString& symbol)
{
    // No glyph set to draw from yet: items show their titles alone.
    Q_UNUSED(symbol);
    return {};
}
