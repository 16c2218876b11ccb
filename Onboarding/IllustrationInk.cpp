/*
 * Supplies the illustration's colours. The named ones are built on the first call and kept in
 * function statics, so the references handed out stay valid; accent() is computed afresh on each
 * call.
 */
#include "Onboarding/IllustrationInk.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Theme.h"

namespace IllustrationInk {

// clang-format off
const QColor& window()    { static const QColor c = hex("#1C1C1F"); return c; }
const QColor& sidebar()   { static const QColor c = hex("#27272C"); return c; }
const QColor& list()      { static const QColor c = hex("#2B2B31"); return c; }
const QColor& rowRaised() { static const QColor c = hex("#34343B"); return c; }
const QColor& primary()   { static const QColor c = hex("#F0F0F3"); return c; }
const QColor& secondary() { static const QColor c = hex("#9B9BA5"); return c; }
// Translucent white instead of a fixed grey, so a rule lightens whatever lies under it.
const QColor& hairline()  { static const QColor c = withOpacity(Qt::white, 0.07); return c; }
// clang-format on

QColor withOpacity(const QColor& color, double opacity)
{
    // The alpha is multiplied, not replaced: a colour already at 0.5 faded by 0.4 ends at 0.2.
    QColor faded = color;
    faded.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return faded;
}

QColor accent(double opacity) { return withOpacity(Theme::Colors::accent().dark(), opacity); }

QColor hex(const char* text) { return ColorHex::viewColor(QLatin1String(text)); }

} // namespace IllustrationInk
