/*
 * Checks what a point on a card means, first as pure geometry and then through a real view. The
 * first tests pass points, a card size and a hand-built state to static functions that decide
 * between control, pill, editor and drag. The later ones send mouse events to a card in a column
 * and count which actions run, with tooltips driven by the rig's clock. Hovering is set on the
 * column by hand and does not follow from the mouse events, so a test without that step exercises
 * a card at rest.
 */
#include "ColumnTestSupport.h"
#include "common/TestSupport.h"

#include "QuickAccess/Cards/CardPointerLayer.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Click = CardPointerLayer::Click;

// The freeze setting is wrapped in a function because the state asks for it on demand, which lets
// a test count the questions.
CardPointerLayer::State state(bool hovering, bool frozen = false, bool canFreeze = true, bool qr = false, double s = 1)
{
    CardPointerLayer::State st;
    st.hovering = hovering;
    st.frozen = frozen;
    st.canFreeze = [canFreeze] { return canFreeze; };
    st.hasQR = qr;
    st.chromeScale = s;
    return st;
}

TEST(CardPointerLayer, LeavesTheLiveCornersToTheirControlsEdgesIncluded)
{
    struct Case {
        const char* what;
        QPointF at;
        CardPointerLayer::State st;
        bool passes;
    };
    const QSizeF card(200, 142);
    // True means the layer leaves the point to whatever control lies there. The squares reach 36
    // points from the corner for Close, Pin and Edit, and 46 for the freeze button. On a 200 × 142
    // card Edit therefore starts at 142 - 36 = 106, and the freeze button at 200 - 46 = 154 and
    // 142 - 46 = 96. The edge itself belongs to the square.
    const Case cases[] = {
        {"at rest the bottom-right corner is the face's", {199, 141}, state(false), false},
        {"frozen: the resume button's square, its edge included", {154, 96}, state(false, true), true},
        {"frozen: just outside the square", {153.9, 96}, state(false, true), false},
        {"hovered and freezable: the freeze button's square", {154, 96}, state(true), true},
        {"hovered where cards stay: no button there", {170, 120}, state(true, false, false), false},
        {"hovered: Close's square, its edge included", {36, 36}, state(true), true},
        {"hovered: just right of Close's square", {36.1, 20}, state(true), false},
        {"hovered: Pin's square", {164, 0}, state(true), true},
        {"hovered: Edit's square", {0, 106}, state(true), true},
        {"hovered: just above Edit's square", {0, 105.9}, state(true), false},
        {"not hovered: the corners are the face's", {10, 10}, state(false), false},
        {"outside the card", {-1, 5}, state(true), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardPointerLayer::passesThrough(c.at, card, c.st), c.passes) << c.what;

    // At a chrome scale of 1.25 the squares keep their points.
    const QSizeF big(250, 177.5);
    // This card is 1.25 times as large, yet Close still ends at 36 and not 45. The freeze square
    // likewise starts at 250 - 46 = 204 and 177.5 - 46 = 131.5.
    EXPECT_TRUE(CardPointerLayer::passesThrough({36, 36}, big, state(true, false, true, false, 1.25)));
    EXPECT_FALSE(CardPointerLayer::passesThrough({37, 36}, big, state(true, false, true, false, 1.25)));
    EXPECT_TRUE(CardPointerLayer::passesThrough({204, 131.5}, big, state(false, true, false, false, 1.25)));
    EXPECT_FALSE(CardPointerLayer::passesThrough({203.9, 131.5}, big, state(false, true, false, false, 1.25)));

    // The freeze setting is asked only for a hovered card that is not frozen.
    int asked = 0;
    CardPointerLayer::State counting = state(false);
    counting.canFreeze = [&] {
        ++asked;
        return true;
    };
    // The point lies in the freeze button's square, so the setting would matter if the card were
    // hovered. Only the number of questions counts, not the answer.
    CardPointerLayer::passesThrough({190, 130}, card, counting);
    EXPECT_EQ(asked, 0);
}

TEST(CardPointerLayer, AClickRunsThePillUnderItOrOpensTheEditor)
{
    struct Case {
        const char* what;
        QPointF at;
        CardPointerLayer::State st;
        QSizeF card;
        Click click;
    };
    // Unlike the corner squares, the pill zone and the QR band grow with the chrome scale. Around
    // the centre (100, 71) the pill zone is 76 × 72, from 62 to 138 and from 35 to 107, which
    // becomes 95 × 90 at 1.25. The QR band is 112 × 36 at the bottom centre and becomes 140 × 45.
    const QSizeF card(200, 142), big(250, 177.5);
    CardPointerLayer::State noSave = state(true);
    // Without a Save action the lower half of the pill zone belongs to the editor and does not
    // fall to Copy.
    noSave.hasSave = false;
    // The pill zone and the QR band overlap by a little: at 1.25 the zone ends at 133.75 and the
    // band starts at 177.5 - 45 = 132.5. The point (125, 133.75) is in both; it means Save on a
    // card without codes and the QR action on a card with them.
    const Case cases[] = {
        {"on the middle line: Copy", {100, 71}, state(true), card, Click::copy},
        {"a point below it: Save", {100, 72}, state(true), card, Click::save},
        {"the pill zone's top-left corner", {62, 35}, state(true), card, Click::copy},
        {"just left of the pill zone", {61.9, 71}, state(true), card, Click::edit},
        {"the pill zone's bottom edge", {100, 107}, state(true), card, Click::save},
        {"the QR band's corner", {44, 106}, state(true, false, true, true), card, Click::qr},
        {"just left of the QR band", {43.9, 120}, state(true, false, true, true), card, Click::edit},
        {"the QR band without codes", {100, 120}, state(true), card, Click::edit},
        {"not hovered: the editor, pills or not", {100, 71}, state(false), card, Click::edit},
        {"not hovered: the QR band too", {100, 130}, state(false, false, true, true), card, Click::edit},
        {"no Save action: the editor", {100, 80}, noSave, card, Click::edit},
        {"1.25: the pill zone is 95 wide", {77.5, 88.75}, state(true, false, true, false, 1.25), big, Click::copy},
        {"1.25: just outside it", {77.4, 88.75}, state(true, false, true, false, 1.25), big, Click::edit},
        {"1.25: the pill zone is 90 high", {125, 133.75}, state(true, false, true, false, 1.25), big, Click::save},
        {"1.25: the QR band is 45 high", {125, 133.75}, state(true, false, true, true, 1.25), big, Click::qr},
        {"1.25: the QR band is 140 wide", {55, 170}, state(true, false, true, true, 1.25), big, Click::qr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardPointerLayer::click(c.at, c.card, c.st), c.click) << c.what;
}

TEST(CardPointerLayer, APressBecomesADragAtFourPoints)
{
    EXPECT_FALSE(CardPointerLayer::startsDrag({0, 0}, {3.9, 0}));
    EXPECT_TRUE(CardPointerLayer::startsDrag({0, 0}, {4, 0}));
    // The straight distance counts, not each axis: 2.83 both ways is about 4.002, while 2.8 both
    // ways is about 3.96. Exactly 4 already starts a drag.
    EXPECT_TRUE(CardPointerLayer::startsDrag({10, 10}, {12.83, 12.83}));
    EXPECT_FALSE(CardPointerLayer::startsDrag({10, 10}, {12.8, 12.8}));
}

TEST(CardPointerLayer, TheDraggedPictureStartsOverTheFaceNeverEnlarged)
{
    EXPECT_EQ(CardPointerLayer::previewFrame({400, 284}, {200, 142}), QRectF(0, 0, 200, 142));
    // A picture smaller than the face keeps its size and is centred: (200 - 100) / 2 = 50 and (142
    // - 50) / 2 = 46.
    EXPECT_EQ(CardPointerLayer::previewFrame({100, 50}, {200, 142}), QRectF(50, 46, 100, 50));
    // The width decides: 800 shrinks to 200, so 142 shrinks to 35.5 and is centred at (142 - 35.5)
    // / 2 = 53.25.
    EXPECT_EQ(CardPointerLayer::previewFrame({800, 142}, {200, 142}), QRectF(0, 53.25, 200, 35.5));
    // An empty picture size falls back to the whole face.
    EXPECT_EQ(CardPointerLayer::previewFrame({}, {200, 142}), QRectF(0, 0, 200, 142));
}

// A card in a column, with every action counted.
struct CardInputTest : testing::Test {
    ColumnRig rig;
    std::map<QString, int> ran;
    std::shared_ptr<CaptureCard> card;
    int dragFiles = 0;
    // Read at each request for the file, so a test can switch it on halfway.
    bool dragFileFails = false;

    void SetUp() override
    {
        // Builds an action that adds one under the given name; count reads it back and gives 0 for
        // an action that has not run.
        const auto counter = [this](const char* name) { return [this, name] { ++ran[QString::fromLatin1(name)]; }; };
        CaptureCard::Actions a;
        a.onEdit = counter("edit");
        a.onCopy = counter("copy");
        a.onSave = counter("save");
        a.onPin = counter("pin");
        a.onClose = counter("close");
        a.onToggleFreeze = counter("freeze");
        a.canFreeze = [] { return true; };
        a.dragFileURL = [this]() -> std::optional<QString> {
            // Counted even when no file is returned, which lets a test tell a drag that was tried
            // from one that started.
            ++dragFiles;
            return dragFileFails ? std::nullopt : std::optional(QStringLiteral("/tmp/drag/card.png"));
        };
        a.contextMenu = [this]() -> QMenu* {
            ++ran[QStringLiteral("menu")];
            // No menu is handed back; the tests count the request alone.
            return nullptr;
        };
        card = rig.add(Qt::red, a);
        rig.makeColumn(1);
        rig.window.show();
    }

    PreviewCardView& view() { return rig.view(card); }
    // Tells the column alone. Tests about tooltips also send the view its own hover event through
    // TestSupport.
    void hover() { rig.column->setHovered(card->id); }
    // Card points count from the slot's corner, but events need the view's own coordinates. With
    // the slot at (20, 30) and the view at (10, 10), for instance, card point (5, 5) becomes (15,
    // 25). The result is rounded to whole pixels.
    QPoint at(QPointF cardPoint) { return (cardPoint + (QPointF(view().slot().topLeft()) - view().geometry().topLeft())).toPoint(); }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(&view(), b, m, at(p));
    }
    void move(QPointF p)
    {
        // A move event names no button as changed but reports the left one as held, which is what
        // a drag needs. sendEvent delivers it before returning, so its effect can be checked
        // straight away.
        QMouseEvent e(QEvent::MouseMove, QPointF(at(p)), view().mapToGlobal(QPointF(at(p))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&view(), &e);
    }
    void release(QPointF p) { QTest::mouseRelease(&view(), Qt::LeftButton, {}, at(p)); }
    void click(QPointF p)
    {
        press(p);
        release(p);
    }
    int count(const char* name) { return ran[QString::fromLatin1(name)]; }
};

TEST_F(CardInputTest, AClickOpensTheEditorUnlessThePointerRestsOnTheCard)
{
    // The point is on the Copy pill, but a card that is not hovered shows no pills, so the click
    // goes to the editor.
    click({100, 71});
    click({100, 130});
    EXPECT_EQ(count("edit"), 2);
    EXPECT_EQ(count("copy"), 0);

    hover();
    click({100, 71}); // Copy, then the confirmation on its pill
    EXPECT_EQ(count("copy"), 1);
    EXPECT_TRUE(card->copiedFlash);
    click({100, 90});
    EXPECT_EQ(count("save"), 1);
    // The pill zone starts at 62, so 20 is on the face and makes the third editor click.
    click({20, 71}); // beside the pills
    EXPECT_EQ(count("edit"), 3);
}

TEST_F(CardInputTest, TheCornersOfAHoveredCardAreItsButtons)
{
    hover();
    click({5, 5});
    click({195, 5});
    click({5, 137});
    EXPECT_EQ(count("close"), 1);
    EXPECT_EQ(count("pin"), 1);
    // Edit's button and a click on the face add to the same counter, so exactly one means that the
    // other corners did not leak through to the face.
    EXPECT_EQ(count("edit"), 1);
    click({195, 137}); // the freeze button's square
    EXPECT_EQ(count("freeze"), 1);
    EXPECT_EQ(count("edit"), 1) << "no click reached the face";
}

TEST_F(CardInputTest, ItsControlsShowMorvexsOwnTooltipsOnceThePointerHasRested)
{
    hover();
    TestSupport::hover(view(), true);
    struct Case {
        QPointF at;
        const char* label;
    };
    // The corner points are 18.5 in from the edges (200 - 18.5 = 181.5, 142 - 18.5 = 123.5), and
    // the two pills lie 15.5 above and below the middle line at 71.
    const Case cases[] = {
        {{18.5, 18.5}, "Close"}, {{181.5, 18.5}, "Pin to screen"}, {{18.5, 123.5}, "Edit"},
        {{100, 55.5}, "Copy"},   {{100, 86.5}, "Save"},
    };
    move(cases[0].at);
    // Stops 0.02 short of the resting time; the next step goes 0.01 past it.
    rig.clock->advance(EditorTooltipController::dwellSeconds - 0.02);
    EXPECT_FALSE(rig.tooltips.shownLabel()) << "before the pointer has rested";
    rig.clock->advance(0.03);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        move(c.at); // warm now: each shows at once
        EXPECT_EQ(rig.tooltips.shownLabel().value_or(QString()), QString::fromUtf8(c.label));
    }
    card->savedURL = QStringLiteral("/saved/Capture.png");
    // The path was written straight into the card, so the pile has to announce the change before
    // the tooltip can follow it.
    rig.pile.announce();
    move({100, 86.5});
    EXPECT_EQ(rig.tooltips.shownLabel().value_or(QString()), QStringLiteral("Saved \u2014 show in folder"));

    // Off the card: gone a moment later; a press ends a tooltip too.
    TestSupport::hover(view(), false);
    rig.clock->advance(0.2);
    EXPECT_FALSE(rig.tooltips.shownLabel());
    TestSupport::hover(view(), true);
    move(cases[1].at);
    rig.clock->advance(0.4);
    ASSERT_TRUE(rig.tooltips.shownLabel());
    press(cases[1].at);
    rig.clock->advance(0.2);
    EXPECT_FALSE(rig.tooltips.shownLabel());
}

// Copy clicked: its tooltip goes at once, none comes back over the other pills while the check
// mark plays under the still pointer, and a card that leaves takes its tooltip along at once.
TEST_F(CardInputTest, AClickEndsTheTooltipAtOnceAndALeavingCardTakesItsTooltipAlong)
{
    hover();
    TestSupport::hover(view(), true);
    move({100, 55.5});
    rig.clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    ASSERT_EQ(rig.tooltips.shownLabel().value_or(QString()), QStringLiteral("Copy"));
    press({100, 55.5});
    EXPECT_FALSE(rig.tooltips.shownLabel()) << "the tooltip outlived the press";
    release({100, 55.5});
    card->copiedFlash = true; // the check mark: the card's layers change under the pointer
    rig.pile.announce();
    // Time passes without a move event, so a tooltip could only come back because the card's
    // layers changed.
    rig.clock->advance(1);
    EXPECT_FALSE(rig.tooltips.shownLabel()) << "a tooltip came back while the pointer stood still";

    // A real move to another pill brings tooltips back, after the full resting time.
    move({100, 86.5});
    rig.clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    ASSERT_EQ(rig.tooltips.shownLabel().value_or(QString()), QStringLiteral("Save"));
    rig.pile.remove(card->id);
    // Checked without advancing the clock, so the tooltip may not linger even briefly.
    EXPECT_FALSE(rig.tooltips.shownLabel()) << "the tooltip stayed after its card";
}

TEST_F(CardInputTest, ACardEnteredWhereThePointerRestsShowsTheTooltipThere)
{
    // The pointer's watch hovered the card first; the panel's entry, at rest on Close, is the
    // only event the card gets.
    hover();
    const QPointF close(18.5, 18.5);
    // The event carries the pointer's position, from which the wait has to start since no move
    // follows.
    QEnterEvent enter(QPointF(at(close)), QPointF(at(close)), view().mapToGlobal(QPointF(at(close))));
    QCoreApplication::sendEvent(&view(), &enter);
    rig.clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    EXPECT_EQ(rig.tooltips.shownLabel().value_or(QString()), QStringLiteral("Close"));
}

TEST_F(CardInputTest, AFrozenCardResumesFromItsCornerHoveredOrNot)
{
    card->isFrozen = true;
    rig.pile.announce();
    // The card is not hovered, so the corner answers because the card is frozen.
    click({195, 137});
    EXPECT_EQ(count("freeze"), 1);
    click({150, 20}); // elsewhere the face still opens the editor
    EXPECT_EQ(count("edit"), 1);
}

TEST_F(CardInputTest, FourPointsOfTravelDragTheFileOutAndAClickFollowsNone)
{
    hover();
    press({60, 40});
    move({63, 40}); // not yet
    // The press at 60 is left of the pill zone and the release at 63 is inside it, where a click
    // would mean Copy. The editor opens, so the press point decides.
    release({63, 40});
    EXPECT_EQ(count("edit"), 1) << "a click at the press point";
    EXPECT_EQ(rig.drags, 0);

    bool draggedLook = false;
    // The look has to be taken from this hook, because by the end of the gesture the card is back
    // to full opacity and no longer marked as dragged.
    rig.duringDrag = [&] {
        const CardLayers& l = view().layers();
        draggedLook = l.opacity == 0.45 && !l.chrome && !l.hoverBlur && rig.column->draggingID() == card->id;
    };
    press({60, 40});
    move({64, 40});
    EXPECT_EQ(rig.drags, 1);
    EXPECT_TRUE(draggedLook) << "faded, without chrome or blur, while it is dragged";
    release({64, 40});
    EXPECT_EQ(count("edit"), 1) << "no click after a drag";
    EXPECT_EQ(count("close"), 1) << "dropped with the copy operation: the card closes";
    EXPECT_EQ(rig.column->draggingID(), std::nullopt);
    EXPECT_EQ(view().layers().opacity, 1);
}

TEST_F(CardInputTest, ARefusedDropOrAMissingFileLeavesTheCard)
{
    rig.dropResult = [] { return Qt::IgnoreAction; };
    // The card is not hovered here, and the drag starts all the same.
    press({60, 40});
    move({80, 40});
    release({80, 40});
    EXPECT_EQ(rig.drags, 1);
    EXPECT_EQ(count("close"), 0);

    dragFileFails = true;
    press({60, 40});
    move({80, 40});
    release({80, 40});
    // The file is asked for before the drag begins: two requests, but only the first led to a
    // drag.
    EXPECT_EQ(dragFiles, 2);
    EXPECT_EQ(rig.drags, 1) << "no file: no drag";
    EXPECT_EQ(count("edit"), 0) << "and no click either";
}

TEST_F(CardInputTest, AContextClickAsksForTheMenuAndDoesNothingElse)
{
    press({100, 71}, Qt::RightButton);
    // On macOS Qt reports the Control key as Meta, so this is the Control click that stands for a
    // right click. The release after it must not count as a click.
    press({100, 71}, Qt::LeftButton, Qt::MetaModifier);
    release({100, 71});
    EXPECT_EQ(count("menu"), 2);
    EXPECT_EQ(count("edit"), 0);
}

TEST_F(CardInputTest, TheQRBandOfAHoveredCardRunsTheQRAction)
{
    rig.pile.setQRPayloads({QStringLiteral("https://example.org")}, card->id);
    // Without hovering the QR band is part of the face, even though the card has a payload.
    click({100, 130});
    EXPECT_TRUE(rig.qrPerformed.empty()) << "not hovered";
    hover();
    click({100, 130});
    ASSERT_EQ(rig.qrPerformed.size(), 1u);
    EXPECT_EQ(rig.qrPerformed[0], QStringList{QStringLiteral("https://example.org")});
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint and 0 for other events. Returning false passes the
        // event on, so the widget still draws.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(CardInputTest, TheHoverFadeKeepsDrawingWhileThePointerKeepsMoving)
{
    // A mouse reports more often than a frame; the fade must still get its frames. The clock
    // stands still, so the fade runs for as long as the test looks.
    rig.reduceMotion = false;
    PaintCounter counter;
    view().installEventFilter(&counter);
    hover();
    // Lets the paints caused by hovering itself arrive before the counter is cleared, so those
    // counted later belong to the fade.
    QCoreApplication::processEvents();
    counter.paints = 0;
    int step = 0;
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        // Each poll sends a move that alternates between x = 20 and 21, so the pointer is never
        // still while three further paints are awaited.
        move({20.0 + step++ % 2, 71});
        return counter.paints >= 3;
    }, 5000)) << counter.paints << " frames drawn while the pointer moved";
}

} // namespace
