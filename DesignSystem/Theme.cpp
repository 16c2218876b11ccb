/*
 * Holds the shared colours, fonts, shadows and motion as function-local statics. Each accessor
 * builds its value on the first call through a small helper and afterwards returns a reference to
 * that same object. Construction on demand matters for the fonts, which query the font database
 * and so must not be built before the application object exists.
 */
#include "DesignSystem/Theme.h"

#include "DesignSystem/ColorHex.h"

#include <QFontDatabase>
#include <QPointF>

#include <array>

namespace Theme {

namespace {

// The light colour comes first and the dark one second; swapped arguments would still compile.
DynamicColor pair(const char* light, const char* dark)
{
    return DynamicColor(ColorHex::color(QLatin1String(light)), ColorHex::color(QLatin1String(dark)));
}

DynamicColor single(const char* hex)
{
    return DynamicColor(ColorHex::viewColor(QLatin1String(hex)));
}

// The size is in pixels, not points, so the screen's resolution setting does not scale it.
QFont font(const QString& family, int pixelSize, QFont::Weight weight)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Black at the given opacity, with the remaining numbers passed on in order: soft() is 18 % black,
// blurred by 12 and moved down by 4.
ShadowStyle shadow(double opacity, double radius, double x, double y)
{
    QColor black(Qt::black);
    black.setAlphaF(static_cast<float>(opacity));
    return ShadowStyle{black, radius, x, y};
}

} // namespace

namespace Colors {
// clang-format off
const DynamicColor& accent()        { static const DynamicColor c = single("#2F6BFF"); return c; }
const DynamicColor& canvas()        { static const DynamicColor c = pair("#F7F7F8", "#0E0E10"); return c; }
const DynamicColor& surface()       { static const DynamicColor c = pair("#FFFFFF", "#1A1A1D"); return c; }
// Equal to surface() in the light appearance; the two can be told apart only in the dark one.
const DynamicColor& surfaceRaised() { static const DynamicColor c = pair("#FFFFFF", "#232327"); return c; }
// Slightly darker than the canvas in both appearances.
const DynamicColor& toolbar()       { static const DynamicColor c = pair("#F2F2F4", "#0B0B0D"); return c; }
const DynamicColor& textPrimary()   { static const DynamicColor c = pair("#15151A", "#F2F2F5"); return c; }
const DynamicColor& textSecondary() { static const DynamicColor c = pair("#6B6B74", "#9A9AA4"); return c; }
const DynamicColor& separator()     { static const DynamicColor c = pair("#E4E4EA", "#2A2A30"); return c; }
const DynamicColor& success()       { static const DynamicColor c = single("#34C759"); return c; }
const DynamicColor& warning()       { static const DynamicColor c = single("#FF9F0A"); return c; }
const DynamicColor& error()         { static const DynamicColor c = single("#FF6B6B"); return c; }
// clang-format on
} // namespace Colors

namespace Typography {

const QString& standardFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

const QString& roundedFamily()
{
    // The search runs once and its result is kept, so a font installed later is not picked up
    // until the next start. Candidates are tried in order of preference, and the name as written
    // in this list is returned, whatever its case in the database.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"Nunito", "M PLUS Rounded 1c", "Rounded Mplus 1c", "Varela Round", "Quicksand"}) {
            const QString name = QLatin1String(candidate);
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return standardFamily();
    }();
    return family;
}

// clang-format off
const QFont& largeTitle() { static const QFont f = font(roundedFamily(), 26, QFont::Bold); return f; }
// Only the two title styles use the rounded family; the styles below use the standard one.
const QFont& title()      { static const QFont f = font(roundedFamily(), 18, QFont::DemiBold); return f; }
const QFont& headline()   { static const QFont f = font(standardFamily(), 14, QFont::DemiBold); return f; }
const QFont& body()       { static const QFont f = font(standardFamily(), 13, QFont::Normal); return f; }
const QFont& callout()    { static const QFont f = font(standardFamily(), 12, QFont::Medium); return f; }
const QFont& caption()    { static const QFont f = font(standardFamily(), 11, QFont::Normal); return f; }
// clang-format on

} // namespace Typography

namespace Shadow {
// clang-format off
const ShadowStyle& soft()       { static const ShadowStyle s = shadow(0.18, 12, 0, 4); return s; }
const ShadowStyle& banner()     { static const ShadowStyle s = shadow(0.24, 18, 0, 8); return s; }
const ShadowStyle& liftedEdge() { static const ShadowStyle s = shadow(0.55, 16, 0, 8); return s; }
// A much wider and lower shadow than liftedEdge(): blur 54 against 16, and offset 26 against 8.
const ShadowStyle& liftedPool() { static const ShadowStyle s = shadow(0.45, 54, 0, 26); return s; }
// clang-format on
} // namespace Shadow

namespace Motion {

const MotionStyle& quick()
{
    static const MotionStyle quick = [] {
        // The standard ease-out: cubic Bézier (0, 0) (0.58, 1).
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        // The curve starts at (0, 0) by itself, so only the two control points and the end are
        // given. The end has to be (1, 1) for the motion to arrive at its full value.
        easeOut.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return MotionStyle{160, easeOut};
    }();
    return quick;
}

} // namespace Motion

} // namespace Theme
