#include "Capture/Selection/SelectionCapture.h"

#include "Capture/CaptureChrome.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"
#include "common/TestSupport.h"

#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

using Platform::DisplayInfo;
using Platform::Rect;
using Frozen = QList<SelectionCapture::FrozenScreen>;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);

DisplayInfo display(Platform::DisplayId id, Rect frame, double scale = 1)
{
    DisplayInfo d;
    d.id = id;
    d.frame = frame;
    d.pixelScale = scale;
    d.primary = id == 1;
    return d;
}

class SelectionCaptureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One of our own windows is on screen, so any hiding shows in the conceal count.
        own.resize(50, 50);
        CaptureChrome::registerWindow(&own);
        own.show();
    }
    void TearDown() override
    {
        while (CaptureChrome::depth() > 0)
            CaptureChrome::setHiddenFromCaptures(false);
    }
    static Platform::Fake::FakeWindowServer& server()
    {
        return Platform::services().get<Platform::Fake::FakeWindowServer>();
    }
    // Displays the server knows, as the caller passes them.
    QList<DisplayInfo> screens() const { return server().displays(); }
    Frozen freezeNow(const QList<DisplayInfo>& list)
    {
        std::optional<Frozen> result;
        SelectionCapture::freeze(list, &own, [&](Frozen frozen) { result = std::move(frozen); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
        return result.value_or(Frozen{});
    }
    void addWindow(Platform::WindowId id, Rect bounds, QColor fill)
    {
        Platform::WindowInfo w;
        w.id = id;
        w.bounds = bounds;
        w.onScreen = true;
        server().addWindow(w, fill);
    }

    QWidget own;
};

} // namespace

TEST_F(SelectionCaptureTest, CropsOneDisplayAtThePixelsOfTheArea)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    // A green window whose top-left pixel is (20, 50) on the display.
    addWindow(500, Rect(20, 30, 40, 20), Qt::green);

    const auto grab = SelectionCapture::grab(Rect(10, 20, 60, 40), screens(), {});
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->screen.id, 1u);
    EXPECT_EQ(grab->scale, 1);
    ASSERT_EQ(grab->image.size(), QSize(60, 40));
    EXPECT_EQ(grab->image.pixel(9, 10), kRed);
    EXPECT_EQ(grab->image.pixel(10, 10), kGreen);
    EXPECT_EQ(grab->image.pixel(49, 29), kGreen);
    EXPECT_EQ(grab->image.pixel(50, 29), kRed);
    EXPECT_EQ(grab->image.pixel(10, 30), kRed);
    // The fresh display image was taken with our window hidden, and it is back.
    EXPECT_EQ(server().concealCount(), 1);
    EXPECT_EQ(CaptureChrome::depth(), 0);
    EXPECT_TRUE(server().concealedWindows().isEmpty());
}

TEST_F(SelectionCaptureTest, FreezeHidesOurWindowsUntilTheImagesAreHandedBackOnTheMainThread)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    server().addDisplay(display(2, Rect(200, 0, 100, 100), 2), Qt::blue);
    QList<DisplayInfo> list = screens();
    list.insert(1, display(77, Rect(-100, 0, 100, 100))); // gone: no image can be made

    std::optional<Frozen> result;
    bool onMainThread = false;
    int depthAtDelivery = -1;
    SelectionCapture::freeze(list, &own, [&](Frozen frozen) {
        onMainThread = QThread::currentThread() == own.thread();
        depthAtDelivery = CaptureChrome::depth();
        result = std::move(frozen);
    });
    EXPECT_FALSE(result); // returns at once
    EXPECT_EQ(CaptureChrome::depth(), 1);
    EXPECT_EQ(server().concealedWindows(), QList<Platform::WindowId>{Platform::WindowId(own.winId())});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));

    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(depthAtDelivery, 0);
    EXPECT_TRUE(server().concealedWindows().isEmpty());
    ASSERT_EQ(result->size(), 2);
    EXPECT_EQ((*result)[0].displayID, 1u);
    EXPECT_EQ((*result)[0].frame, Rect(0, 0, 200, 100));
    EXPECT_EQ((*result)[0].scale, 1);
    EXPECT_EQ((*result)[0].image.pixel(5, 5), kRed);
    EXPECT_EQ((*result)[1].displayID, 2u);
    EXPECT_EQ((*result)[1].image.size(), QSize(200, 200));
    EXPECT_EQ((*result)[1].scale, 2);
}

TEST_F(SelectionCaptureTest, FreezeDropsTheHandBackWhenItsReceiverIsGoneButStillEndsTheHiding)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)));
    bool called = false;
    {
        QObject receiver;
        SelectionCapture::freeze(screens(), &receiver, [&](Frozen) { called = true; });
    }
    // The hiding ends where the hand back is made, or dropped.
    ASSERT_TRUE(TestSupport::waitUntil([] { return CaptureChrome::depth() == 0; }));
    EXPECT_FALSE(called);
}

TEST_F(SelectionCaptureTest, AreaOnAnUnchangedFrozenDisplayIsCroppedWithoutHidingOrGrabbing)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    const Frozen frozen = freezeNow(screens());
    const int concealsAfterFreeze = server().concealCount();
    // What is on screen now differs, and fresh grabs would fail: the still must be used.
    addWindow(500, Rect(0, 0, 200, 100), Qt::green);
    server().setGrabsFail(true);

    const auto grab = SelectionCapture::grab(Rect(10, 10, 30, 20), screens(), frozen);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->image.size(), QSize(30, 20));
    EXPECT_EQ(grab->image.pixel(0, 0), kRed);
    EXPECT_EQ(server().concealCount(), concealsAfterFreeze);
}

// While the overlay is up only the stills may be read: an area that reaches a display without
// one gives nothing, and nothing is hidden or grabbed for it.
TEST_F(SelectionCaptureTest, FromTheStillsAloneAnAreaReachingADisplayWithoutOneGivesNothing)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    const Frozen frozen = freezeNow(screens());
    server().addDisplay(display(2, Rect(200, 0, 200, 100)), Qt::blue);
    const int conceals = server().concealCount();

    const auto inside = SelectionCapture::grabFromStills(Rect(10, 10, 30, 20), screens(), frozen);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->image.size(), QSize(30, 20));
    EXPECT_EQ(inside->image.pixel(0, 0), kRed);
    EXPECT_FALSE(SelectionCapture::grabFromStills(Rect(190, 10, 30, 20), screens(), frozen));
    EXPECT_FALSE(SelectionCapture::grabFromStills(Rect(250, 10, 30, 20), screens(), frozen));
    EXPECT_EQ(server().concealCount(), conceals);
}

// A whole-screen area of a large display would double the still it is read from.
TEST_F(SelectionCaptureTest, AnAreaOfMostOfTheStillReadsItsPixelsWhereASmallOneIsCopied)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    // Bottom up (y up): a green window in the still's top-left 10 x 10 pixels.
    addWindow(500, Rect(0, 90, 10, 10), Qt::green);
    const Frozen frozen = freezeNow(screens());
    ASSERT_EQ(frozen.size(), 1);
    const QImage still = frozen.front().image;
    const uchar* first = still.constBits();
    const uchar* end = first + still.sizeInBytes();

    struct Case {
        Rect area;
        QSize size;
        bool shared;
    };
    const Case cases[] = {
        {Rect(0, 0, 200, 100), QSize(200, 100), true},   // the whole display
        {Rect(0, 1, 199, 99), QSize(199, 99), true},     // as far as a drag reaches
        {Rect(5, 5, 150, 80), QSize(150, 80), true},     // most of it
        {Rect(10, 10, 60, 40), QSize(60, 40), false},    // a small part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        std::optional<SelectionCapture::Grab> grab = SelectionCapture::grab(c.area, screens(), frozen);
        ASSERT_TRUE(grab);
        ASSERT_EQ(grab->image.size(), c.size);
        const uchar* bits = grab->image.constBits();
        EXPECT_EQ(bits >= first && bits < end, c.shared);
        // The same pixels either way: the top-left one of the area is the still's.
        const QPoint at(int(c.area.minX()), int(100 - c.area.maxY()));
        EXPECT_EQ(grab->image.pixel(0, 0), still.pixel(at));
        // A write to the area leaves the still alone.
        const QRgb before = still.pixel(at);
        grab->image.setPixel(0, 0, kBlue);
        EXPECT_EQ(grab->image.pixel(0, 0), kBlue);
        EXPECT_EQ(still.pixel(at), before);
    }
    EXPECT_EQ(still.pixel(0, 0), kGreen);
}

TEST_F(SelectionCaptureTest, FrozenImageOfAMovedDisplayIsIgnored)
{
    server().addDisplay(display(1, Rect(0, 0, 200, 100)), Qt::red);
    const Frozen frozen = freezeNow(screens());
    server().clearScene();
    server().addDisplay(display(1, Rect(0, 0, 300, 100)), Qt::blue); // resized since

    const auto grab = SelectionCapture::grab(Rect(10, 10, 30, 20), screens(), frozen);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->image.pixel(0, 0), kBlue);
}

TEST_F(SelectionCaptureTest, AreaReachingPastTheDisplayIsClippedToItsImage)
{
    server().addDisplay(display(1, Rect(0, 0, 100, 100)), Qt::red);
    const auto clipped = SelectionCapture::grab(Rect(90, 90, 20, 20), screens(), {});
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->image.size(), QSize(10, 10));

    // A still without the rows of the area leaves nothing to crop.
    QImage strip(100, 10, QImage::Format_RGB32);
    strip.fill(Qt::red);
    const Frozen frozen{{1, strip, Rect(0, 0, 100, 100), 1}};
    EXPECT_FALSE(SelectionCapture::grab(Rect(10, 10, 20, 20), screens(), frozen));
}

TEST_F(SelectionCaptureTest, NothingWithoutAnyPixels)
{
    server().addDisplay(display(1, Rect(0, 0, 100, 100)), Qt::red);
    server().addDisplay(display(2, Rect(100, 0, 100, 100)), Qt::blue);
    EXPECT_FALSE(SelectionCapture::grab(Rect(500, 500, 20, 20), screens(), {})) << "touches no display";
    EXPECT_FALSE(SelectionCapture::grab(Rect(100, 10, 20, 0), screens(), {})) << "empty area";
    server().setGrabsFail(true);
    EXPECT_FALSE(SelectionCapture::grab(Rect(10, 10, 20, 20), screens(), {})) << "one display, no image";
    EXPECT_FALSE(SelectionCapture::grab(Rect(90, 10, 20, 20), screens(), {})) << "two displays, no image";
    EXPECT_EQ(CaptureChrome::depth(), 0);
}

TEST_F(SelectionCaptureTest, AreaOverTwoDisplaysIsStitchedAtTheLargerScale)
{
    server().addDisplay(display(1, Rect(0, 0, 100, 100), 1), Qt::red);
    server().addDisplay(display(2, Rect(100, 0, 100, 100), 2), Qt::blue);
    struct Case {
        double x;
        Platform::DisplayId dominant;
    };
    // The display with the larger part in points; the earlier one on a tie.
    for (const Case c : {Case{40, 1}, Case{60, 2}, Case{50, 1}}) {
        const auto grab = SelectionCapture::grab(Rect(c.x, 20, 100, 40), screens(), {});
        ASSERT_TRUE(grab) << c.x;
        EXPECT_EQ(grab->screen.id, c.dominant) << c.x;
        EXPECT_EQ(grab->scale, 2) << c.x;
        ASSERT_EQ(grab->image.size(), QSize(200, 80)) << c.x;
        const int seam = int((100 - c.x) * 2);
        EXPECT_EQ(grab->image.pixel(seam - 1, 40), kRed) << c.x;
        EXPECT_EQ(grab->image.pixel(seam, 40), kBlue) << c.x;
    }
}

TEST_F(SelectionCaptureTest, StitchedAreaLeavesADisplayWithoutAnImageClear)
{
    server().addDisplay(display(1, Rect(0, 0, 100, 100), 1), Qt::red);
    server().addDisplay(display(2, Rect(100, 0, 100, 100), 2), Qt::blue);
    const Frozen frozen = freezeNow({screens()[1]});
    ASSERT_EQ(frozen.size(), 1);
    server().setGrabsFail(true);

    const auto grab = SelectionCapture::grab(Rect(50, 0, 100, 100), screens(), frozen);
    ASSERT_TRUE(grab);
    ASSERT_EQ(grab->image.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(grab->image.pixel(50, 100)), 0);
    EXPECT_EQ(grab->image.pixel(150, 100), kBlue);
}
