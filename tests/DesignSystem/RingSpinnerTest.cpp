/*
 * Renders a ring spinner to images and classifies single pixels by opacity to tell the arc from
 * the faint track under it. Other checks read the rotation angle, which runs only while the
 * spinner is visible and motion is allowed, and returns to 0 on hiding. Sample points are chosen
 * so that a quarter turn swaps what they show. The last test changes the application's palette and
 * expects a repaint in the other colour.
 */
#include "DesignSystem/RingSpinner.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 40 px ring, 6 px wide: the stroke's centre line has radius 17 about (20, 20).
constexpr double side = 40;
constexpr double line = 6;
const QPoint lowerRight(32, 32); // 45° clockwise from three o'clock: on the arc at rest
const QPoint upperRight(32, 8);  // 315°: past the arc's end, track only at rest
const QPoint centre(20, 20);

const QColor lightRed(255, 0, 0);
const QColor darkBlue(0, 0, 255);

// Anti-aliased edges fall between the layers and count as neither.
enum class Layer { arc, track, none, edge };

Layer layerAt(const QImage& image, QPoint p)
{
    // The arc is opaque, near 255, and the track is about 0.22 × 255 = 56, so the bands leave room
    // for rounding while blended edge pixels fall between them.
    const int alpha = image.pixelColor(p).alpha();
    if (alpha > 230)
        return Layer::arc;
    if (alpha > 30 && alpha < 90) // 22 % of full
        return Layer::track;
    return alpha < 5 ? Layer::none : Layer::edge;
}

QImage grab(RingSpinner& spinner)
{
    // ARGB32 is not premultiplied, so a faint track pixel still reports the full colour, with its
    // faintness in the alpha alone.
    return spinner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

class RingSpinnerTest : public testing::Test {
protected:
    // The application palette is shared by the whole process. Restoring it here works even when a
    // failed ASSERT leaves the test body early.
    void TearDown() override { QApplication::setPalette(original); }

    QPalette original = QApplication::palette();
};

TEST_F(RingSpinnerTest, DrawsAFaintTrackAndASeventyPercentArcAtRest)
{
    RingSpinner spinner(lightRed, side, line);
    spinner.setReduceMotion(true);
    EXPECT_EQ(spinner.size(), QSize(40, 40));
    const QImage image = grab(spinner);

    EXPECT_EQ(layerAt(image, lowerRight), Layer::arc);
    EXPECT_EQ(layerAt(image, upperRight), Layer::track);
    EXPECT_EQ(layerAt(image, centre), Layer::none);
    EXPECT_EQ(layerAt(image, QPoint(0, 0)), Layer::none);
    EXPECT_EQ(image.pixelColor(lowerRight).rgb(), lightRed.rgb());
    EXPECT_NEAR(image.pixelColor(upperRight).alphaF(), 0.22, 0.03);
    EXPECT_EQ(image.pixelColor(upperRight).rgb(), lightRed.rgb());

    // 70 % of the ring's outline carries the arc; sample the centre line all round.
    int onArc = 0;
    constexpr int samples = 360;
    for (int i = 0; i < samples; ++i) {
        // The half step samples the middle of each degree, and the casts below pick the pixel that
        // contains the point.
        const double radians = 2 * M_PI * (i + 0.5) / samples;
        const QPoint p(static_cast<int>(20 + 17 * std::cos(radians)), static_cast<int>(20 + 17 * std::sin(radians)));
        onArc += layerAt(image, p) == Layer::arc ? 1 : 0;
    }
    // Round caps add half a line at each end (about 10° each).
    EXPECT_NEAR(onArc, 252 + 20, 8);
}

TEST_F(RingSpinnerTest, TurnsClockwiseOncePerThreeQuartersOfASecond)
{
    RingSpinner spinner(lightRed, side, line);
    spinner.setReduceMotion(false);
    EXPECT_FALSE(spinner.isSpinning());
    spinner.show();
    ASSERT_TRUE(spinner.isSpinning());
    const double start = spinner.angle();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return std::abs(spinner.angle() - start) > 5; }));

    auto* rotation = spinner.findChild<QVariantAnimation*>();
    ASSERT_NE(rotation, nullptr);
    // Paused, the animation moves only when the test sets its time, so the angle can be checked
    // exactly.
    rotation->pause();
    // Integer division gives 187 ms, and 187 / 750 × 360 is 89.8°, within the 1° allowed.
    rotation->setCurrentTime(750 / 4);
    EXPECT_NEAR(spinner.angle(), 90, 1);
    const QImage quarter = grab(spinner);
    // With the arc covering 0° to 252° at rest, a quarter turn moves it to 90° to 342°: 45° is now
    // bare track and 315° is covered.
    EXPECT_EQ(layerAt(quarter, lowerRight), Layer::track);
    EXPECT_EQ(layerAt(quarter, upperRight), Layer::arc);

    rotation->setCurrentTime(750 + 750 / 4);
    EXPECT_NEAR(spinner.angle(), 90, 1) << "each turn starts again from 0";

    spinner.hide();
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_EQ(spinner.angle(), 0);
}

TEST_F(RingSpinnerTest, StandsStillWithReduceMotion)
{
    RingSpinner spinner(lightRed, side, line);
    spinner.setReduceMotion(true);
    spinner.show();
    // Gives an animation that had wrongly started the time to move the angle.
    QTest::qWait(100);
    EXPECT_FALSE(spinner.isSpinning());
    EXPECT_EQ(spinner.angle(), 0);
    const QImage image = grab(spinner);
    EXPECT_EQ(layerAt(image, lowerRight), Layer::arc);
    EXPECT_EQ(layerAt(image, upperRight), Layer::track);

    // Allowing motion on a spinner already on screen starts it without another show.
    spinner.setReduceMotion(false);
    EXPECT_TRUE(spinner.isSpinning());
}

TEST_F(RingSpinnerTest, RepaintsInTheNewAppearanceWithoutBeingRebuilt)
{
    RingSpinner spinner(DynamicColor(lightRed, darkBlue), side, line);
    spinner.setReduceMotion(true);
    spinner.setPalette(QPalette(Qt::white)); // its own palette: no repaint from Qt's propagation
    spinner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    EXPECT_EQ(grab(spinner).pixelColor(lowerRight).rgb(), lightRed.rgb());

    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *count += event->type() == QEvent::Paint ? 1 : 0;
            // Returning false lets the event carry on to the spinner, which still has to paint.
            return false;
        }
    } counter(&paints);
    spinner.installEventFilter(&counter);
    QApplication::setPalette(QPalette(QColor(0x1A, 0x1A, 0x1D)));
    // This wait has to come before the grab below, because grabbing paints the widget too and
    // would be counted.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return paints > 0; }));
    EXPECT_EQ(grab(spinner).pixelColor(lowerRight).rgb(), darkBlue.rgb());
    spinner.removeEventFilter(&counter);
}

} // namespace
