/*
 * Checks what leaves the editor as an image, and the two edits that replace the image itself, crop
 * and rotation. Export enlarges the picture with bands of matte colour where annotations reach
 * outside it, then draws everything at the ratio of image pixels to display points. Annotations
 * use points with y up while image rows count from the top, so most expected pixels come from
 * flipping y and multiplying by that scale. Crop and rotation move the annotations along with the
 * pixels, discard recognised text, and undo as one step.
 */
#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

CaptureResult withImage(QImage image, double pixelScale = 1)
{
    // The 1 x 1 capture is a throwaway that fills in the other fields. Its image is replaced,
    // while pixelScale stays as given.
    CaptureResult result = capture({1, 1}, pixelScale);
    result.image = std::move(image);
    return result;
}

// A white frame four pixels wide around a red middle: the frame is the dominant edge colour.
QImage framed(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(QRect(QPoint(4, 4), size - QSize(8, 8)), QColor(220, 0, 0));
    return image;
}

// Neighbouring pixels are pure black and pure white. Any averaging gives a value in between, so a
// pixel that was left unfiltered is easy to spot.
QImage checkerboard(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

Annotation filledRect(Point from, Point to, const char* hex)
{
    Annotation a = spanning(Kind::rectangle, from, to);
    a.fillStyle = Annotation::FillStyle::filled;
    a.colorHex = QString::fromLatin1(hex);
    return a;
}

class EditorExport : public testing::Test {
protected:
    void SetUp() override { registerDefaults(); }

    static std::unique_ptr<EditorViewModel> open(const CaptureResult& result, Size displaySize, const QList<Annotation>& initial = {})
    {
        return std::make_unique<EditorViewModel>(result, displaySize, initial);
    }
};

} // namespace

TEST_F(EditorExport, WithNothingOutsideTheExportIsTheImage)
{
    const CaptureResult result = capture({200, 100});
    // The blur sticks out by half a point, which is within the tolerance, so no band is added. It
    // covers the bottom-left corner; the two sampled pixels lie clear of it and must match the
    // capture exactly.
    const auto model = open(result, {100, 50}, {spanning(Kind::blur, {-0.5, 0}, {10, 10})});
    EXPECT_EQ(model->exportPixelSize(), QSize(200, 100));
    const auto out = model->flattened();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), QSize(200, 100));
    EXPECT_EQ(out->pixel(150, 50), result.image.pixel(150, 50));
    EXPECT_EQ(out->pixel(0, 0), result.image.pixel(0, 0)); // outside the blur region
}

TEST_F(EditorExport, BandsFollowTheContentRectAtExportScale)
{
    // The expected sizes fit a margin that grows with the overhang: the overhang less 1 point, at
    // most 8. So 1.5 past the edge gives 1.5 + 0.5 = 2 pixels, 4 gives 4 + 3 = 7, and 20 gives 20
    // + 8 = 28. At scale 3, 3.3 gives (3.3 + 2.3) * 3 = 16.8, rounded up to 17.
    const struct {
        const char* what;
        QSize pixels;
        Size display;
        QList<Annotation> annotations;
        QSize exported;
    } cases[] = {
        // 10 past the left edge plus the 8 of margin, at 2 pixels a point.
        {"left", {200, 100}, {100, 50}, {spanning(Kind::blur, {-10, 10}, {20, 30})}, {236, 100}},
        {"within the tolerance", {200, 100}, {100, 50}, {spanning(Kind::blur, {-0.5, -0.5}, {100.5, 50.5})}, {200, 100}},
        {"1.5 past the right at scale 1", {100, 50}, {100, 50}, {spanning(Kind::blur, {90, 10}, {101.5, 20})}, {102, 50}},
        {"3.3 past the top at scale 3, rounded up", {300, 150}, {100, 50}, {spanning(Kind::blur, {10, 40}, {20, 53.3})}, {300, 167}},
        {"bottom and top", {100, 50}, {100, 50}, {spanning(Kind::blur, {10, -4}, {20, 70})}, {100, 50 + 7 + 28}},
    };
    // The images are never filled, because just their sizes matter here.
    for (const auto& c : cases)
        EXPECT_EQ(open(withImage(QImage(c.pixels, QImage::Format_RGB32)), c.display, c.annotations)->exportPixelSize(), c.exported) << c.what;
}

TEST_F(EditorExport, BandsStopAtTheExportLimit)
{
    // The left side asks for 30 + 8 = 38 pixels and the right for 20 + 8 = 28, but an image 19990
    // wide has room for 10 before the limit of 20000.
    const QList<Annotation> beyondBothSides{spanning(Kind::blur, {-30, 2}, {20010, 4})};
    // The left band takes the room first; the right one gets none.
    EXPECT_EQ(open(withImage(QImage(19990, 10, QImage::Format_RGB32)), {19990, 10}, beyondBothSides)->exportPixelSize(), QSize(20000, 10));
    // An image already past the limit keeps its size.
    EXPECT_EQ(open(withImage(QImage(20010, 10, QImage::Format_RGB32)), {20010, 10}, {spanning(Kind::blur, {-30, 2}, {20040, 4})})->exportPixelSize(),
              QSize(20010, 10));
    // Ink absurdly far out takes all the room there is, and no more.
    EXPECT_EQ(open(withImage(QImage(100, 50, QImage::Format_RGB32)), {100, 50}, {spanning(Kind::blur, {-1e300, 10}, {10, 20})})->exportPixelSize(),
              QSize(20000, 50));
    // The other axis is unaffected.
    EXPECT_EQ(open(withImage(QImage(19990, 10, QImage::Format_RGB32)), {19990, 10}, {spanning(Kind::blur, {10, -5}, {20, 4})})->exportPixelSize(),
              QSize(19990, 19));
}

TEST_F(EditorExport, FlattenedPutsTheImageInsideMatteBands)
{
    // A line in the left band, 10 points past the image at scale 2.
    const auto model = open(withImage(framed({200, 100}), 2), {100, 50}, {spanning(Kind::line, {-9, 40}, {-9, 45})});
    // The bands take the dominant colour along the image's edge, white here, and not the red that
    // fills most of the picture.
    EXPECT_EQ(model->matteColor(), QColor(Qt::white));
    const auto out = model->flattened();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), QSize(236, 100));
    // Band, then the image's white frame from x = 36, its red middle from x = 40.
    EXPECT_EQ(out->pixelColor(10, 70), QColor(Qt::white));
    EXPECT_EQ(out->pixelColor(39, 70), QColor(Qt::white));
    EXPECT_EQ(out->pixelColor(40, 70), QColor(220, 0, 0));
    // The white frame on the right covers the last four columns, 232 to 235, and red begins at
    // 231. A shift of even one pixel in placing the image would fail one of these checks.
    EXPECT_EQ(out->pixelColor(235 - 3, 70), QColor(Qt::white));
    EXPECT_EQ(out->pixelColor(235 - 4, 70), QColor(220, 0, 0));
    // The line, in the band: x = -9 pt is pixel 18, y 40...45 pt are rows 10...20 from the top.
    EXPECT_EQ(out->pixelColor(18, 15), QColor(0xFF, 0x3B, 0x30));
    EXPECT_EQ(out->pixelColor(18, 30), QColor(Qt::white));
}

TEST_F(EditorExport, FlattenedDrawsAnnotationsAtExportScale)
{
    const CaptureResult result = capture({200, 100});
    const auto model = open(result, {100, 50}, {filledRect({10, 10}, {20, 20}, "#2F6BFF")});
    const auto out = model->flattened();
    ASSERT_TRUE(out);
    // 10...20 points are pixels 20...40; y up 10...20 is rows 60...80 from the top.
    EXPECT_EQ(out->pixelColor(21, 61), QColor(0x2F, 0x6B, 0xFF));
    EXPECT_EQ(out->pixelColor(38, 78), QColor(0x2F, 0x6B, 0xFF));
    EXPECT_EQ(out->pixel(42, 70), result.image.pixel(42, 70));
    EXPECT_EQ(out->pixel(30, 57), result.image.pixel(30, 57));
}

TEST_F(EditorExport, SpotlightDarkensTheBandsToo)
{
    Annotation spot = spanning(Kind::spotlight, {20, 10}, {60, 40});
    spot.dimLevel = 0.5;
    // The spotlight lies within the image and would add no band. The blur is there to reach 20
    // points out on the left, which with 8 of margin makes the export 128 wide.
    const auto model = open(withImage(framed({100, 50})), {100, 50}, {spot, spanning(Kind::blur, {-20, 10}, {0, 20})});
    const auto out = model->flattened();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), 128);
    const QColor band = out->pixelColor(5, 25);
    // White at 255 darkened by half is 127.5, with some room for rounding. Equal red and blue show
    // that the band stays grey.
    EXPECT_NEAR(band.red(), 128, 2);
    EXPECT_EQ(band.red(), band.blue());
    // Inside the spotlight the image is untouched.
    EXPECT_EQ(out->pixelColor(28 + 40, 25), QColor(220, 0, 0));
}

TEST_F(EditorExport, PixelatedRegionHidesEveryPixelUpToTheEdges)
{
    // Sizes whose edge blocks are cut short by the image border in different ways.
    for (const QSize size : {QSize(100, 60), QSize(50, 30), QSize(37, 41)}) {
        const QImage source = checkerboard(size);
        const auto model = open(withImage(source), {double(size.width()), double(size.height())},
                                {spanning(Kind::pixelate, {0, 0}, {double(size.width()), double(size.height())})});
        const auto out = model->flattened();
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), size);
        int kept = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                kept += out->pixel(x, y) == source.pixel(x, y);
        EXPECT_EQ(kept, 0) << size.width() << " x " << size.height();
    }
}

TEST_F(EditorExport, CropCutsThePixelsAndMovesTheAnnotations)
{
    const CaptureResult result = capture({800, 600}, 2);
    Annotation arrow = spanning(Kind::arrow, {10, 20}, {50, 60});
    arrow.curveControl = Point{30, 30};
    Annotation highlight = spanning(Kind::highlighter, {0, 0}, {10, 0});
    highlight.snappedRects = {{15, 25, 10, 4}};
    const auto model = open(result, {400, 300}, {arrow, highlight});
    model->setOcrResult(OCR::OCRResult{QStringLiteral("text"), {}, false});
    model->setShowLiveText(true);

    // The view depends on this signal for its size, and one crop must send it exactly once.
    QSignalSpy resized(model.get(), &EditorViewModel::displaySizeChanged);
    model->cropImage({10, 20, 100, 50});
    EXPECT_EQ(resized.count(), 1);
    const QImage& cut = model->baseImage();
    ASSERT_EQ(cut.size(), QSize(200, 100));
    // The crop's top edge is 20 + 50 = 70 points up, or 230 from the top of a 300-point image,
    // which is row 460 at scale 2. Its left edge at 10 is column 20. The far corner is therefore
    // column 219 and row 559.
    EXPECT_EQ(cut.pixel(0, 0), result.image.pixel(20, 460));
    EXPECT_EQ(cut.pixel(199, 99), result.image.pixel(219, 559));
    EXPECT_EQ(model->displaySize(), Size(100, 50));
    EXPECT_DOUBLE_EQ(model->exportScale(), 2);
    EXPECT_DOUBLE_EQ(model->capturePixelScale(), 2);
    // The crop's corner (10, 20) is subtracted from every kind of stored position: points, curve
    // control and snapped rectangles. The scale stays at 2, since pixels and points shrink
    // together.
    EXPECT_EQ(model->annotations()[0].points, (QList<Point>{{0, 0}, {40, 40}}));
    EXPECT_EQ(model->annotations()[0].curveControl, (Point{20, 10}));
    EXPECT_EQ(model->annotations()[1].snappedRects, (QList<Rect>{{5, 5, 10, 4}}));
    EXPECT_FALSE(model->ocrResult());
    EXPECT_FALSE(model->showLiveText());
    // The filtered copies must follow the base image. One kept from before the crop would have the
    // wrong size and show the wrong area.
    EXPECT_EQ(model->pixelatedFull().size(), QSize(200, 100));

    // Undo brings back the image object, its size, both scales and the annotations, and drops
    // text recognised on the cut image.
    model->setOcrResult(OCR::OCRResult{QStringLiteral("cut"), {}, false});
    model->setShowLiveText(true);
    model->undo();
    EXPECT_FALSE(model->ocrResult());
    EXPECT_FALSE(model->showLiveText());
    // An equal cache key shows that the very same image data is back, not a copy rebuilt from the
    // cut one.
    EXPECT_EQ(model->baseImage().cacheKey(), result.image.cacheKey());
    EXPECT_EQ(model->displaySize(), Size(400, 300));
    EXPECT_EQ(model->annotations()[0].points, arrow.points);
    EXPECT_EQ(model->blurredFull().size(), QSize(800, 600));
    model->redo();
    EXPECT_EQ(model->displaySize(), Size(100, 50));
}

TEST_F(EditorExport, TheWholeImageIsFilteredOnlyForMarksThatShowTheFilter)
{
    const auto model = open(withImage(checkerboard({80, 60})), {80, 60});
    const QList<Annotation> plain{spanning(Kind::arrow, {0, 0}, {40, 40})};
    EXPECT_TRUE(model->blurredFullFor(plain).isNull()) << "no copy of the picture for marks that do not need one";
    EXPECT_TRUE(model->pixelatedFullFor(plain).isNull());
    const QList<Annotation> redacted =
        plain + QList<Annotation>{spanning(Kind::blur, {0, 0}, {20, 20}), spanning(Kind::pixelate, {30, 30}, {50, 50})};
    // Matching cache keys show that both calls hand out the same filtered image, so the costly
    // filter need not run again for export.
    EXPECT_EQ(model->blurredFullFor(redacted).cacheKey(), model->blurredFull().cacheKey());
    EXPECT_EQ(model->pixelatedFullFor(redacted).cacheKey(), model->pixelatedFull().cacheKey());
    EXPECT_EQ(model->blurredFull().size(), QSize(80, 60));
}

TEST_F(EditorExport, CropsThatWouldNotCutChangeNothing)
{
    // A crop is clipped to the image first and measured afterwards. The last case is 20 tall, but
    // from y = 295 on an image 300 high just 5 points remain, which is too little. Refusals keep
    // the same image object and add no undo step.
    const struct {
        const char* what;
        Rect rect;
    } cases[] = {
        {"7 points wide", {10, 10, 7, 100}},
        {"whole image", {0, 0, 400, 300}},
        {"larger than the image", {-10, -10, 500, 500}},
        {"outside the image", {500, 500, 50, 50}},
        {"5 tall once clipped", {10, 295, 50, 20}},
    };
    for (const auto& c : cases) {
        const CaptureResult result = capture({800, 600}, 2);
        const auto model = open(result, {400, 300});
        model->cropImage(c.rect);
        EXPECT_EQ(model->baseImage().cacheKey(), result.image.cacheKey()) << c.what;
        EXPECT_FALSE(model->canUndo()) << c.what;
    }
    // A rectangle partly outside is clipped to the image first.
    const auto model = open(capture({800, 600}, 2), {400, 300});
    // Clipping leaves x from 0 to 50 and y from 250 to 300, so 50 x 50 points, or 100 x 100 pixels
    // at scale 2.
    model->cropImage({-50, 250, 100, 100});
    EXPECT_EQ(model->displaySize(), Size(50, 50));
    EXPECT_EQ(model->baseImage().size(), QSize(100, 100));
}

TEST_F(EditorExport, ApplyingThePendingCropAlwaysReturnsToSelect)
{
    const auto model = open(capture({400, 300}), {400, 300});
    model->applyPendingCrop(); // nothing pending: nothing happens
    // A new model starts with a tool other than select, so this shows that a call with nothing
    // pending leaves the tool as it is.
    EXPECT_NE(model->tool(), EditorTool::select);

    model->setTool(EditorTool::crop);
    // A rectangle of 5 x 5 is too small to cut. Applying it must still clear the rectangle and
    // leave the crop tool, or the user would be stuck with a crop that never applies.
    model->setCropRect(Rect{10, 10, 5, 5});
    model->applyPendingCrop();
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_FALSE(model->cropRect());
    EXPECT_FALSE(model->canUndo());

    model->setCropRect(Rect{10, 10, 50, 40});
    model->applyPendingCrop();
    EXPECT_EQ(model->displaySize(), Size(50, 40));
    EXPECT_TRUE(model->canUndo());
}

TEST_F(EditorExport, RotateTurnsTheImageAndEveryAnnotationWithIt)
{
    QImage base(400, 300, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::gray);
    // Row 205 is where y = 95 falls in an image 300 high, so the square covers columns 40 to 49
    // and rows 200 to 209 around the annotation point.
    QPainter(&base).fillRect(40, 200, 10, 10, Qt::red); // under the annotation point (45, 95)
    QImage sticker(4, 2, QImage::Format_ARGB32_Premultiplied);
    sticker.fill(Qt::blue);
    sticker.setPixelColor(0, 0, Qt::green); // top-left, to the top-right after the turn

    Annotation corners = spanning(Kind::line, {0, 0}, {400, 300});
    corners.points.insert(1, Point{45, 95});
    corners.curveControl = Point{10, 20};
    Annotation highlight = spanning(Kind::highlighter, {0, 0}, {1, 1});
    highlight.snappedRects = {{10, 20, 30, 5}};
    Annotation picture = spanning(Kind::image, {100, 100}, {140, 120});
    picture.image = sticker;
    picture.rotation = 0.25;
    const auto model = open(withImage(base), {400, 300}, {corners, highlight, picture});
    model->setSelectedIDs({corners.id});
    model->setCropRect(Rect{0, 0, 50, 50});
    model->setOcrResult(OCR::OCRResult{});

    model->rotateClockwise();
    EXPECT_EQ(model->displaySize(), Size(300, 400));
    EXPECT_EQ(model->baseImage().size(), QSize(300, 400));
    const Annotation& turned = model->annotations()[0];
    // A clockwise turn maps (x, y) to (y, 400 - x), with 400 being the old width: (45, 95) becomes
    // (95, 355).
    EXPECT_EQ(turned.points, (QList<Point>{{0, 400}, {95, 355}, {300, 0}}));
    EXPECT_EQ(turned.curveControl, (Point{20, 390}));
    // The annotation point still lies on the red square: pixel (x, 400 - y) of the turned image.
    EXPECT_EQ(model->baseImage().pixelColor(95, 400 - 355), QColor(Qt::red));
    // A rectangle also swaps its sides, and its new lower edge comes from the old right edge: 400
    // - (10 + 30) = 360.
    EXPECT_EQ(model->annotations()[1].snappedRects, (QList<Rect>{{20, 360, 5, 30}}));
    const QImage& turnedSticker = model->annotations()[2].image;
    ASSERT_EQ(turnedSticker.size(), QSize(2, 4));
    EXPECT_EQ(turnedSticker.pixelColor(1, 0), QColor(Qt::green));
    // The sticker's own pixels were turned, so its rotation angle must stay as it was. Adding a
    // quarter turn to it as well would turn the picture twice.
    EXPECT_DOUBLE_EQ(model->annotations()[2].rotation, 0.25);
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    EXPECT_FALSE(model->cropRect());
    EXPECT_FALSE(model->ocrResult());

    model->undo();
    EXPECT_EQ(model->displaySize(), Size(400, 300));
    EXPECT_EQ(model->annotations()[0].points, corners.points);
    // Undo restores the sticker's original pixel data, not the result of turning it back.
    EXPECT_EQ(model->annotations()[2].image.cacheKey(), sticker.cacheKey());
}

TEST_F(EditorExport, RotateWithoutAnImageChangesNothing)
{
    // A null image has no pixels to turn. The display size must not be swapped on its own, since
    // it would no longer match the image.
    const auto model = open(withImage(QImage()), {400, 300});
    model->rotateClockwise();
    EXPECT_EQ(model->displaySize(), Size(400, 300));
    EXPECT_FALSE(model->canUndo());
}
