/*
 * Tests the live text over an editor's canvas: the overlay with selectable lines, the hint card
 * with its shade, and what redactions withhold from copying. Recognised text is made by hand and
 * given to the view model; the layer in the canvas area answers by showing or removing its
 * widgets, which the tests then inspect or click. Bounding boxes are fractions of the image with y
 * upwards, while widgets measure pixels with y downwards, so several checks convert between them.
 * The flag that the hint was seen lives in the shared preferences, so it reaches across editors
 * and has to be set before text is shown wherever the card would be in the way.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorCanvasArea.h"
#include "OCR/LiveText/HintCardScrim.h"
#include "OCR/LiveText/LiveTextGeometry.h"
#include "OCR/LiveText/LiveTextHintCard.h"
#include "OCR/LiveText/LiveTextLayer.h"
#include "OCR/LiveText/LiveTextOverlayView.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using EditorViewModelTestSupport::capture;

// One line in the middle of the image. On the 400 × 200 capture its box starts at x 0.2 * 400 = 80
// and is 240 wide, which gives each of its 16 characters a cell of 15.
OCR::OCRResult recognised()
{
    OCR::OCRLine l;
    l.text = QStringLiteral("Quarterly report");
    l.boundingBox = Platform::Rect(0.2, 0.45, 0.6, 0.1);
    OCR::OCRResult r;
    r.lines = {l};
    r.fullText = l.text;
    return r;
}

// "Phone: 555-0147" over x 40 to 280, y 120 to 140 of a 400 × 200 editor (cells of 16, the
// number from x 152), "Name: Ada" below it and a QR code at the right, over x 300 to 380, y 20
// to 100.
OCR::OCRResult phoneNameAndCode()
{
    using EditorViewModelTestSupport::ocrLine;
    OCR::OCRResult r;
    r.lines = {ocrLine(QStringLiteral("Phone: 555-0147"), {0.1, 0.6, 0.6, 0.1}), ocrLine(QStringLiteral("Name: Ada"), {0.1, 0.3, 0.4, 0.1}),
               ocrLine(QStringLiteral("https://example.org"), {0.75, 0.1, 0.2, 0.4}, true)};
    // Not just the lines joined: a blank line and a "QR code: " label stand before the code. A
    // copy of everything must give exactly this text when nothing is redacted.
    r.fullText = QStringLiteral("Phone: 555-0147\nName: Ada\n\nQR code: https://example.org");
    return r;
}

bool hintSeen() { return Preferences::shared().defaults().boolValue(PreferenceKeys::liveTextHintSeen); }

// One editor's canvas area over a 400 × 200 capture, with text recognised when asked.
struct Editor {
    explicit Editor(EditorViewModel::TextServices services = {})
        : vm(capture({400, 200}), Platform::Size(400, 200), {}, std::move(services)), area(vm)
    {
        // Larger than the capture, so the image does not simply fill the area and its offset and
        // scale have to be worked out.
        area.resize(900, 600);
        area.show();
    }
    LiveTextLayer& layer() { return area.liveText(); }
    // Events are processed at the end so that queued updates are done before the caller looks at
    // the overlay.
    void showText(const OCR::OCRResult& result = recognised())
    {
        vm.setOcrResult(result);
        vm.setShowLiveText(true);
        QApplication::processEvents();
    }
    // The lines the selectable text shows.
    QStringList shownLines()
    {
        QStringList texts;
        // Needs an overlay, so text must be known and shown before this is called.
        for (const OCR::TextFragment& f : layer().overlay()->lines())
            texts << f.text;
        return texts;
    }
    // Ctrl+A and Ctrl+C over the canvas: what the clipboard then holds, "before" when nothing
    // was copied.
    QString selectAllAndCopy()
    {
        // A known text goes in first; otherwise a copy that did nothing could pass for one thanks
        // to what an earlier test left on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        area.activateWindow();
        area.canvas().setFocus();
        QTest::keyClick(&area.canvas(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&area.canvas(), Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }
    // Must stay above area, which is built from it: members are initialised in the order of their
    // declaration and destroyed in reverse.
    EditorViewModel vm;
    EditorCanvasArea area;
};

class LiveTextLayerTest : public testing::Test {
protected:
    void SetUp() override { EditorViewModelTestSupport::registerDefaults(); }
};

TEST_F(LiveTextLayerTest, TheOverlayLiesOverTheImageOnlyWhileTextIsShownAndKnown)
{
    Editor editor;
    editor.vm.setShowLiveText(true);
    EXPECT_FALSE(editor.layer().overlay()) << "no result yet: nothing";
    EXPECT_FALSE(editor.layer().hintCard());
    editor.showText();
    LiveTextOverlayView* overlay = editor.layer().overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), &editor.area);

    // Exactly where the canvas shows the image.
    const Platform::Rect w = editor.vm.workspace();
    // Pixels per unit of the workspace. With a workspace from x -100 to 500, for instance, k is
    // 900 / 600 = 1.5, and the image starts at pixel 150 and is 600 wide.
    const double k = editor.area.width() / w.width();
    EXPECT_NEAR(overlay->x(), -w.minX() * k, 1);
    // The workspace's y grows upwards and the image's top edge is at 200, so the distance from the
    // top of the area is what the workspace has above 200.
    EXPECT_NEAR(overlay->y(), (w.maxY() - 200) * k, 1);
    EXPECT_NEAR(overlay->width(), 400 * k, 1);
    ASSERT_EQ(overlay->lines().size(), 1u);
    // Line boxes are in the overlay's own pixels and not rounded, hence the much finer tolerance
    // than for the widget's geometry.
    EXPECT_NEAR(overlay->lines()[0].box.minX(), 0.2 * 400 * k, 1e-6);

    // A zoom lays it out again at the new size.
    const int before = overlay->width();
    editor.vm.setZoomLevel(editor.vm.zoomLevel() * 2);
    QApplication::processEvents();
    // Asks the layer again, so the check does not depend on whether a zoom keeps the same widget.
    // The rounding in before is doubled as well, which is why 2 pixels are allowed.
    EXPECT_NEAR(editor.layer().overlay()->width(), before * 2, 2);

    editor.vm.setShowLiveText(false);
    EXPECT_FALSE(editor.layer().overlay());
}

TEST_F(LiveTextLayerTest, TheHintCardShowsUntilDismissedAndItsFlagHoldsForEveryEditor)
{
    Editor first;
    Editor second;
    first.showText();
    second.showText();
    ASSERT_TRUE(first.layer().hintCard());
    ASSERT_TRUE(second.layer().hintCard());
    // Valid only until the text is hidden; after that the test asks the layer anew.
    HintCardScrim& scrim = *first.layer().hintCard();
    EXPECT_EQ(scrim.geometry(), first.area.rect()) << "it dims the whole canvas area";
    EXPECT_EQ(scrim.card()->width(), LiveTextHintCard::cardWidth);
    EXPECT_EQ(scrim.card()->geometry().center(), first.area.rect().center());

    // Clicks on the card's padding and texts do nothing.
    QTest::mouseClick(scrim.card(), Qt::LeftButton, {}, QPoint(LiveTextHintCard::padding / 2, scrim.card()->height() / 2));
    QTest::mouseClick(scrim.card(), Qt::LeftButton, {}, QPoint(scrim.card()->width() / 2, 80));
    QApplication::processEvents();
    ASSERT_TRUE(first.layer().hintCard());
    EXPECT_FALSE(hintSeen());

    // Hiding the text removes the card but not for good.
    first.vm.setShowLiveText(false);
    EXPECT_FALSE(first.layer().hintCard());
    first.vm.setShowLiveText(true);
    ASSERT_TRUE(first.layer().hintCard());

    // A click on the dimmed area outside the card dismisses it, in both windows.
    QTest::mouseClick(first.layer().hintCard(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(hintSeen());
    EXPECT_FALSE(first.layer().hintCard());
    EXPECT_FALSE(second.layer().hintCard());
    EXPECT_TRUE(first.layer().overlay()) << "the text stays";
    first.vm.setShowLiveText(false);
    first.vm.setShowLiveText(true);
    EXPECT_FALSE(first.layer().hintCard()) << "never again";
}

TEST_F(LiveTextLayerTest, GotItAndReturnDismissTheCard)
{
    for (const bool byReturn : {false, true}) {
        // The round before has set the flag, and with it set the second editor would show no card.
        Preferences::shared().defaults().set(PreferenceKeys::liveTextHintSeen, false);
        Editor editor;
        editor.showText();
        ASSERT_TRUE(editor.layer().hintCard());
        auto* card = qobject_cast<LiveTextHintCard*>(editor.layer().hintCard()->card());
        ASSERT_TRUE(card);
        if (byReturn) {
            editor.area.activateWindow();
            // The focus is on the canvas area and not on the card, so Return must work without the
            // card being focused.
            editor.area.setFocus();
            QTest::keyClick(&editor.area, Qt::Key_Return);
        } else {
            card->dismissButton().click();
        }
        EXPECT_TRUE(hintSeen()) << (byReturn ? "Return" : "Got It");
        EXPECT_FALSE(editor.layer().hintCard());
    }
    EXPECT_EQ(LiveTextHintCard::selectAllKeys(), "Ctrl+A");
    EXPECT_EQ(LiveTextHintCard::copyKeys(), "Ctrl+C");
}

TEST_F(LiveTextLayerTest, DragAndCtrlCOverTheEditorCopyTheCharactersUnderThePointer)
{
    // Set before the text is shown, so that no shade lies over the overlay and takes the mouse.
    Preferences::shared().defaults().set(PreferenceKeys::liveTextHintSeen, true);
    Editor editor;
    editor.showText();
    LiveTextOverlayView* overlay = editor.layer().overlay();
    ASSERT_TRUE(overlay);
    // The chords work wherever the focus is in the window, the canvas's included.
    editor.area.activateWindow();
    editor.area.canvas().setFocus();
    QTest::keyClick(&editor.area.canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(QGuiApplication::clipboard()->text(), "Quarterly report") << "nothing selected yet";
    QTest::keyClick(&editor.area.canvas(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&editor.area.canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Quarterly report");
    // "report" is characters 10 to 15 of 16 equal cells.
    const Platform::Rect box = overlay->lines()[0].box;
    const double cell = box.width() / 16;
    // The box has y upwards and the widget downwards, so the middle of the line is turned over
    // within the overlay's height.
    const double y = overlay->height() - box.midY();
    // Half a cell is added at both ends to aim at the middle of a character; at a cell's edge,
    // rounding to whole pixels could pick the neighbour.
    const QPoint from = overlay->mapTo(&editor.area, QPointF(box.minX() + 10.5 * cell, y).toPoint());
    const QPoint to = overlay->mapTo(&editor.area, QPointF(box.minX() + 15.5 * cell, y).toPoint());
    // Through the area, as the window would deliver it: to the overlay, above the canvas.
    QWidget* hit = editor.area.childAt(from);
    ASSERT_EQ(hit, overlay);
    QTest::mousePress(overlay, Qt::LeftButton, {}, overlay->mapFrom(&editor.area, from));
    // Built by hand so that the left button counts as held during the move, which makes it a drag
    // and not a mere hover.
    QMouseEvent move(QEvent::MouseMove, overlay->mapFrom(&editor.area, to), overlay->mapToGlobal(overlay->mapFrom(&editor.area, to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, overlay->mapFrom(&editor.area, to));
    QTest::keyClick(overlay, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "report");
    EXPECT_TRUE(editor.vm.showLiveText());
}

TEST_F(LiveTextLayerTest, WhatARedactionCoversIsNeitherSelectableNorCopiedUntilItIsUndone)
{
    Preferences::shared().defaults().set(PreferenceKeys::liveTextHintSeen, true);
    Editor editor;
    const OCR::OCRResult r = phoneNameAndCode();
    editor.showText(r);
    // Each redaction gets an undo step of its own, so they can be taken back one at a time, the
    // code's first.
    editor.vm.pushUndo();
    // "Phone:" ends at x 40 + 6 * 16 = 136 and the number runs from 152 to 280, so a pixelate from
    // 145 to 290 covers the number whole and leaves the label untouched.
    editor.vm.setAnnotations({EditorViewModelTestSupport::spanning(Annotation::Kind::pixelate, {145, 115}, {290, 145})});
    editor.vm.pushUndo();
    // Sets the whole list, so the first redaction is passed again to keep it.
    editor.vm.setAnnotations({editor.vm.annotations().first(),
                              EditorViewModelTestSupport::spanning(Annotation::Kind::blur, {290, 10}, {390, 110})});
    QApplication::processEvents();

    ASSERT_TRUE(editor.layer().overlay());
    EXPECT_EQ(editor.shownLines(), QStringList({"Phone:", "Name: Ada"}));
    EXPECT_TRUE(editor.layer().overlay()->qrChips().empty());
    // The code's label and the blank line before it go from the copy along with the code, and the
    // space after "Phone:" is dropped too.
    EXPECT_EQ(editor.selectAllAndCopy(), QStringLiteral("Phone:\nName: Ada"));

    editor.vm.undo();
    QApplication::processEvents();
    EXPECT_EQ(editor.layer().overlay()->qrChips().size(), 1u);
    editor.vm.undo();
    QApplication::processEvents();
    EXPECT_EQ(editor.shownLines(), QStringList({"Phone: 555-0147", "Name: Ada", "https://example.org"}));
    EXPECT_EQ(editor.selectAllAndCopy(), r.fullText);
}

TEST_F(LiveTextLayerTest, ABlurOverPartOfAWordKeepsAllOfItFromEveryCopyAndTheHighlighterUntilItIsUndone)
{
    Preferences::shared().defaults().set(PreferenceKeys::liveTextHintSeen, true);
    EditorViewModel::TextServices services;
    services.geometry = std::make_shared<LiveTextGeometry>();
    Editor editor(std::move(services));
    const OCR::OCRResult r = phoneNameAndCode();
    editor.showText(r);
    // A blur over the last two digits, a pixelate over a corner of the QR code.
    editor.vm.pushUndo();
    // The last two digits begin at x 40 + 13 * 16 = 248, so the blur from 250 touches only them,
    // yet the whole number from 152 must go. The pixelate meets the code only in x 370 to 380, y
    // 90 to 100. Both share one undo step, so a single undo restores everything.
    editor.vm.setAnnotations({EditorViewModelTestSupport::spanning(Annotation::Kind::blur, {250, 115}, {290, 145}),
                              EditorViewModelTestSupport::spanning(Annotation::Kind::pixelate, {370, 90}, {395, 110})});
    QApplication::processEvents();

    // The second way to copy, through the view model and not the overlay's selection; both must
    // withhold the same text.
    const auto copyText = [&] {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        editor.vm.copyAllOCRText();
        return QGuiApplication::clipboard()->text();
    };
    // How far right a highlighter stroke along the whole first line snaps.
    const auto highlightedTo = [&] {
        QList<Platform::Point> stroke;
        // Six points from 45 to 275 along the middle of the first line, which lies between y 120
        // and 140.
        for (double x = 45; x <= 275; x += 46)
            stroke.append({x, 130});
        // Stays 0 when nothing snaps, which the lower bounds below would catch.
        double right = 0;
        for (const Platform::Rect& rect : editor.vm.snappedHighlightRects(stroke))
            right = std::max(right, rect.maxX());
        return right;
    };
    ASSERT_TRUE(editor.layer().overlay());
    EXPECT_EQ(editor.shownLines(), QStringList({"Phone:", "Name: Ada"}));
    EXPECT_TRUE(editor.layer().overlay()->qrChips().empty());
    EXPECT_EQ(editor.selectAllAndCopy(), QStringLiteral("Phone:\nName: Ada"));
    EXPECT_EQ(copyText(), QStringLiteral("Phone:\nName: Ada"));
    // "Phone:" ends at 136 and the number starts at 152, so a result between 130 and 152 means the
    // label was highlighted and the hidden number was not.
    EXPECT_GT(highlightedTo(), 130);
    EXPECT_LT(highlightedTo(), 152) << "the highlight stops before the number";

    editor.vm.undo();
    QApplication::processEvents();
    EXPECT_EQ(editor.shownLines(), QStringList({"Phone: 555-0147", "Name: Ada", "https://example.org"}));
    EXPECT_EQ(editor.layer().overlay()->qrChips().size(), 1u);
    EXPECT_EQ(editor.selectAllAndCopy(), r.fullText);
    EXPECT_EQ(copyText(), r.fullText);
    // With the blur gone the highlight reaches the end of the number, at 280.
    EXPECT_GT(highlightedTo(), 275);
}

} // namespace

namespace {

TEST(HintCardScrimTest, TheShadeCoversItsParentAndOnlyClicksOutsideTheCardDismiss)
{
    QWidget parent;
    // A plain white ground, so that the grabbed pixels show the shade's strength alone.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    // Half the width is 700, so a point 600 right of the centre still lies inside and beyond the
    // 540 where the darker shade holds.
    parent.resize(1400, 900);
    auto* card = new QWidget(&parent);
    card->setFixedSize(20, 20);
    auto* scrim = new HintCardScrim(card, &parent);
    int dismissed = 0;
    scrim->onDismiss = [&] { ++dismissed; };
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(scrim->geometry(), parent.rect());
    EXPECT_EQ(card->geometry().center(), parent.rect().center()) << "centred, at its own size";

    // White under the shade: 42 % black near the middle, 55 % beyond 540 points.
    const QImage shot = parent.grab().toImage();
    const QPoint centre = parent.rect().center();
    // 50 below the centre is clear of the card, which is 20 high. White under 42 % black gives 255
    // * 0.58, about 148; under 55 % it gives 255 * 0.45, about 115.
    EXPECT_NEAR(qRed(shot.pixel(centre + QPoint(0, 50))), 255 * (1 - 0.42), 3);
    EXPECT_NEAR(qRed(shot.pixel(centre + QPoint(600, 0))), 255 * (1 - 0.55), 3);
    EXPECT_NEAR(qRed(shot.pixel(5, 5)), 255 * (1 - 0.55), 3);

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dismissed, 0);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(dismissed, 1);
    // The card's corner outside its rounded shape belongs to the shade.
    parent.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(scrim->geometry(), parent.rect()) << "and follows its size";
    EXPECT_FALSE(card->mask().contains(QPoint(0, 0)));
}

} // namespace
