/*
 * Runs a PinController on two made-up displays, with fakes for the window roles, the cards and the
 * editors, and checks where pins open, their size, their buttons and their return from off screen.
 * Pictures go in through pin(), and the button tests press on a panel's resize view and read what
 * the fakes recorded. Two coordinate systems meet here: display frames have y going up from the
 * bottom of the primary display, root coordinates have y going down from its top. With a primary
 * 900 high, one turns into the other as 900 − y.
 */
#include "QuickAccess/Pins/PinController.h"

#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "QuickAccess/Pins/PinHoverModel.h"
#include "QuickAccess/Pins/PinPanel.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the cards it is asked to present; the other calls do nothing or return something empty,
// except that remove runs its continuation.
struct FakeQuickAccess : QuickAccessInterface {
    std::vector<Presentation> presented;
    void setHiddenForCapture(bool) override {}
    void prepareForIncomingCapture(std::optional<DisplayId>) override {}
    void settleAfterAbandonedCapture() override {}
    QSet<QUuid> liveCardIDs() const override { return {}; }
    QUuid present(const Presentation& p) override
    {
        presented.push_back(p);
        return p.result.id;
    }
    void upgradeCardImage(const QUuid&, const CaptureResult&, const std::optional<QFuture<std::optional<QByteArray>>>&) override {}
    void attachCaptureSave(const QFuture<std::optional<QString>>&, const QUuid&) override {}
    void presentAndEdit(const CaptureResult&, const std::optional<QString>&, bool, std::optional<DisplayId>,
                        const std::optional<CaptureResult>&, const AnnotationList&) override
    {
    }
    void markCopied(const QUuid&) override {}
    void remove(const QUuid&, std::function<void()> then) override
    {
        // Runs at once, so whatever waits for the removal goes on within the same call.
        if (then)
            then();
    }
    void dismissAll() override {}
    void holdCountdowns(CountdownHold, bool) override {}
};

// Both ways to open an editor add to the same list, so the tests do not depend on which one the
// controller picks.
struct FakeEditors : EditorWindowManagerInterface {
    std::vector<CaptureResult> opened;
    void open(const CaptureResult& r, const AnnotationList&, const std::optional<QUuid>&, const std::optional<QString>&) override
    {
        opened.push_back(r);
    }
    EditorViewModel* open(const CaptureResult& r, const AnnotationList&, const std::optional<QUuid>&,
                          const std::optional<QString>&, EditorCallbacks) override
    {
        opened.push_back(r);
        // There is no view model behind this fake, so the caller has to manage with null.
        return nullptr;
    }
    void close(const QUuid&) override {}
    bool commitAndClose(const QUuid&, bool) override { return false; }
};

Platform::DisplayInfo display(DisplayId id, const Platform::Rect& frame, bool primary, double scale)
{
    Platform::DisplayInfo d;
    d.id = id;
    d.frame = frame;
    // y goes up, so keeping minY and shortening the height takes the 24 points off the top. The
    // primary display's visible frame ends at 876, which is root y 24.
    d.visibleFrame = Platform::Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - 24);
    d.pixelScale = scale;
    d.primary = primary;
    return d;
}

struct PinControllerTest : testing::Test {
    // The displays share their bottom edge. The second is 800 high against 900, so in root
    // coordinates it starts at y 100.
    QList<Platform::DisplayInfo> displays{display(1, Platform::Rect(0, 0, 1440, 900), true, 1),
                                          display(2, Platform::Rect(1440, 0, 1280, 800), false, 2)};
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();
    FakeQuickAccess cards;
    FakeEditors editors;
    std::vector<CaptureResult> recorded;
    std::unique_ptr<PinController> pins;

    void SetUp() override
    {
        PinController::Environment env;
        // Returns the member as it is at the time of the call, so a test can change the displays
        // between two pins.
        env.displays = [this] { return displays; };
        env.screenSpace = [] { return Platform::ScreenSpace(QRectF(0, 0, 1440, 900)); };
        env.windowRoles = roles;
        env.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC); };
        // The controller gets plain pointers to the fakes, which belong to the fixture and have to
        // outlive it.
        env.quickAccess = &cards;
        env.editors = &editors;
        env.recordHistory = [this](const CaptureResult& r) { recorded.push_back(r); };
        pins = std::make_unique<PinController>(env);
    }
    void TearDown() override
    {
        pins.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QImage picture(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    // Sends the press without a release, in the resize view's own coordinates, so what follows is
    // the effect of the press alone.
    static void press(PinPanel& panel, QPoint at) { QTest::mousePress(&panel.resizeView(), Qt::LeftButton, {}, at); }
    // The pin itself on the screen (root coordinates), without the room its window keeps for
    // a shadow.
    static QRect pinFrame(const PinPanel& panel)
    {
        return QRect(panel.resizeView().mapToGlobal(QPoint(0, 0)), panel.resizeView().size());
    }
};

TEST_F(PinControllerTest, APinFloatsAtTheTopRightOfItsDisplay)
{
    // 1000 × 600 pixels on the scale-2 display are 500 × 300 points, and the title bar adds 34 to
    // the height.
    pins->pin(picture({1000, 600}), 2, 2);
    ASSERT_EQ(pins->panels().size(), 1u);
    PinPanel& panel = *pins->panels().front();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(roles->isFloatingNotice(panel.windowHandle())) << "above, on every desktop, never focused";
    // Display 2's visible frame tops out at 776 (root y 124); the pin is 500 × 334.
    EXPECT_EQ(pinFrame(panel), QRect(1440 + 1280 - 500 - 24, 100 + 24 + 24, 500, 334));

    pins->pin(picture({1000, 600}), 2, 2);
    EXPECT_EQ(pins->panels().back()->geometry(), panel.geometry()) << "no cascading";
}

// Pins are not in the taskbar and Close All leaves them: one that no screen shows would be lost.
TEST_F(PinControllerTest, APinMovedOffEveryScreenComesBackOntoTheNearestOne)
{
    // On the scale-1 display 1000 points are more than the longest side allowed, so the image
    // shrinks to 700 × 420 and the pin to 700 × 454. That is the 700 in the second expected
    // position below.
    pins->pin(picture({1000, 600}), 2, 1);
    PinPanel& panel = *pins->panels().front();
    panel.movePin(QPoint(-2000, 300)); // beyond display 1's left edge
    // The pin is put back after a delay, not within movePin, hence the wait. Only x changes: from
    // 300 to 754 the pin fits the height of the display.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pinFrame(panel).topLeft() == QPoint(0, 300); }, 5000))
        << pinFrame(panel).x() << "," << pinFrame(panel).y();
    panel.movePin(QPoint(5000, -900)); // above and beyond display 2 (its visible frame at root 1440, 124)
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pinFrame(panel).topLeft() == QPoint(1440 + 1280 - 700, 100 + 24); }, 5000))
        << pinFrame(panel).x() << "," << pinFrame(panel).y();
    // Partly off a screen it stays where it was put.
    panel.movePin(QPoint(1300, 700));
    // The condition never holds, so this is a plain delay. It is 200 ms longer than the
    // controller's own interval, so an unwanted move would have happened by the check.
    TestSupport::waitUntil([] { return false; }, PinController::keepOnScreenMilliseconds + 200);
    EXPECT_EQ(pinFrame(panel).topLeft(), QPoint(1300, 700));
}

TEST_F(PinControllerTest, AGoneDisplayPinsOnThePrimaryOne)
{
    pins->pin(picture({200, 200}), 1, 9);
    // QRect::topRight is the last column inside the rectangle, not the one after it, hence the
    // extra 1: 1440 − 24 − 1 = 1415.
    EXPECT_EQ(pinFrame(*pins->panels().front()).topRight(), QPoint(1440 - 24 - 1, 24 + 24));
}

// Points are the pixels over the scale of the screen the pin opens on, whatever the capture's
// own scale; with no screen at all the scale is 2.
TEST_F(PinControllerTest, APinIsSizedByTheScaleOfTheScreenItOpensOn)
{
    // 600 × 400 pixels at scale 1 give 600 × 434 with the bar, at scale 2 300 × 234. The capture's
    // scale differs between rows with the same result, which shows that it plays no part.
    const struct {
        const char* name;
        double captureScale;
        std::optional<DisplayId> display;
        bool noScreens;
        QSize size;
    } cases[] = {
        {"2x capture on a 1x screen", 2, 1, false, {600, 434}},
        {"2x capture on a 2x screen", 2, 2, false, {300, 234}},
        {"1x capture on a 2x screen", 1, 2, false, {300, 234}},
        {"1x capture on a 1x screen", 1, 1, false, {600, 434}},
        {"no screen", 1, std::nullopt, true, {300, 234}},
    };
    // The loop overwrites the member, so the full list is kept here for the rows that need it.
    const QList<Platform::DisplayInfo> all = displays;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        displays = c.noScreens ? QList<Platform::DisplayInfo>() : all;
        pins->pin(picture({600, 400}), c.captureScale, c.display);
        // Pins from earlier rounds stay open; the newest is the last.
        EXPECT_EQ(pinFrame(*pins->panels().back()).size(), c.size);
    }
}

// Under a compositor the pin's window keeps room around the pin for its shadow; clicks there
// pass to the windows below. Without one there is no room and no shadow.
TEST_F(PinControllerTest, UnderACompositorAPinCastsAShadowThatTakesNoClicks)
{
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "none");
        // Set before the pin is made, since the room for the shadow is part of the window that
        // opens.
        roles->setCompositorPresent(compositor);
        pins->pin(picture({400, 200}), 1, 1);
        PinPanel& panel = *pins->panels().back();
        const QRect pin = pinFrame(panel);
        EXPECT_EQ(pin, QRect(1440 - 24 - 400, 24 + 24, 400, 234)) << "the pin itself stays where it opens";
        if (!compositor) {
            EXPECT_EQ(panel.geometry(), pin);
            continue;
        }
        // At least 8 pixels at the sides, 4 above and 12 below. The test stops here if they are
        // missing, because the sample below lies in that room.
        ASSERT_TRUE(panel.geometry().contains(pin.adjusted(-8, -4, 8, 12))) << "room all round, most below";
        const QImage drawn = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // From root to panel coordinates, then half the width along and 6 rows below the pin's
        // last row, so within the 12 rows asked for above.
        const QPoint below = pin.bottomLeft() - panel.geometry().topLeft() + QPoint(pin.width() / 2, 6);
        const QColor shade = drawn.pixelColor(below);
        EXPECT_GT(shade.alpha(), 20) << "a shadow under the pin";
        EXPECT_LT(shade.lightness(), 60);
        const std::optional<QRegion> input = roles->inputRegion(panel.windowHandle());
        ASSERT_TRUE(input.has_value());
        const QRect local = pin.translated(-panel.geometry().topLeft());
        EXPECT_TRUE(input->contains(local.center()));
        // The region may differ from the pin by one pixel on each side, which leaves room for
        // rounding but not for the shadow.
        EXPECT_TRUE(local.adjusted(-1, -1, 1, 1).contains(input->boundingRect())) << "only the pin takes the pointer";
    }
}

TEST_F(PinControllerTest, TheButtonsActOnThePress)
{
    pins->pin(picture({400, 200}), 1, 2);
    pins->pin(picture({400, 200}), 1, 2);
    PinPanel* older = pins->panels().front();
    PinPanel* newer = pins->panels().back();
    // Both pins lie at the same place, so the test presses on the newer one's own view and then
    // checks that the older one is left.
    press(*newer, QPoint(20, 17)); // close
    ASSERT_EQ(pins->panels().size(), 1u);
    EXPECT_EQ(pins->panels().front(), older);
    // The closed panel is read once more, so its deletion has to wait for the DeferredDelete
    // events sent in TearDown.
    EXPECT_FALSE(newer->isVisible());
    EXPECT_TRUE(cards.presented.empty());
    EXPECT_TRUE(editors.opened.empty());
}

TEST_F(PinControllerTest, MinimizeMakesACardOnTheDisplayThePinWasOpenedFor)
{
    const QImage image = picture({400, 200});
    pins->pin(image, 2, 2);
    PinPanel& panel = *pins->panels().front();
    panel.move(10, 10); // dragged onto the first display
    // The buttons at this end keep their distance from the right edge, so x is counted from the
    // width. The pin is 200 wide here and the press lands at 146, left of the part that minimize
    // shares with edit.
    press(panel, QPoint(panel.resizeView().width() - 54, 17));
    EXPECT_TRUE(pins->panels().empty());
    ASSERT_EQ(cards.presented.size(), 1u);
    EXPECT_EQ(cards.presented[0].display, DisplayId(2));
    // QImage shares its pixels between copies and keeps the same key until one is changed, so
    // equal keys mean that the picture was passed on without being redrawn or converted.
    EXPECT_EQ(cards.presented[0].result.image.cacheKey(), image.cacheKey());
    EXPECT_EQ(cards.presented[0].result.pixelScale, 2);
    EXPECT_FALSE(cards.presented[0].didCopyToClipboard);
    EXPECT_TRUE(recorded.empty()) << "a card, not a history entry";
}

TEST_F(PinControllerTest, EditRecordsANewCaptureAndOpensTheEditorAfterClosing)
{
    pins->pin(picture({400, 200}), 2, 1);
    PinPanel& panel = *pins->panels().front();
    press(panel, QPoint(panel.resizeView().width() - 24, 17));
    EXPECT_TRUE(pins->panels().empty());
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_EQ(editors.opened.size(), 1u);
    // One id for both, so the history entry and the editor are about the same capture.
    EXPECT_EQ(editors.opened[0].id, recorded[0].id);
    EXPECT_EQ(recorded[0].displayID, DisplayId(1));
    EXPECT_EQ(recorded[0].mode, CaptureMode::area);
    // The scale given with the picture, not that of display 1, which is 1.
    EXPECT_EQ(recorded[0].pixelScale, 2);
}

TEST_F(PinControllerTest, DraggingACornerResizesWithTheAspectKept)
{
    pins->pin(picture({400, 200}), 1, 1); // image area 400 × 200
    PinPanel& panel = *pins->panels().front();
    const QRect before = pinFrame(panel);
    PinResizeView& view = panel.resizeView();
    const QPoint corner(view.width() - 4, view.height() - 4);
    QTest::mousePress(&view, Qt::LeftButton, {}, corner);
    EXPECT_EQ(view.dragZone(), PinResizeView::Zone::br);
    // Built by hand so that the event carries the left button as held; the move itself is caused
    // by no button.
    QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(100, 10)), QPointF(view.mapToGlobal(corner + QPoint(100, 10))),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, corner + QPoint(100, 10));
    // The pointer asks for 100 more in width and 10 more in height, which is worth only 20 in
    // width at an aspect of 2. The larger wish wins: 500 wide, 500 / 2 + 34 = 284 high, with the
    // top left corner fixed.
    EXPECT_EQ(pinFrame(panel), QRect(before.x(), before.y(), 500, 284));
    EXPECT_EQ(view.dragZone(), PinResizeView::Zone::none);
}

TEST_F(PinControllerTest, HoverLightsTheButtonUnderThePointer)
{
    pins->pin(picture({400, 200}), 1, 1);
    PinPanel& panel = *pins->panels().front();
    const int w = panel.resizeView().width();
    // 39 from the right edge lies in both the minimize and the edit area. No button is held, so
    // this is hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(w - 39, 17), QPointF(panel.resizeView().mapToGlobal(QPoint(w - 39, 17))), Qt::NoButton,
                     Qt::NoButton, {});
    QCoreApplication::sendEvent(&panel.resizeView(), &move);
    EXPECT_TRUE(panel.hover().overMinimize());
    EXPECT_TRUE(panel.hover().overEdit()) << "both in their overlap";
    EXPECT_FALSE(panel.hover().overClose());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&panel.resizeView(), &leave);
    // Leaving the view has to clear the state by itself, since no further move arrives to do it.
    EXPECT_FALSE(panel.hover().overMinimize() || panel.hover().overEdit());
}

} // namespace
