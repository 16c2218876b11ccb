#include "Onboarding/ScreenRecordingIllustration.h"

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The wallpaper is blue and violet; the window is a dark neutral grey.
bool isWallpaper(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 30 && qBlue(pixel) > 60; }
bool isWindow(QRgb pixel)
{
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80 && std::abs(qBlue(pixel) - qRed(pixel)) < 12;
}

QRgb at(const QImage& image, QPointF point, double ratio)
{
    return image.pixel((point * ratio).toPoint());
}

TEST(ScreenRecordingIllustrationTest, ScalesTheWindowToTheHostWidth)
{
    struct Case {
        double width, height;
        double scale, windowHeight;
    };
    const Case cases[] = {
        {600, 230, 1, 240},    // the permission step: 224 is raised to the floor
        {1200, 460, 2, 240},   // the same picture at twice the size
        {600, 400, 1, 394},    // between the limits: 20 past the bottom edge
        {1200, 1000, 2, 494},  // the height is measured in design points
        {600, 700, 1, 560},    // the ceiling: the wallpaper shows below the window
        {300, 2000, 0.5, 560}, // far over the ceiling
        {0, 230, 0, 240},      // no width: no scale, the floor
    };
    for (const Case& c : cases) {
        const auto s = ScreenRecordingIllustration::scaling(QSizeF(c.width, c.height));
        EXPECT_DOUBLE_EQ(s.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(s.windowHeight, c.windowHeight) << c.width << "x" << c.height;
    }
}

TEST(ScreenRecordingIllustrationTest, RendersTheWholeWindowWidthAtEverySize)
{
    struct Case {
        QSize size;
        double ratio;
    };
    const Case cases[] = {{{600, 230}, 1}, {{1200, 460}, 1}, {{600, 700}, 1}, {{600, 230}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << "@" << c.ratio);
        const QImage image = ScreenRecordingIllustration::render(c.size, c.ratio);
        ASSERT_EQ(image.size(), c.size * c.ratio);
        const auto scaling = ScreenRecordingIllustration::scaling(QSizeF(c.size));
        const double s = scaling.scale;
        // The window's edges in the host's points: 34 in from either side, 26 from the top.
        const double left = 34 * s, right = 566 * s, top = 26 * s, bottom = (26 + scaling.windowHeight) * s;
        const double inset = 6 * s, out = 4 * s;

        EXPECT_TRUE(isWindow(at(image, {left + inset, top + inset}, c.ratio)));
        EXPECT_TRUE(isWindow(at(image, {right - inset, top + inset}, c.ratio)));
        EXPECT_TRUE(isWallpaper(at(image, {left - out, top + 20 * s}, c.ratio)));
        EXPECT_TRUE(isWallpaper(at(image, {right + out, top + 20 * s}, c.ratio)));
        EXPECT_TRUE(isWallpaper(at(image, {left + 40 * s, top - out}, c.ratio)));
        if (bottom < c.size.height()) {
            EXPECT_TRUE(isWindow(at(image, {left + inset, bottom - inset}, c.ratio)));
            EXPECT_TRUE(isWindow(at(image, {right - inset, bottom - inset}, c.ratio)));
            EXPECT_TRUE(isWallpaper(at(image, {left + 40 * s, bottom + 30 * s}, c.ratio)));
        } else {
            // Cut off by the bottom edge, the window reads as going on below it (probed beside
            // the sidebar's rows and the pane's list).
            EXPECT_TRUE(isWindow(at(image, {left + 5 * s, c.size.height() - 1.0}, c.ratio)));
            EXPECT_TRUE(isWindow(at(image, {right - 5 * s, c.size.height() - 1.0}, c.ratio)));
        }
        // The picture's own corners are rounded off.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);

        // Morvex's switch: the full accent track, the white knob at its trailing end.
        const QRectF toggle = ScreenRecordingIllustration::morvexSwitchRect(QSizeF(c.size));
        EXPECT_NEAR(toggle.width(), 17 * s, 1e-9);
        const QRgb track = at(image, {toggle.left() + toggle.width() * 0.22, toggle.center().y()}, c.ratio);
        EXPECT_NEAR(qRed(track), 0x2F, 6);
        EXPECT_NEAR(qGreen(track), 0x6B, 6);
        EXPECT_NEAR(qBlue(track), 0xFF, 6);
        const QRgb knob = at(image, {toggle.right() - toggle.width() * 0.3, toggle.top() + toggle.height() * 0.35}, c.ratio);
        EXPECT_GT(qRed(knob), 235);
        EXPECT_GT(qGreen(knob), 235);
    }
}

TEST(ScreenRecordingIllustrationTest, OnlyThePrivacyRowOfTheSidebarIsSelected)
{
    const QImage image = ScreenRecordingIllustration::render(QSize(600, 230), 1);
    // Row tops below the window's top: the search field, then rows 20 high 1 apart, a gap of 6
    // after the fourth.
    const double rowTops[] = {60, 81, 102, 123, 151, 172, 193};
    for (int i = 0; i < 7; ++i) {
        const QRgb pixel = image.pixel(34 + 165, static_cast<int>(26 + rowTops[i] + 10));
        const bool accent = qBlue(pixel) > 200 && qRed(pixel) < 90;
        EXPECT_EQ(accent, i == 5) << "row " << i + 1;
    }
}

TEST(ScreenRecordingIllustrationTest, LooksTheSameInLightAndDarkAppearance)
{
    const QPalette original = QApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    const QImage inLight = ScreenRecordingIllustration::render(QSize(600, 230), 1);
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    const QImage inDark = ScreenRecordingIllustration::render(QSize(600, 230), 1);
    QApplication::setPalette(original);
    EXPECT_EQ(inLight, inDark);
}

TEST(ScreenRecordingIllustrationTest, ShowsTheApplicationIconAsMorvexLogo)
{
    QPixmap green(64, 64);
    green.fill(QColor(0, 200, 0));
    const QIcon original = QApplication::windowIcon();
    const QSizeF host(600, 230);
    const QRectF toggle = ScreenRecordingIllustration::morvexSwitchRect(host);
    // The logo's slot: 34 + 182 + 16 + 9 in, 20 wide, centred on the row like the switch.
    const QPoint slotCentre(34 + 182 + 16 + 9 + 10, static_cast<int>(toggle.center().y()));

    QApplication::setWindowIcon(QIcon(green));
    const QRgb withIcon = ScreenRecordingIllustration::render(host.toSize(), 1).pixel(slotCentre);
    QApplication::setWindowIcon(QIcon());
    const QRgb withoutIcon = ScreenRecordingIllustration::render(host.toSize(), 1).pixel(slotCentre);
    QApplication::setWindowIcon(original);

    EXPECT_NEAR(qGreen(withIcon), 200, 4);
    EXPECT_LT(qRed(withIcon), 10);
    EXPECT_LT(qGreen(withoutIcon), 100) << "no icon leaves the slot clear";
}

TEST(ScreenRecordingIllustrationTest, WidgetShowsThePictureForItsSize)
{
    ScreenRecordingIllustration widget;
    EXPECT_EQ(widget.sizeHint(), QSize(600, 230));
    for (const QSize size : {QSize(600, 230), QSize(300, 115)}) {
        widget.resize(size);
        const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = ScreenRecordingIllustration::render(size, widget.devicePixelRatioF());
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), expected.pixel(shown.width() / 2, shown.height() / 2));
        EXPECT_EQ(shown.pixel(5, shown.height() / 2), expected.pixel(5, shown.height() / 2));
    }
}

TEST(ScreenRecordingIllustrationTest, EmptySizeDrawsNothing)
{
    EXPECT_TRUE(ScreenRecordingIllustration::render(QSize(0, 230), 1).isNull());
    EXPECT_TRUE(ScreenRecordingIllustration::render(QSize(600, 0), 1).isNull());
    ScreenRecordingIllustration widget;
    widget.resize(0, 230);
    widget.grab(); // paints nothing, and does not fail
}

TEST(ScreenRecordingIllustrationTest, IsHiddenFromAssistiveTechnologies)
{
    ScreenRecordingIllustration widget;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
}

} // namespace
