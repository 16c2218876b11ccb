/*
 * Checks the compositor's static functions by exact numbers and sampled pixels: the margin and
 * shadow derived from a window's size, the four kinds of backdrop painted behind it, and the
 * wallpaper lookups. Wallpaper comes either from a picture file or, through a future, from the
 * fake window server's display. Both lookups keep what they loaded in caches that outlast a single
 * call, so the tests that use them reset the caches first.
 */
#include "Capture/WindowBackdropCompositor.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Background = WindowBackdropCompositor::Background;

namespace {

QImage opaque(int w, int h, QColor c = Qt::white)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// Compares red, green and blue separately and leaves alpha out.
void expectNear(QRgb actual, QColor expected, int tolerance)
{
    EXPECT_NEAR(qRed(actual), expected.red(), tolerance);
    EXPECT_NEAR(qGreen(actual), expected.green(), tolerance);
    EXPECT_NEAR(qBlue(actual), expected.blue(), tolerance);
}

// The failed wait is only recorded, because a fatal assertion cannot be used in a function that
// returns a value; result() would then go on blocking until there is one.
QImage await(QFuture<QImage> future)
{
    EXPECT_TRUE(TestSupport::waitUntil([&] { return future.isFinished(); }));
    return future.result();
}

} // namespace

TEST(WindowBackdropCompositor, MarginAndShadowFollowTheLongerSide)
{
    struct Case {
        QSize window;
        int padding;
        double offset, blur;
    };
    // The numbers fit 7 % of the longer side but at least 48 for the padding (1000 gives 70, while
    // 300 would give just 21), 1.2 % kept within 4 to 24 for the offset (3000 would give 36), and
    // 5 % kept within 12 to 72 for the blur (200 would give 10). At 692 the padding is 48.44 cut
    // to 48, while offset and blur keep their fractions.
    for (const Case& c : {Case{{300, 200}, 48, 4, 15}, Case{{1000, 600}, 70, 12, 50}, Case{{3000, 100}, 210, 24, 72},
                          Case{{200, 150}, 48, 4, 12}, Case{{692, 10}, 48, 692 * 0.012, 34.6}}) {
        const QImage window = opaque(c.window.width(), c.window.height());
        EXPECT_EQ(WindowBackdropCompositor::canvasPadding(window), c.padding) << c.window.width();
        EXPECT_DOUBLE_EQ(WindowBackdropCompositor::shadow(window).offset, c.offset) << c.window.width();
        EXPECT_DOUBLE_EQ(WindowBackdropCompositor::shadow(window).blur, c.blur) << c.window.width();
    }
    const QImage canvas = WindowBackdropCompositor::composite(opaque(300, 200), Background::transparent());
    // The padding is added on both sides: 300 + 2 × 48 = 396 and 200 + 2 × 48 = 296.
    EXPECT_EQ(canvas.size(), QSize(396, 296));
}

TEST(WindowBackdropCompositor, TransparentBackdropKeepsOnlyTheShadowAroundTheWindow)
{
    const QImage canvas = WindowBackdropCompositor::composite(opaque(300, 200, Qt::red), Background::transparent());
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(395, 0)), 0);
    // The window covers 48 to 347 across and 48 to 247 down, so these two are its outermost corner
    // pixels and must be untouched by the shadow.
    EXPECT_EQ(canvas.pixel(48, 48), QColor(Qt::red).rgba());
    EXPECT_EQ(canvas.pixel(347, 247), QColor(Qt::red).rgba());
    // The shadow falls below the window: darker under its bottom edge than over its top edge.
    const int below = qAlpha(canvas.pixel(198, 250));
    // Rows 250 and 45 both lie three rows outside the window, so only the shadow's offset can make
    // them differ.
    const int above = qAlpha(canvas.pixel(198, 45));
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above);
    // The window is red, so a shadow tinted by it would show up here.
    EXPECT_EQ(qRed(canvas.pixel(198, 250)), 0);
}

TEST(WindowBackdropCompositor, SolidColourFillsTheCanvas)
{
    const QImage canvas = WindowBackdropCompositor::composite(opaque(100, 100), Background::filled(QColor(0x20, 0x40, 0x60)));
    // The exact match also requires that the shadow does not reach the top corners.
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0x20, 0x40, 0x60));
    EXPECT_EQ(canvas.pixel(canvas.width() - 1, 0), qRgb(0x20, 0x40, 0x60));
}

TEST(WindowBackdropCompositor, WallpaperCoversTheCanvasCutEquallyOnBothSides)
{
    // Three bands, green | red | blue, far wider than the canvas is.
    QImage paper(300, 100, QImage::Format_RGB32);
    QPainter p(&paper);
    p.fillRect(0, 0, 100, 100, Qt::green);
    p.fillRect(100, 0, 100, 100, Qt::red);
    p.fillRect(200, 0, 100, 100, Qt::blue);
    p.end();
    // Covering 396 × 296 takes the larger of 396 / 300 and 296 / 100, which is 2.96.
    const QImage canvas = WindowBackdropCompositor::composite(opaque(300, 200, Qt::white), Background::wallpaper(paper));
    ASSERT_EQ(canvas.size(), QSize(396, 296));
    // Scaled by 2.96 to 888 wide, 246 pixels cut on each side: 50 of green left, 50 of blue right.
    EXPECT_EQ(canvas.pixel(20, 5), QColor(Qt::green).rgb());
    EXPECT_EQ(canvas.pixel(375, 5), QColor(Qt::blue).rgb());
    // The red band runs from 296 - 246 = 50 to 592 - 246 = 346, so 60 and 335 are inside it and
    // clear of the blended edges.
    EXPECT_EQ(canvas.pixel(60, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(canvas.pixel(335, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(qAlpha(canvas.pixel(198, 295)), 255); // no band at the bottom
}

TEST(WindowBackdropCompositor, GradientRunsFromTopLeftToBottomRight)
{
    const QImage canvas = WindowBackdropCompositor::composite(opaque(100, 100), Background::gradient());
    // A corner pixel may lie slightly inside the gradient's end, hence the tolerance of 3 per
    // channel.
    expectNear(canvas.pixel(0, 0), QColor(0x16, 0x29, 0x7C), 3);
    expectNear(canvas.pixel(canvas.width() - 1, canvas.height() - 1), QColor(0x7A, 0x3D, 0xE8), 3);
}

TEST(WindowBackdropCompositor, PictureFileIsReadAgainOnceItChanges)
{
    WindowBackdropCompositor::resetCachesForTesting();
    QTemporaryDir dir;
    const QString path = dir.filePath("wallpaper.png");
    ASSERT_TRUE(opaque(8, 8, Qt::red).save(path));
    const QImage first = WindowBackdropCompositor::cachedWallpaper(path);
    EXPECT_EQ(first.pixel(0, 0), QColor(Qt::red).rgb());
    // Equal cache keys mean shared image data; loading the file a second time would give a new
    // key.
    EXPECT_EQ(WindowBackdropCompositor::cachedWallpaper(path).cacheKey(), first.cacheKey());

    ASSERT_TRUE(opaque(8, 8, Qt::blue).save(path));
    QFile file(path);
    // ReadWrite does not truncate the file, and setFileTime needs it open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Both saves can fall within one step of the file's time stamp, so the change is made plain by
    // moving it ten seconds ahead.
    file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_EQ(WindowBackdropCompositor::cachedWallpaper(path).pixel(0, 0), QColor(Qt::blue).rgb());

    EXPECT_TRUE(WindowBackdropCompositor::cachedWallpaper(std::nullopt).isNull());
    EXPECT_TRUE(WindowBackdropCompositor::cachedWallpaper(dir.filePath("missing.png")).isNull());
}

TEST(WindowBackdropCompositor, WallpaperStillIsScaledAndReusedForTheSameSize)
{
    WindowBackdropCompositor::resetCachesForTesting();
    auto& server = Platform::services().get<Platform::Fake::FakeWindowServer>();
    Platform::DisplayInfo display;
    display.id = 3;
    display.frame = Platform::Rect(0, 0, 800, 400);
    display.primary = true;
    server.addDisplay(display);
    server.setDesktopBackground(3, opaque(800, 400, Qt::green));

    const QImage still = await(WindowBackdropCompositor::captureWallpaper(3, 400));
    // The request for 400 keeps the proportions, so 800 × 400 becomes 400 × 200.
    EXPECT_EQ(still.size(), QSize(400, 200));
    EXPECT_EQ(still.pixel(10, 10), QColor(Qt::green).rgb());

    server.setDesktopBackground(3, opaque(800, 400, Qt::red));
    // The desktop is red by now; green shows that the still for this display and size was reused.
    EXPECT_EQ(await(WindowBackdropCompositor::captureWallpaper(3, 400)).pixel(10, 10), QColor(Qt::green).rgb());
    const QImage larger = await(WindowBackdropCompositor::captureWallpaper(3, 800));
    EXPECT_EQ(larger.size(), QSize(800, 400));
    EXPECT_EQ(larger.pixel(10, 10), QColor(Qt::red).rgb());

    // An unknown display still yields a result, a null image, which await relies on when it reads
    // the future.
    EXPECT_TRUE(await(WindowBackdropCompositor::captureWallpaper(99, 400)).isNull());
    server.setAccess(Platform::CaptureAccess::denied);
    // Size 200 has not been asked for before, so no still kept for 400 or 800 can answer in place
    // of the denied capture.
    EXPECT_TRUE(await(WindowBackdropCompositor::captureWallpaper(3, 200)).isNull());
}
