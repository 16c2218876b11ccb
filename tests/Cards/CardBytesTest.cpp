/*
 * Follows a capture whose card keeps encoded PNG bytes in place of its pixels. Copy, drag and the
 * saved file are compared byte for byte with what the card holds, which shows that nothing was
 * encoded a second time. Edit, Pin and Rotate need real pixels, so the tests wait for the decode
 * and compare the outcome with the original capture pixel by pixel. Rotate goes full circle: it
 * decodes, turns, and leaves a card that holds bytes again.
 */
#include "CardTestSupport.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "QuickAccess/Cards/CardDragMimeData.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QMenu>

namespace {

// Time limit handed to waitUntil by the tests whose action has to decode the picture first.
constexpr int generous = 30000;

// Cards whose capture has been encoded: they keep its PNG bytes and a preview, and decode the
// pixels again for an action that needs them.
struct CardBytesTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        // Turns encoding on for the rig; the tests here depend on cards that hold bytes.
        rig.encodes = true;
        CardControllerTest::SetUp();
        CardRig::defaults().set(PreferenceKeys::saveLocationBookmark, QByteArray("/saves"));
    }
    // 900 × 600 pixels, large enough for a preview of its own, with a corner that shows turns.
    static QImage picture()
    {
        QImage image(900, 600, QImage::Format_RGB32);
        // Neighbouring pixels differ through x % 256 and y % 256, so a shifted picture does not
        // compare equal, and the blue 90 × 60 block marks the top left corner.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, x < 90 && y < 60 ? qRgb(0, 0, 255) : qRgb(x % 256, y % 256, 40));
        return image;
    }
    // Keeps the rig's capture record, its id included, and swaps in the larger picture.
    CaptureResult capture() const
    {
        CaptureResult r = rig.capture();
        r.image = picture();
        return r;
    }
    static bool samePixels(const QImage& a, const QImage& b)
    {
        // QImage's comparison also looks at the format, which a decoded PNG need not share with
        // its source, so both sides are brought to RGB32.
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytesOf(const QUuid& id) const { return card(id)->image.bytes().value_or(QByteArray()); }
};

TEST_F(CardBytesTest, ACardKeepsItsBytesAndPreviewAndNoCopyOfTheFrame)
{
    const QImage pixels = picture();
    QUuid id;
    {
        // The record shares its image data with pixels, so it has to be gone before the sharing is
        // checked at the end.
        CaptureResult r = rig.capture();
        r.image = pixels;
        id = show(r);
    }
    const auto c = card(id);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->image.holdsPixels());
    EXPECT_TRUE(c->image.bytes());
    EXPECT_EQ(c->image.size(), pixels.size());
    ASSERT_TRUE(c->previewImage) << "the face is drawn from a copy of its own";
    EXPECT_LT(c->previewImage->width(), pixels.width());
    // isDetached is true only while this is the sole reference to the image data, so a single
    // forgotten copy would fail here.
    EXPECT_TRUE(pixels.isDetached()) << "nothing of the card, its closures or the controller shares the frame";
}

TEST_F(CardBytesTest, CopyPutsTheBytesOnTheClipboardAsTheyAre)
{
    const CaptureResult shot = capture();
    const QUuid id = show(shot);
    card(id)->actions.onCopy();
    // Checked without waiting: the bytes are at hand, so the copy is complete when onCopy returns.
    ASSERT_EQ(rig.copiedBytes.size(), 1u);
    EXPECT_EQ(rig.copiedBytes[0], bytesOf(id));
    EXPECT_TRUE(samePixels(rig.copiedImages[0], shot.image));
    EXPECT_TRUE(card(id)->didCopyToClipboard);
}

TEST_F(CardBytesTest, SaveDecodesAwayFromTheMainThreadAndWritesTheBytes)
{
    const CaptureResult shot = capture();
    const QUuid id = show(shot);
    card(id)->actions.onSave();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.saves == 1; }, generous));
    EXPECT_TRUE(samePixels(rig.lastSaved, shot.image));
    EXPECT_EQ(rig.lastSavedPNG, bytesOf(id)) << "a PNG file needs no encoding of its own";
    EXPECT_EQ(card(id)->savedURL, QStringLiteral("/saves/1.png"));
    EXPECT_EQ(rig.revealed, std::vector<QString>{QStringLiteral("/saves/1.png")});
}

TEST_F(CardBytesTest, EditOpensTheEditorOnTheDecodedPicture)
{
    const CaptureResult shot = capture();
    const QUuid id = show(shot);
    card(id)->actions.onEdit();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.editors.opened.empty(); }, generous));
    const FakeCardEditors::Opened& opened = rig.editors.opened.back();
    // The editor carries the card's id as its key, unlike one opened for recognised text, which
    // has none.
    EXPECT_EQ(opened.key, id);
    EXPECT_EQ(opened.result.id, shot.id);
    EXPECT_TRUE(samePixels(opened.result.image, shot.image));
    EXPECT_TRUE(card(id)->isEditing);
}

TEST_F(CardBytesTest, PinTakesTheCardAwayAndPinsTheDecodedPicture)
{
    const CaptureResult shot = capture();
    const QUuid id = show(shot);
    card(id)->actions.onPin();
    // The card leaves at once; the pin follows when the decode is done, hence the wait below.
    EXPECT_EQ(card(id), nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.pinned.empty(); }, generous));
    EXPECT_TRUE(samePixels(rig.pinned[0].image, shot.image));
    EXPECT_EQ(rig.pinned[0].display, DisplayId(1));
}

TEST_F(CardBytesTest, ADragHandsOutTheBytesAsTheFileAndThePNG)
{
    const QUuid id = show(capture());
    // The path is returned directly, as writing the file takes the ready bytes and no decode.
    const std::optional<QString> file = card(id)->actions.dragFileURL();
    ASSERT_TRUE(file);
    ASSERT_EQ(rig.tempFileBytes.size(), 1u);
    EXPECT_EQ(rig.tempFileBytes[0], bytesOf(id)) << "written as they are, not encoded again";
    EXPECT_EQ(card(id)->actions.dragFileURL(), file) << "written once";
    // A target that asks for the picture gets the same bytes, the file not being there.
    CardDragMimeData data(*file, card(id)->image);
    EXPECT_EQ(data.data(CardDragMimeData::pngType), bytesOf(id));
}

TEST_F(CardBytesTest, RotateTurnsTheDecodedPictureAndKeepsBytesAgain)
{
    const CaptureResult shot = capture();
    const QUuid id = show(shot);
    QMenu* menu = card(id)->actions.contextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* right = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Rotate Right"))
            right = a;
    ASSERT_NE(right, nullptr);
    right->trigger();
    // The card is looked up anew at each poll, and a missing one counts as not yet turned. The
    // swap from 900 × 600 to 600 × 900 marks the end of the work.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return card(id) && card(id)->image.size() == QSize(600, 900); }, generous));
    EXPECT_FALSE(card(id)->image.holdsPixels()) << "the turned card keeps bytes as well";
    // With y pointing down, a positive angle turns clockwise, so the blue block moves from the top
    // left to the top right.
    const QImage turned = shot.image.transformed(QTransform().rotate(90));
    EXPECT_TRUE(samePixels(card(id)->image.pixelsNow(), turned));
    ASSERT_EQ(rig.noted.size(), 1u);
    EXPECT_TRUE(samePixels(rig.noted[0].image, turned)) << "the capture's record follows";
    menu->deleteLater();
}

} // namespace
