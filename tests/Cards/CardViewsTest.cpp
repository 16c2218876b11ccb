/*
 * Checks what a card draws and when: the copied pop's timeline, the photo's crop and backdrop, the
 * countdown ring, the choice of layers and the Save pill's change to a checkmark. Timing and
 * layout rules are called directly with plain numbers, so time is just an argument in seconds.
 * Where the real widget matters, a ColumnRig supplies it: the test builds a card, adds it to the
 * pile, makes the column, then grabs the card's view and reads its pixels. Colours are held to
 * thresholds or compared with another part of the same drawing, which leaves room for antialiasing
 * and scaling.
 */
#include "ColumnTestSupport.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardCornerControls.h"
#include "QuickAccess/Cards/CardLayers.h"
#include "QuickAccess/Cards/CardPhotoFace.h"
#include "QuickAccess/Cards/CopiedPopOverlay.h"
#include "QuickAccess/Cards/CopyConfirmationAnimationView.h"
#include "QuickAccess/Cards/CountdownCorner.h"
#include "QuickAccess/Cards/CountdownRing.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Corner = CardLayers::Corner;
using Pop = CopyConfirmationAnimationView;

TEST(CopyConfirmationTimeline, SpringsUpAfterAQuarterSecondAndFadesAboutASecondLater)
{
    // Opacity and scale are given as ranges because the spring and the fade are only pinned down
    // at their ends. Equal bounds, as in the waiting rows, demand the exact value.
    struct Case {
        double t;
        bool reduceMotion;
        double minOpacity, maxOpacity;
        double minScale, maxScale;
    };
    // The fade lasts 0.45 s in both modes, so the rows at 1.325 and 1.175 sit at its midpoint:
    // 1.10 + 0.225 and 0.95 + 0.225. The rows at 0.249 and 0.25 pin the moment of appearance from
    // both sides.
    const Case cases[] = {
        {0.0, false, 0, 0, 0.6, 0.6},      // waits, small and invisible
        {0.249, false, 0, 0, 0.6, 0.6},
        {0.30, false, 0.05, 0.9, 0.62, 0.98}, // on its way up
        {0.80, false, 0.99, 1, 0.99, 1.01},   // settled
        {1.10, false, 0.99, 1, 0.99, 1.01},   // the fade begins here, at full size
        {1.325, false, 0.3, 0.7, 0.99, 1.01},
        {1.55, false, 0, 0, 0.99, 1.01},      // gone; it keeps its size
        {0.249, true, 0, 0, 0.6, 0.6},
        {0.25, true, 1, 1, 1, 1},             // at once, without a spring
        {0.95, true, 0.99, 1, 1, 1},          // the shorter hold ends here
        {1.175, true, 0.3, 0.7, 1, 1},
        {1.40, true, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << (c.reduceMotion ? " reduced" : ""));
        // The two flags are separate inputs: the second argument picks the length of the hold, the
        // third picks spring or no spring. The table passes the same value for both; the mixed
        // case comes after the loop.
        const Pop::Frame f = Pop::at(c.t, c.reduceMotion, c.reduceMotion);
        EXPECT_GE(f.opacity, c.minOpacity);
        EXPECT_LE(f.opacity, c.maxOpacity);
        EXPECT_GE(f.scale, c.minScale);
        EXPECT_LE(f.scale, c.maxScale);
    }
    // Reduce motion decides the hold when the pop comes on screen and the spring when it
    // appears: turned on in between, the pop shows at once but keeps the longer hold.
    EXPECT_EQ(Pop::at(0.25, false, true).opacity, 1);
    // 1.05 lies between the two fade starts, 0.95 and 1.10. With the shorter hold the pop would
    // already be 0.1 s into its fade here, so nearly full opacity proves the longer hold was kept.
    EXPECT_GT(Pop::at(1.05, false, true).opacity, 0.99);
}

TEST(CopyConfirmationTimeline, AnInstancePlaysOnceHoweverOftenItComesOnScreen)
{
    // Times are absolute here, and the pop measures from its first appear. Frame 20.5 is therefore
    // 10.5 s into the timeline and long faded, whereas a replay from 20 would be 0.5 s in and
    // visible. Frame 10.6 is 0.6 s in, which shows the second appear did not disturb the first
    // start either.
    Pop pop;
    bool reduce = false;
    pop.appear(10, reduce);
    pop.appear(20, reduce); // shown again: nothing replays
    EXPECT_EQ(pop.frame(20.5, [&] { return reduce; }).opacity, 0);
    EXPECT_GT(pop.frame(10.6, [&] { return reduce; }).opacity, 0.9);
}

TEST(CopiedPopOverlay, GivesWayToTheChromeForTheRestOfItsGeneration)
{
    // One update and the state expected right after it. The generation stands for one copy: a
    // higher number is a new copy, a repeated number is the same copy seen again.
    struct Step {
        int generation;
        bool hidden;
        bool stoodDown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Standing down is sticky within a generation: once an update finds the pop hidden, later
    // updates with the same number stay stood down even when nothing hides it. Only a new number
    // that arrives unhidden clears it, which is why the third case stays down and the fourth
    // recovers.
    const Case cases[] = {
        {"made while the chrome shows: never seen", {{1, true, true}, {1, false, true}}},
        {"seen, then hovered: gone for good", {{1, false, false}, {1, true, true}, {1, false, true}}},
        {"a new copy while hovered plays unseen", {{1, false, false}, {1, true, true}, {2, true, true}, {2, false, true}}},
        {"a new copy while nothing hides it plays again", {{1, true, true}, {1, false, true}, {2, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh overlay for each case, since the sticky state would otherwise leak from one row
        // into the next.
        CopiedPopOverlay overlay;
        double now = 0;
        for (const Step& s : c.steps) {
            now += 0.1;
            overlay.update(s.generation, s.hidden, now, false);
            EXPECT_EQ(overlay.stoodDown(), s.stoodDown) << "generation " << s.generation;
            // This opacity is only the overlay's own on or off. It is 1 from the first visible
            // update, although the pop inside is still in its waiting quarter second; the pop's
            // fade is read through pop().frame().
            EXPECT_EQ(overlay.opacity(), s.hidden || s.stoodDown ? 0.0 : 1.0);
        }
    }
    // Each new generation starts its pop from the beginning.
    CopiedPopOverlay overlay;
    // Generation 1 starts at 0 and would be over by 5. At 5.7 something is visible only if
    // generation 2 got its own start at 5, which puts that frame 0.7 s into the timeline.
    overlay.update(1, false, 0, false);
    overlay.update(2, false, 5, false);
    EXPECT_EQ(overlay.pop().frame(5.1, {}).opacity, 0) << "the new pop waits its quarter second";
    EXPECT_GT(overlay.pop().frame(5.7, {}).opacity, 0.9);
}

TEST(CardPhotoFace, FillsTheCardCuttingTheImageNeverLetterboxing)
{
    struct Case {
        const char* what;
        QSizeF image;
        QRectF source;
    };
    // The expected cut keeps the full length of one side and takes the card's 200 to 142
    // proportions for the other. For 1000 x 300 that is about 422.5 wide, starting at 288.7; for
    // 400 x 1000 it is 284 high, starting at 358.
    const double wideW = 300 * 200.0 / 142;
    const double tallH = 400 * 142.0 / 200;
    const Case cases[] = {
        {"wider than the card: the sides are cut", {1000, 300}, {(1000 - wideW) / 2, 0, wideW, 300}},
        {"taller than the card: top and bottom are cut", {400, 1000}, {0, (1000 - tallH) / 2, 400, tallH}},
        {"the card's own proportions: all of it", {400, 284}, {0, 0, 400, 284}},
        {"smaller than the card: still all of it", {100, 71}, {0, 0, 100, 71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF source = ImageExtensions::fillSource(c.image, QSizeF(200, 142));
        EXPECT_NEAR(source.x(), c.source.x(), 1e-9);
        EXPECT_NEAR(source.y(), c.source.y(), 1e-9);
        EXPECT_NEAR(source.width(), c.source.width(), 1e-9);
        EXPECT_NEAR(source.height(), c.source.height(), 1e-9);
    }
    // An empty image has no proportions to fit, so the result must be an empty rectangle rather
    // than the outcome of a division by zero.
    EXPECT_TRUE(ImageExtensions::fillSource(QSizeF(), QSizeF(200, 142)).isEmpty());
}

TEST(CardPhotoFace, DrawsTheMiddleOfAWideCaptureOverTheWholeTile)
{
    ColumnRig rig;
    // Blue ends, a green middle: the face must show only green, edge to edge.
    QImage wide(1000, 300, QImage::Format_RGB32);
    // The visible cut runs from about x = 289 to 711, well inside the green band from 200 to 800.
    // Blue in the grab would mean the image was squeezed to fit or cut off centre.
    wide.fill(Qt::blue);
    // The painter is a temporary, so it has finished with the image by the end of this statement,
    // before the card takes it.
    QPainter(&wide).fillRect(QRect(200, 0, 600, 300), Qt::green);
    auto card = std::make_shared<CaptureCard>(QUuid::createUuid(), wide, 1.0, rig.now(), false, false, CaptureCard::Actions{});
    rig.pile.add(card);
    rig.makeColumn(1);
    const QImage drawn = rig.view(card).grab().toImage();
    // The sample points below are fixed pixels of a 200 x 142 tile, so another size or device
    // pixel ratio must stop the test here.
    ASSERT_EQ(drawn.size(), QSize(200, 142));
    // The middle of each edge, 3 pixels in, and the centre. A letterboxed image would leave bands
    // at one pair of edges.
    for (const QPoint p : {QPoint(100, 3), QPoint(100, 138), QPoint(3, 71), QPoint(196, 71), QPoint(100, 71)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        const QColor c = drawn.pixelColor(p);
        EXPECT_GT(c.green(), 200);
        EXPECT_LT(c.blue(), 60);
        EXPECT_EQ(c.alpha(), 255);
    }
}

TEST(CardPhotoFace, ATransparentCaptureShowsADarkBackdropThroughItsClearPixels)
{
    for (const bool backdrop : {true, false}) {
        SCOPED_TRACE(backdrop ? "needs a backdrop" : "no backdrop");
        ColumnRig rig;
        const QImage clear = ColumnRig::picture(Qt::transparent);
        // The backdrop flag is passed by hand while the picture is fully transparent both times,
        // so a difference in the grab can come only from the flag.
        auto card = std::make_shared<CaptureCard>(QUuid::createUuid(), clear, 1.0, rig.now(), backdrop, false,
                                                  CaptureCard::Actions{});
        rig.pile.add(card);
        rig.makeColumn(1);
        const QColor middle = rig.view(card).grab().toImage().pixelColor(100, 71);
        if (backdrop) {
            // The backdrop need not be opaque, only strong and dark enough to be seen; without it
            // the pixel must stay fully clear.
            EXPECT_GT(middle.alpha(), 150);
            EXPECT_LT(middle.lightness(), 60);
        } else {
            EXPECT_EQ(middle.alpha(), 0);
        }
    }
}

TEST(CountdownRing, StartsFromTheShareLeftAndEmptiesSteadily)
{
    struct Case {
        double remaining, total, start;
    };
    // The share is remaining over total, held between 0 and 1: 3 of 5 gives 0.6, 7 of 5 stops at 1
    // and -1 of 5 at 0. A total of zero or less gives 0, so nothing is divided by it.
    const Case cases[] = {{3, 5, 0.6}, {7, 5, 1}, {-1, 5, 0}, {5, 0, 0}, {2, -1, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CountdownRing::startFraction(c.remaining, c.total), c.start) << c.remaining << " of " << c.total;

    // The arguments are the starting share and the seconds it takes to empty. The clock starts at
    // the first layout with a real width, here 12, so at 13.5 half the time is gone and 0.6 has
    // become 0.3.
    CountdownRing ring(0.6, 3);
    ring.layout(0, 10); // no width yet: it waits
    EXPECT_FALSE(ring.hasStarted());
    ring.layout(13, 12);
    EXPECT_DOUBLE_EQ(ring.fraction(12), 0.6);
    EXPECT_NEAR(ring.fraction(13.5), 0.3, 1e-12); // the full three seconds from its first width
    EXPECT_DOUBLE_EQ(ring.fraction(15), 0);
    EXPECT_FALSE(ring.isRunning(15));
    ring.layout(13, 20); // never restarts
    EXPECT_DOUBLE_EQ(ring.fraction(20), 0);

    // With no share and no duration the ring must read as finished at the very moment it starts,
    // without dividing by its zero length.
    CountdownRing empty(CountdownRing::startFraction(-1, 5), 0);
    empty.layout(13, 0);
    EXPECT_EQ(empty.fraction(0), 0);
    EXPECT_FALSE(empty.isRunning(0));
}

// How dark the ring is `degrees` clockwise from twelve o'clock, at the middle of its stroke.
int inkAt(const QImage& image, QRectF square, double lineWidth, double degrees)
{
    // The radius runs to the centre line of the stroke, half a line width inside the square. For
    // 130 and 25 it is 52.5.
    const double r = (square.width() - lineWidth) / 2;
    const double a = degrees * M_PI / 180;
    // Image y grows downwards, hence the minus before the cosine: 0 degrees lands at the top and
    // 90 degrees at the right.
    const QPointF p = square.center() + QPointF(r * std::sin(a), -r * std::cos(a));
    return 255 - image.pixelColor(p.toPoint()).lightness();
}

TEST(CountdownRing, DrawsItsArcClockwiseFromTwelveOClock)
{
    const QRectF square(10, 10, 130, 130);
    // Painted on opaque white, because inkAt takes white as zero ink.
    const auto draw = [&](double fraction) {
        QImage image(150, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        CountdownRing::paint(p, square, 25, fraction);
        return image;
    };
    const QImage sixty = draw(0.6);
    // The unfilled part is itself drawn, faintly, so its own ink is the baseline for the other
    // samples. It must stand out from white, and the arc must be clearly darker still.
    const int track = inkAt(sixty, square, 25, 270);
    EXPECT_GT(track, 20);
    // A share of 0.6 is 216 degrees. The samples at 200 and 250 lie on either side of that end,
    // far enough away that its edge does not decide the result.
    for (const double covered : {10.0, 90.0, 180.0, 200.0})
        EXPECT_GT(inkAt(sixty, square, 25, covered), track + 40) << covered << " degrees";
    for (const double open : {250.0, 270.0, 340.0})
        EXPECT_NEAR(inkAt(sixty, square, 25, open), track, 3) << open << " degrees";
    const QImage none = draw(0);
    for (const double any : {10.0, 90.0, 180.0, 270.0})
        EXPECT_NEAR(inkAt(none, square, 25, any), track, 3);
}

TEST(CountdownRing, TheCardsRingShowsTheTimeLeftAtAKnownMoment)
{
    ColumnRig rig;
    auto card = rig.card(Qt::white);
    // Deadline and total are set before the card reaches the pile and the column, so the ring
    // starts from 3 of 5 seconds: 216 degrees, with 90 covered and 300 open.
    card->deadline = rig.now().addSecs(3);
    card->countdownTotal = 5;
    rig.pile.add(card);
    // The scale has to be set before makeColumn, which sizes the window from it.
    rig.pile.setScale(1.25); // a larger chip, easier to read
    rig.makeColumn(1);
    PreviewCardView& view = rig.view(card);
    ASSERT_EQ(view.layers().corner, Corner::countdownIndicator);
    const double c = 1.25;
    const QRectF chip = CountdownCorner::chipFrame(view.cardSize(), c);
    // Rebuilds the ring's square around the middle of the chip from the unscaled 13 point diameter
    // and 2.5 point stroke. If the drawing changes those sizes, these numbers must follow or the
    // samples miss the stroke.
    const QRectF ring(chip.center() - QPointF(6.5 * c, 6.5 * c), QSizeF(13 * c, 13 * c));
    // Each call grabs the view again, so the same lambda reads the new state once the clock has
    // moved.
    const auto ink = [&](double degrees) { return inkAt(view.grab().toImage(), ring, 2.5 * c, degrees); };
    EXPECT_GT(ink(90), ink(300) + 25) << "60 % left: three o'clock is on the arc";
    // One of five seconds is left, an arc of 72 degrees: 90 is now open while 40 is still covered.
    rig.clock->advance(2); // a third of the time left: 20 %
    EXPECT_NEAR(ink(90), ink(300), 12) << "three o'clock has emptied";
    EXPECT_GT(ink(40), ink(300) + 25);
}

TEST(CountdownCorner, TheChipFollowsTheChromeScaleButTheButtonSquareDoesNot)
{
    // This is the 200 x 142 card at scale 1.25. The chip grows with it, 19 to 23.75 with margins
    // of 10 to 12.5, while the button square stays 46 wide and flush with the bottom right corner:
    // 204 + 46 = 250 and 131.5 + 46 = 177.5.
    const QSizeF card(250, 177.5);
    const QRectF chip = CountdownCorner::chipFrame(card, 1.25);
    EXPECT_DOUBLE_EQ(chip.width(), 23.75);
    EXPECT_DOUBLE_EQ(card.width() - chip.right(), 12.5);
    EXPECT_DOUBLE_EQ(card.height() - chip.bottom(), 12.5);
    EXPECT_EQ(CountdownCorner::buttonSquare(card), QRectF(204, 131.5, 46, 46));
    EXPECT_EQ(CountdownCorner::help(Corner::freezeWedge), QStringLiteral("Keep on screen"));
    EXPECT_EQ(CountdownCorner::help(Corner::frozenBadge), QStringLiteral("Resume auto-close"));
    EXPECT_TRUE(CountdownCorner::help(Corner::permanentBadge).isEmpty());
}

TEST(CardLayers, WhatShowsFollowsFromTheCardsState)
{
    struct Case {
        const char* what;
        CardLayers::Input in;
        bool canFreeze;
        CardLayers out;
    };
    // Arguments in the order used by every row: dimmed, blur, editing chip, chrome, corner, pop,
    // pop hidden, opacity.
    const auto layers = [](bool dimmed, bool blur, bool chip, bool chrome, Corner corner, bool pop, bool popHidden,
                           double opacity) {
        CardLayers l;
        l.dimmed = dimmed;
        l.hoverBlur = blur;
        l.editingChip = chip;
        l.chrome = chrome;
        l.corner = corner;
        l.copiedPop = pop;
        l.popHidden = popHidden;
        l.opacity = opacity;
        return l;
    };
    // Starts from a resting card with a countdown, so a row names only what differs from that.
    const auto input = [](auto edit) {
        CardLayers::Input in;
        in.hasDeadline = true;
        edit(in);
        return in;
    };
    // The rows also fix which state wins. Frozen decides the corner before the deadline does, a
    // drag removes chrome and blur even under the pointer, and the editing chip shows only while
    // the chrome does not. The pop can count as hidden without any chrome, as in the row that is
    // dragged while hovered and flashing.
    const Case cases[] = {
        {"at rest: the emptying ring", input([](auto&) {}), true,
         layers(false, false, false, false, Corner::countdownIndicator, false, false, 1)},
        {"at rest without a countdown: nothing in the corner", input([](auto& in) { in.hasDeadline = false; }), true,
         layers(false, false, false, false, Corner::none, false, false, 1)},
        {"hovered: chrome, blur, the full-ring button", input([](auto& in) { in.hovered = true; }), true,
         layers(false, true, false, true, Corner::freezeWedge, false, true, 1)},
        {"hovered where cards stay: the snowflake sign", input([](auto& in) { in.hovered = true; }), false,
         layers(false, true, false, true, Corner::permanentBadge, false, true, 1)},
        {"confirming a copy, pointer away", input([](auto& in) { in.copiedFlash = true; }), true,
         layers(false, true, false, true, Corner::countdownIndicator, false, true, 1)},
        {"confirming a save, pointer away", input([](auto& in) { in.savedFlash = true; }), true,
         layers(false, true, false, true, Corner::countdownIndicator, false, true, 1)},
        {"dragged out while hovered and flashing: no chrome, no blur", input([](auto& in) {
             in.hovered = true;
             in.dragged = true;
             in.copiedFlash = true;
         }),
         true, layers(false, false, false, false, Corner::countdownIndicator, false, true, 0.45)},
        {"editing: dimmed, with the chip", input([](auto& in) { in.isEditing = true; }), true,
         layers(true, false, true, false, Corner::countdownIndicator, false, false, 1)},
        {"editing and hovered: chrome instead of the chip", input([](auto& in) {
             in.isEditing = true;
             in.hovered = true;
         }),
         true, layers(true, true, false, true, Corner::freezeWedge, false, true, 1)},
        {"editing and dragged, not hovered: the chip stays", input([](auto& in) {
             in.isEditing = true;
             in.dragged = true;
         }),
         true, layers(true, false, true, false, Corner::countdownIndicator, false, false, 0.45)},
        {"frozen: the resume button, whatever else", input([](auto& in) {
             in.isFrozen = true;
             in.hasDeadline = false;
         }),
         false, layers(false, false, false, false, Corner::frozenBadge, false, false, 1)},
        {"frozen and dragged", input([](auto& in) {
             in.isFrozen = true;
             in.dragged = true;
         }),
         false, layers(false, false, false, false, Corner::frozenBadge, false, false, 0.45)},
        {"copied: the pop", input([](auto& in) { in.didCopyToClipboard = true; }), true,
         layers(false, false, false, false, Corner::countdownIndicator, true, false, 1)},
        {"copied on its own pill: no pop", input([](auto& in) {
             in.didCopyToClipboard = true;
             in.copyConfirmedInPlace = true;
             in.copiedFlash = true;
         }),
         true, layers(false, true, false, true, Corner::countdownIndicator, false, true, 1)},
        {"copied and hovered: the pop stands down", input([](auto& in) {
             in.didCopyToClipboard = true;
             in.hovered = true;
         }),
         true, layers(false, true, false, true, Corner::freezeWedge, true, true, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the callback that counts the questions is different for each run and the
        // table is const.
        CardLayers::Input in = c.in;
        int asked = 0;
        in.canFreeze = [&] {
            ++asked;
            return c.canFreeze;
        };
        EXPECT_EQ(CardLayers::decide(in), c.out);
        EXPECT_LE(asked, 1);
        // A drag or a frozen card settles the corner without the setting, so hovering alone is not
        // enough for the question to be asked.
        if (!in.hovered || in.dragged || in.isFrozen) {
            EXPECT_EQ(asked, 0) << "the freeze setting is asked only for a hovered card";
        }
    }
}

// The Save pill of a card drawn at a time, alone on a transparent tile.
QImage savePill(CardCornerControls& controls, const CaptureCard& card, double at)
{
    // Everything outside the controls stays transparent, and transparent pixels read as black in
    // darkness(). Measurements therefore have to stay within the pill.
    QImage tile(200, 142, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    // The layout is worked out from the card as it is now, so raising savedFlash between two calls
    // also changes the pill's width.
    controls.paint(painter, CardCornerControls::layout(QSizeF(tile.size()), 1, card), card, 1, at);
    return tile;
}

// How dark a point of the pill is: 0 on the pill's white, more where something is drawn.
double darkness(const QImage& image, QPoint p) { return std::max(0, 242 - qGray(image.pixel(p))); }

TEST(CardCornerControls, TheSaveConfirmationNeverDrawsTheTitleAndTheCheckmarkTogether)
{
    CaptureCard card(QUuid::createUuid(), QImage(200, 142, QImage::Format_RGB32), 1.0, QDateTime::currentDateTime(), false,
                     false, CaptureCard::Actions{});
    // Set once and left alone, so the flash is the only thing about the card that changes between
    // the drawings.
    card.savedURL = QStringLiteral("/saved/Capture.png");

    // The title alone, and the checkmark alone, as they are drawn at rest.
    CardCornerControls resting;
    resting.sync(card, 0, false);
    const QImage title = savePill(resting, card, 1);
    // Raised before the layout below is taken, because the layout depends on it. Using the
    // narrower pill keeps the measured area inside both the resting and the confirming shape.
    card.savedFlash = true;
    // Inside the pill as it is while confirming (the narrower one), clear of its edge.
    const QRect inside = CardCornerControls::layout(QSizeF(200, 142), 1, card).savePill.toAlignedRect().adjusted(4, 3, -4, -3);
    CardCornerControls confirmedLong;
    confirmedLong.sync(card, 0, true);
    const QImage check = savePill(confirmedLong, card, 1);

    // Each frame of the change as so much of the title and so much of the checkmark (least squares).
    const auto amounts = [&](const QImage& frame) {
        // Sums for the two normal equations of frame = a * title + b * check over the measured
        // pixels: tt, tc and cc relate the two references, ft and fc relate the frame to each.
        double tt = 0, tc = 0, cc = 0, ft = 0, fc = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const double t = darkness(title, {x, y}), c = darkness(check, {x, y}), f = darkness(frame, {x, y});
                tt += t * t, tc += t * c, cc += c * c, ft += f * t, fc += f * c;
            }
        }
        // Cramer's rule. For the checkmark itself ft equals tc and fc equals cc, so the result is
        // 0 of the title and 1 of the checkmark. The determinant vanishes if the references are
        // proportional, and the assertion below would then fail.
        const double det = tt * cc - tc * tc;
        return std::pair((ft * cc - fc * tc) / det, (fc * tt - ft * tc) / det);
    };
    ASSERT_NEAR(amounts(check).second, 1, 0.01) << "the two drawings tell apart";

    card.savedFlash = false;
    CardCornerControls controls;
    // The first sync, with the flag down, gives the controls a resting state to leave; the second,
    // at 1, starts the change that the loop follows.
    controls.sync(card, 0, false);
    card.savedFlash = true;
    controls.sync(card, 1, false);
    // Steps of a 120th of a second across the first 0.2 s, fine enough to catch a brief overlap.
    for (double t = 1; t <= 1.2; t += 1.0 / 120) {
        const auto [titleShown, checkShown] = amounts(savePill(controls, card, t));
        // Either one may be strong, or both faint; 0.08 leaves room for the fit's error where the
        // shapes share pixels.
        EXPECT_FALSE(titleShown > 0.08 && checkShown > 0.08)
            << "\"Saved\" (" << titleShown << ") and the checkmark (" << checkShown << ") over each other at " << t;
    }
    // By 0.3 s after the flag went up the change must be over, with the checkmark alone.
    const auto [titleAtEnd, checkAtEnd] = amounts(savePill(controls, card, 1.3));
    EXPECT_NEAR(checkAtEnd, 1, 0.1);
    EXPECT_NEAR(titleAtEnd, 0, 0.08);
}

} // namespace
