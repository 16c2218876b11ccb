/*
 * Holds the theme to its fixed values: colours in both appearances, fonts, shadows and the quick
 * motion curve. Most checks are tables that pair an accessor with the expected numbers. The rest
 * apply a style to a real widget or animation and read the result back, or switch the application
 * palette and watch the current colours follow it.
 */
#include "DesignSystem/ColorHex.h"
#include "DesignSystem/MorvexShadow.h"
#include "DesignSystem/Theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPalette>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ColorCase {
    const char* name;
    // Kept as a function, not a value, so that the test can call it twice and compare the
    // addresses of what it returns.
    std::function<const DynamicColor&()> member;
    const char* light;
    const char* dark;
};

TEST(ThemeColors, ResolveTheirLightAndDarkValues)
{
    const ColorCase cases[] = {
        {"accent", Theme::Colors::accent, "#2F6BFF", "#2F6BFF"},
        {"canvas", Theme::Colors::canvas, "#F7F7F8", "#0E0E10"},
        {"surface", Theme::Colors::surface, "#FFFFFF", "#1A1A1D"},
        {"surfaceRaised", Theme::Colors::surfaceRaised, "#FFFFFF", "#232327"},
        {"toolbar", Theme::Colors::toolbar, "#F2F2F4", "#0B0B0D"},
        {"textPrimary", Theme::Colors::textPrimary, "#15151A", "#F2F2F5"},
        {"textSecondary", Theme::Colors::textSecondary, "#6B6B74", "#9A9AA4"},
        {"separator", Theme::Colors::separator, "#E4E4EA", "#2A2A30"},
        {"success", Theme::Colors::success, "#34C759", "#34C759"},
        {"warning", Theme::Colors::warning, "#FF9F0A", "#FF9F0A"},
        {"error", Theme::Colors::error, "#FF6B6B", "#FF6B6B"},
    };
    for (const ColorCase& c : cases) {
        const DynamicColor& color = c.member();
        // Equal addresses mean both calls handed out the same object instead of building a new
        // one.
        EXPECT_EQ(&color, &c.member()) << c.name << " is made once";
        EXPECT_EQ(ColorHex::toHex(color.resolved(false)), QLatin1String(c.light)) << c.name;
        EXPECT_EQ(ColorHex::toHex(color.resolved(true)), QLatin1String(c.dark)) << c.name;
        // Checked separately because the six-digit hex strings above say nothing about opacity.
        EXPECT_EQ(color.resolved(false).alpha(), 255) << c.name;
        EXPECT_EQ(color.resolved(true).alpha(), 255) << c.name;
    }
}

TEST(ThemeColors, CurrentValueFollowsAnAppearanceChange)
{
    const QPalette original = QApplication::palette();
    // A palette built from one dark colour makes the application count as dark; the light grey
    // below turns it back.
    QApplication::setPalette(QPalette(QColor(0x1A, 0x1A, 0x1D)));
    EXPECT_EQ(ColorHex::toHex(Theme::Colors::canvas().current()), QStringLiteral("#0E0E10"));
    EXPECT_EQ(ColorHex::toHex(Theme::Colors::textPrimary().current()), QStringLiteral("#F2F2F5"));
    QApplication::setPalette(QPalette(QColor(0xEF, 0xEF, 0xEF)));
    EXPECT_EQ(ColorHex::toHex(Theme::Colors::canvas().current()), QStringLiteral("#F7F7F8"));
    EXPECT_EQ(ColorHex::toHex(Theme::Colors::textPrimary().current()), QStringLiteral("#15151A"));
    // The palette is shared by the whole process, so later tests would inherit the change. The
    // checks above are EXPECTs, which do not return early, so this line is reached even after a
    // failure.
    QApplication::setPalette(original);
}

TEST(ThemeTypography, FixedPixelSizesWeightsAndDesigns)
{
    struct Case {
        const char* name;
        const QFont& font;
        int pixelSize;
        int weight;
        const QString& family;
    };
    const QString& rounded = Theme::Typography::roundedFamily();
    const QString& standard = Theme::Typography::standardFamily();
    const Case cases[] = {
        {"largeTitle", Theme::Typography::largeTitle(), 26, QFont::Bold, rounded},
        {"title", Theme::Typography::title(), 18, QFont::DemiBold, rounded},
        {"headline", Theme::Typography::headline(), 14, QFont::DemiBold, standard},
        {"body", Theme::Typography::body(), 13, QFont::Normal, standard},
        {"callout", Theme::Typography::callout(), 12, QFont::Medium, standard},
        {"caption", Theme::Typography::caption(), 11, QFont::Normal, standard},
    };
    EXPECT_FALSE(standard.isEmpty());
    for (const Case& c : cases) {
        // pixelSize() is -1 for a font sized in points, so this also proves that the size was set
        // in pixels.
        EXPECT_EQ(c.font.pixelSize(), c.pixelSize) << c.name;
        EXPECT_EQ(c.font.weight(), c.weight) << c.name;
        EXPECT_EQ(c.font.family(), c.family) << c.name;
    }
}

TEST(ThemeShadow, AppliesColourBlurAndOffsetAndReplacesTheEarlierShadow)
{
    struct Case {
        const char* name;
        const Theme::ShadowStyle& style;
        double opacity;
        double radius;
        double y;
    };
    const Case cases[] = {
        {"soft", Theme::Shadow::soft(), 0.18, 12, 4},
        {"banner", Theme::Shadow::banner(), 0.24, 18, 8},
        {"liftedEdge", Theme::Shadow::liftedEdge(), 0.55, 16, 8},
        {"liftedPool", Theme::Shadow::liftedPool(), 0.45, 54, 26},
    };
    QWidget widget;
    // Turns null once the widget deletes the effect it pointed to, which happens when another
    // effect is installed.
    QPointer<QGraphicsEffect> previous;
    for (const Case& c : cases) {
        morvexShadow(widget, c.style);
        auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(widget.graphicsEffect());
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->color().rgb(), QColor(Qt::black).rgb()) << c.name;
        // An alpha stored in 8 bits is off by at most half of 1/255, about 0.00196. For example,
        // 0.18 becomes 46/255 = 0.1804.
        EXPECT_NEAR(effect->color().alphaF(), c.opacity, 0.002) << c.name;
        EXPECT_DOUBLE_EQ(effect->blurRadius(), c.radius) << c.name;
        EXPECT_EQ(effect->offset(), QPointF(0, c.y)) << c.name;
        // Checked before the pointer is overwritten below. In the first round it is null because
        // there was no earlier shadow.
        EXPECT_TRUE(previous.isNull()) << c.name << ": the replaced effect is deleted";
        previous = effect;
    }
}

TEST(ThemeMotion, QuickIsA160MillisecondEaseOut)
{
    const Theme::MotionStyle& quick = Theme::Motion::quick();
    QVariantAnimation animation;
    quick.applyTo(animation);
    EXPECT_EQ(animation.duration(), 160);

    const QEasingCurve& curve = animation.easingCurve();
    // A curve that missed 0 or 1 would make the animated value jump at the start or the end.
    EXPECT_NEAR(curve.valueForProgress(0.0), 0.0, 1e-6);
    EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-6);
    // Fast start, slow finish.
    EXPECT_GT(curve.valueForProgress(0.25), 0.35);
    // A linear curve would give 0.5 here and 0.25 in the check above, and would climb 0.1 over the
    // stretch measured below, so it fails all three.
    EXPECT_GT(curve.valueForProgress(0.5), 0.6);
    EXPECT_LT(curve.valueForProgress(0.9) - curve.valueForProgress(0.8), 0.05);
}

} // namespace
