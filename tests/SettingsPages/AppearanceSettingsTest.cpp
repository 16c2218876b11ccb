// The Appearance page over fakes: the backdrop cards and their pictures, the colour, the
// ruler unit and the help that names the window chord.

#include "SettingsFixture.h"

#include "DesignSystem/HelpMark.h"
#include "DesignSystem/SegmentedPicker.h"
#include "DesignSystem/Theme.h"
#include "Settings/Controls/AutoCloseCard.h"
#include "Settings/Controls/PreviewPlacementPicker.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/AppearanceSettings.h"
#include "Settings/Pages/BackdropStyleCard.h"
#include "Settings/Pages/ColorWell.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace K = PreferenceKeys;
using Style = WindowBackdropStyle;

namespace {

using AppearanceSettingsTest = SettingsFixture;

// Tests the Appearance page from outside: clicks and store writes go in, and stored keys, card
// selection, row visibility, texts and grabbed pixels come out. The fixture supplies env and the
// fakes' answers, such as pickedColor and wallpaper, which a test sets before the step that uses
// them. Pictures are checked by cutting the thumbnail out of a grabbed card and comparing single
// pixels, with a tolerance where gradients or scaling may shift a colour. Writes straight to the
// store stand for changes made elsewhere, which an open page must follow.
QImage thumbnail(BackdropStyleCard& card)
{
    // The thumbnail is centred across the card and starts at its top, so half the spare width is
    // skipped on the left. Pixel positions in the result then count from the picture's own corner,
    // whatever the card's width.
    return card.grab().toImage().copy(QRect((card.width() - BackdropStyleCard::thumbnailWidth) / 2, 0, BackdropStyleCard::thumbnailWidth,
                                            BackdropStyleCard::thumbnailHeight));
}

// Compares channel by channel and leaves alpha out. With the default tolerance a red of 100
// matches 94 to 106.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(AppearanceSettingsTest, CardsChooseTheStyleAndOnlySolidColorShowsTheColourRow)
{
    AppearanceSettings page(env);
    EXPECT_TRUE(page.card(Style::wallpaper).isSelected());
    // isVisibleTo asks whether the row would show if the page did, so it gives a useful answer
    // although this page is never shown.
    EXPECT_FALSE(page.colorRow().isVisibleTo(&page));
    EXPECT_EQ(page.unitPicker().current(), "px");
    EXPECT_TRUE(page.findChild<PreviewPlacementPicker*>());
    EXPECT_TRUE(page.findChild<AutoCloseCard*>());

    // The wallpaper is selected at the start, so it comes last: by then another card is chosen and
    // the click has something to change.
    for (const Style style : {Style::solidColor, Style::transparent, Style::trimShadow, Style::wallpaper}) {
        SCOPED_TRACE(rawValue(style).toStdString());
        Gestures::click(page.card(style));
        EXPECT_EQ(defaults().string(K::windowBackdropStyle), rawValue(style));
        for (const Style other : allCases<Style>())
            EXPECT_EQ(page.card(other).isSelected(), other == style);
        EXPECT_EQ(page.colorRow().isVisibleTo(&page), style == Style::solidColor);
    }
    defaults().set(K::windowBackdropStyle, QStringLiteral("neon"));
    EXPECT_TRUE(page.card(Style::wallpaper).isSelected()) << "a style of no kind counts as the wallpaper";
    EXPECT_FALSE(page.colorRow().isVisibleTo(&page));

    Gestures::chooseSegment(page.unitPicker(), QStringLiteral("pt"));
    EXPECT_EQ(defaults().string(K::measureUnit), "pt");
}

TEST_F(AppearanceSettingsTest, TheCornerHoverAndCaptionFollowThePointerAfterAWheelScroll)
{
    // The stored corner differs from the one to be hovered, so a caption with "bottom left" in it
    // can only come from the hover.
    defaults().set(K::previewPosition, QStringLiteral("topLeft"));
    QWidget window;
    // The window is the page's parent and deletes it. It also has to be exposed before widget
    // positions can be matched with the real pointer.
    auto* page = new AppearanceSettings(env, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(1080, 420); // shorter than the page: it scrolls
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* form = page->findChild<QScrollArea*>();
    auto* picker = page->findChild<PreviewPlacementPicker*>();
    ASSERT_TRUE(form && picker);
    QWidget* bottomLeft = picker->findChild<QWidget*>(QStringLiteral("zone.bottomLeft"));
    ASSERT_TRUE(bottomLeft);
    ASSERT_GE(form->verticalScrollBar()->maximum(), 200);

    const QPoint pointer = bottomLeft->mapToGlobal(bottomLeft->rect().center());
    QCursor::setPos(pointer);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return picker->hoveredCorner() == PreviewPosition::bottomLeft; }));
    EXPECT_TRUE(picker->captionText().contains(QStringLiteral("bottom left")));

    // The wheel, the pointer kept still: the column moves up under it.
    const QPoint inViewport = form->viewport()->mapFromGlobal(pointer);
    // The position is given twice, relative to the viewport that receives the event and on the
    // screen. In Qt's units a usual wheel notch is 120, so -360 is three notches down; the pixel
    // delta is left empty.
    QWheelEvent wheel(QPointF(inViewport), QPointF(pointer), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->viewport(), &wheel);
    // The pointer sits at the centre of a zone 64 high, 32 from its upper and lower edges, so a
    // scroll of 100 carries the zone away from under it.
    ASSERT_GE(form->verticalScrollBar()->value(), 100) << "the page did not scroll";

    // What is under the pointer now decides, not what was there before the scroll.
    const auto* under = QApplication::widgetAt(pointer);
    // Stays empty when the pointer now rests on something that is no zone; the picker must then
    // report no hovered corner either.
    std::optional<PreviewPosition> expected;
    for (const PreviewPosition corner : allCases<PreviewPosition>()) {
        if (under && under->objectName() == QStringLiteral("zone.") + rawValue(corner))
            expected = corner;
    }
    // If the same zone were still under the pointer, a stale hover could not be told from a
    // correct one.
    ASSERT_NE(expected, PreviewPosition::bottomLeft);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return picker->hoveredCorner() == expected; }))
        << "still hovering " << (picker->hoveredCorner() ? rawValue(*picker->hoveredCorner()).toStdString() : "nothing");
    EXPECT_FALSE(picker->captionText().contains(QStringLiteral("bottom left"))) << picker->captionText().toStdString();
}

TEST_F(AppearanceSettingsTest, APickedColourIsStoredOpaqueAndShownByTheSolidCard)
{
    defaults().set(K::windowBackdropStyle, QStringLiteral("solidColor"));
    AppearanceSettings page(env);
    // Goes in half transparent. The stored text holds red, green and blue alone, and the well must
    // give back the opaque colour, since comparing QColors counts alpha too.
    pickedColor = QColor(0x20, 0x90, 0x40, 128);
    Gestures::click(page.colorWell());
    EXPECT_EQ(defaults().string(K::windowBackdropColorHex), "#209040");
    EXPECT_EQ(page.colorWell().color(), QColor(0x20, 0x90, 0x40));
    const QImage solid = thumbnail(page.card(Style::solidColor));
    EXPECT_EQ(solid.pixelColor(4, 23), QColor(0x20, 0x90, 0x40)) << "the colour around the mock window";

    pickedColor.reset(); // cancelled
    Gestures::click(page.colorWell());
    EXPECT_EQ(defaults().string(K::windowBackdropColorHex), "#209040");
}

TEST_F(AppearanceSettingsTest, TheWallpaperCardShowsTheDesktopPictureOrTheFallbackGradient)
{
    {
        // This page lives in its own block and is gone before the wallpaper is set, so the second
        // page has to fetch the picture for itself.
        AppearanceSettings page(env);
        page.show();
        const QImage fallback = thumbnail(page.card(Style::wallpaper));
        // Blue at the top leading corner, violet at the bottom trailing one.
        EXPECT_TRUE(near(fallback.pixelColor(3, 3), QColor(0x16, 0x29, 0x7C), 14)) << fallback.pixelColor(3, 3).name().toStdString();
        EXPECT_TRUE(near(fallback.pixelColor(60, 42), QColor(0x7A, 0x3D, 0xE8), 14)) << fallback.pixelColor(60, 42).name().toStdString();
    }
    // Counted before the second page is built, so the single request belongs to the first page
    // alone.
    EXPECT_EQ(wallpaperRequests, 1) << "the other cards never ask";

    wallpaper = QImage(480, 270, QImage::Format_RGB32);
    wallpaper.fill(QColor(0xE0, 0x60, 0x10));
    AppearanceSettings page(env);
    page.show();
    // The picture comes through a future, so the card is grabbed only once its preview is there;
    // an earlier grab could still show the gradient.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !page.card(Style::wallpaper).wallpaperPreview().isNull(); }));
    const QColor shown = thumbnail(page.card(Style::wallpaper)).pixelColor(12, 4); // clear of the ring and the window
    EXPECT_TRUE(near(shown, QColor(0xE0, 0x60, 0x10))) << shown.name().toStdString();
}

// The window closes (or Morvex quits) while the desktop picture is still being read: the
// picture arriving later finds no card and is dropped.
TEST_F(AppearanceSettingsTest, AWallpaperArrivingAfterItsCardHasGoneIsDropped)
{
    // Plays a slow read: the future is started but has no result until the card is destroyed.
    QPromise<QImage> fetch;
    fetch.start();
    auto card = std::make_unique<BackdropStyleCard>(Style::wallpaper, [&](int) { return fetch.future(); });
    card->show();
    card.reset();
    QImage late(480, 270, QImage::Format_RGB32);
    late.fill(Qt::red);
    fetch.addResult(late);
    fetch.finish();
    // Runs whatever the finished future has queued, so a callback still reaching for the destroyed
    // card would show up within this test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fetch.future().isFinished());
}

TEST_F(AppearanceSettingsTest, CheckerboardAndTrimShadowPictures)
{
    QImage board(18, 12, QImage::Format_RGB32);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&board);
        BackdropStyleCard::drawCheckerboard(painter, QRectF(0, 0, 18, 12));
    }
    // 0.78 of 255 is 198.9, which no 8-bit channel holds exactly, hence the tolerance of 1 below.
    const QColor grey = QColor::fromRgbF(0.78F, 0.78F, 0.78F);
    // The samples fit squares of 6, grey where column plus row is even: (8, 8) is column 1, row 1
    // and grey, while (14, 8) is column 2, row 1 and white.
    EXPECT_TRUE(near(board.pixelColor(2, 2), grey, 1));
    EXPECT_EQ(board.pixelColor(8, 2), QColor(Qt::white));
    EXPECT_TRUE(near(board.pixelColor(8, 8), grey, 1));
    EXPECT_EQ(board.pixelColor(14, 8), QColor(Qt::white));

    AppearanceSettings page(env);
    // The window alone fills the trim-shadow picture: its face right by the edges, no padding.
    const QImage trim = thumbnail(page.card(Style::trimShadow));
    EXPECT_TRUE(near(trim.pixelColor(3, 30), Theme::Colors::surfaceRaised().current()));
    const QImage transparent = thumbnail(page.card(Style::transparent));
    // The same point showed the window's face on the trim-shadow card. Here it falls on the board,
    // and as either square may lie there, both colours pass.
    EXPECT_TRUE(near(transparent.pixelColor(3, 30), grey, 2) || transparent.pixelColor(3, 30) == QColor(Qt::white))
        << "the checkerboard shows around the padded window";
}

TEST_F(AppearanceSettingsTest, BackgroundHelpNamesTheWindowChordInUse)
{
    AppearanceSettings page(env);
    // Taken from the store and not spelt out, so the test does not depend on which chord is the
    // registered one.
    const QString standard = hotkeyCombo(HotkeyAction::window, defaults())->displayLabel();
    EXPECT_TRUE(page.backgroundHelpMark().explanation().startsWith(QStringLiteral("Styles window captures (") + standard + QStringLiteral("): ")));

    // The page is already open, so its help text has to follow each change of the chord without
    // being rebuilt.
    setHotkeyCombo(HotkeyAction::window, KeyCombo{101, 0}, defaults());
    EXPECT_TRUE(page.backgroundHelpMark().explanation().startsWith(QStringLiteral("Styles window captures (F9): ")));

    setHotkeyCombo(HotkeyAction::window, std::nullopt, defaults());
    EXPECT_TRUE(page.backgroundHelpMark().explanation().startsWith(QStringLiteral("Styles window captures (no shortcut set): ")));
    EXPECT_FALSE(page.backgroundHelpMark().explanation().contains(standard));
}

} // namespace
