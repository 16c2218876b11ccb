/*
 * Checks the controls around the editor's canvas: the tool palette with its style zone, the title
 * bar's buttons, the action bar with its zoom control, and sharing. Tables run through the static
 * functions first. The fixture then opens a real editor window over the rig's output services,
 * clicks its widgets and reads the outcome from the view model, which the bars share: a click must
 * change it, and a change made on it directly must show in the bars. The share tests add a picker
 * that only records, and hold the writing of the file with a semaphore to fix the order of events.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorActionBar.h"
#include "Editor/Window/EditorActionButton.h"
#include "Editor/Window/EditorIconButton.h"
#include "Editor/Window/EditorLabelButton.h"
#include "Editor/Window/EditorShareButton.h"
#include "Editor/Window/EditorShareMenu.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Editor/Window/EditorTitleBarActions.h"
#include "Editor/Window/EditorToolButton.h"
#include "Editor/Window/EditorToolPalette.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Window/EditorWindowManager.h"
#include "Editor/Window/EditorZoomControl.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = EditorStyleControlKind;
using AKind = AnnotationKind;

TEST(EditorZoomControlTest, PercentAndScrub)
{
    struct Text {
        double scale;
        const char* text;
    };
    // Percentages are rounded with halves going up, 12.5 to 13, and never fall below 1: a scale of
    // 0.004 is 0.4 percent, which plain rounding would show as 0%.
    for (const Text& t : {Text{0.004, "1%"}, Text{0.125, "13%"}, Text{1, "100%"}, Text{2.345, "235%"}})
        EXPECT_EQ(EditorZoomControl::text(t.scale), QString::fromLatin1(t.text)) << t.scale;
    struct Scrub {
        double base;
        double dx;
        double zoom;
    };
    // The zoom is base * 2^(dx / 150), held between 0.25 and 8. From 4, a move of 300 would give
    // 16 and stops at 8; from 0.5, a move of -600 would give 0.03 and stops at 0.25. A result of
    // 1.006 snaps to 1, while 1.02 is far enough away to stay.
    const Scrub scrubs[] = {
        {1, 150, 2}, {1, -150, 0.5}, {4, 300, 8}, {0.5, -600, 0.25}, {1, 0, 1},
        {1, 150 * std::log2(1.006), 1}, // lands within 0.01 of 1
        {1, 150 * std::log2(1.02), 1.02},
    };
    for (const Scrub& s : scrubs)
        EXPECT_NEAR(EditorZoomControl::scrubbed(s.base, s.dx), s.zoom, 1e-9) << s.base << " + " << s.dx;
}

TEST(EditorActionBarTest, CompactBelow620Points)
{
    // The limit itself still gets the full layout; compact starts one point below it.
    EXPECT_EQ(EditorActionBar::metricsFor(620), (EditorActionBar::Metrics{12, 16, false}));
    EXPECT_EQ(EditorActionBar::metricsFor(619), (EditorActionBar::Metrics{4, 8, true}));
    EXPECT_EQ(EditorActionBar::exportSizeText(QSize(1920, 1080)), QStringLiteral("1920 \u00D7 1080"));
}

TEST(EditorToolPaletteTest, TheStyleZoneFollowsTheSelectionElseTheTool)
{
    // A selection of mixed kinds has no single kind, so selection is empty while hasSelection is
    // true. That pair is what tells it apart from nothing being selected.
    struct Case {
        const char* name;
        std::optional<AKind> selection;
        EditorTool tool;
        bool hasSelection;
        QList<Kind> controls;
    };
    // A selected kind decides before the tool does: rectangles under the arrow still get rounded
    // corners. A mixed selection under the rectangle tool loses them and keeps only colour and
    // stroke width. A selected image falls back to the controls of the tool, here those of text.
    // Spotlight has no controls as a tool but has two as a selection.
    const Case cases[] = {
        {"select", std::nullopt, EditorTool::select, false, {}},
        {"spotlight", std::nullopt, EditorTool::spotlight, false, {}},
        {"measure", std::nullopt, EditorTool::measure, false, {}},
        {"crop", std::nullopt, EditorTool::crop, false, {}},
        {"filled rectangle", std::nullopt, EditorTool::rectangleFilled, false, {Kind::colour, Kind::roundedCorners}},
        {"rectangle", std::nullopt, EditorTool::rectangle, false, {Kind::colour, Kind::strokeWidth, Kind::roundedCorners}},
        {"ellipse", std::nullopt, EditorTool::ellipse, false, {Kind::colour, Kind::strokeWidth, Kind::fillStyle}},
        {"rectangles selected under the arrow", AKind::rectangle, EditorTool::arrow, true,
         {Kind::colour, Kind::strokeWidth, Kind::roundedCorners}},
        {"a rectangle and an ellipse under the rectangle tool", std::nullopt, EditorTool::rectangle, true,
         {Kind::colour, Kind::strokeWidth}},
        {"spotlights selected under the pen", AKind::spotlight, EditorTool::pen, true, {Kind::colour, Kind::strokeWidth}},
        {"a measure selected under select", AKind::measure, EditorTool::select, true, {}},
        {"an image selected under the text tool", AKind::image, EditorTool::text, true,
         {Kind::colour, Kind::fontSize, Kind::textStyle}},
        {"blur areas selected", AKind::blur, EditorTool::arrow, true, {Kind::redactType}},
        {"pixelate tool", std::nullopt, EditorTool::pixelate, false, {Kind::redactType}},
        {"highlighter", std::nullopt, EditorTool::highlighter, false, {Kind::colour}},
        {"step", std::nullopt, EditorTool::step, false, {Kind::colour, Kind::stepSize}},
        {"a selected ellipse", AKind::ellipse, EditorTool::select, true, {Kind::colour, Kind::strokeWidth, Kind::fillStyle}},
        {"lines selected", AKind::line, EditorTool::select, true, {Kind::colour, Kind::strokeWidth}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorToolPalette::styleControls(c.selection, c.tool, c.hasSelection), c.controls);
    }
}

TEST(EditorToolPaletteTest, TheRedactionSlotShowsTheOneChosenLast)
{
    struct Case {
        EditorTool current;
        std::optional<QString> stored;
        EditorTool face;
    };
    // A redaction tool in use is shown whatever is stored. Otherwise the stored name decides, and
    // it has to match exactly: "Blur" with a capital counts as unknown and gives pixelate, as does
    // having nothing stored.
    const Case cases[] = {
        {EditorTool::arrow, QStringLiteral("blur"), EditorTool::blur},
        {EditorTool::arrow, std::nullopt, EditorTool::pixelate},
        {EditorTool::arrow, QString(), EditorTool::pixelate},
        {EditorTool::arrow, QStringLiteral("Blur"), EditorTool::pixelate},
        {EditorTool::blur, QStringLiteral("pixelate"), EditorTool::blur},
        {EditorTool::pixelate, QStringLiteral("blur"), EditorTool::pixelate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorToolPalette::redactFace(c.current, c.stored), c.face) << rawValue(c.current).toStdString();
}

// Opens one editor window for each test and gives short access to its bars. Tests reach the
// widgets through the controller's view, so they work on the same objects a user would click.
class EditorBarsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        // From here on the log holds only what this window's actions cause, which the copy test
        // relies on.
        rig.output.calls.clear();
        manager = std::make_unique<EditorWindowManager>(rig.environment());
        CaptureResult shot = capture({400, 300});
        vm = manager->open(shot, {}, std::nullopt, std::nullopt, {});
        controller = manager->controllers().front();
        // A window not yet on screen may lack its final layout, and click aims at the middle of a
        // widget's rectangle.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Closes the editor while the rig is still there; the deferred deletions that follow then
        // also run before the rig goes.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EditorView& view() const { return controller->view(); }
    EditorToolPalette& palette() const { return view().toolPalette(); }
    EditorTitleBarActions& actions() const { return view().titleBarActions(); }
    EditorActionBar& bar() const { return view().actionBarControls(); }
    void click(QWidget* w) const { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Declared before manager because members are destroyed in reverse order: the rig has to
    // outlive the manager that was made from its environment.
    EditorWindowRig rig;
    std::unique_ptr<EditorWindowManager> manager;
    // This and the controller are borrowed. The fixture deletes neither and must not use them once
    // manager is reset.
    EditorViewModel* vm = nullptr;
    EditorWindowController* controller = nullptr;
};

TEST_F(EditorBarsTest, ThePaletteChoosesToolsAndAsksTheFactoryForTheStyleControls)
{
    QList<Kind> made;
    // Notes each kind asked for, so that made shows which controls were newly built and which were
    // kept. It has to be in place before the first tool is chosen.
    palette().setStyleControlFactory([&made](Kind kind, QWidget* parent) {
        made.append(kind);
        auto* w = new QWidget(parent);
        w->setFixedSize(24, 24);
        return w;
    });
    // Measured before any tool is clicked, to compare with the width once the style zone has been
    // filled and emptied again.
    const int width = palette().sizeHint().width();
    click(palette().button(EditorTool::rectangle));
    EXPECT_EQ(vm->tool(), EditorTool::rectangle);
    EXPECT_TRUE(palette().button(EditorTool::rectangle)->isSelected());
    EXPECT_EQ(palette().shownStyleControls(), (QList<Kind>{Kind::colour, Kind::strokeWidth, Kind::roundedCorners}));
    QWidget* colour = palette().styleControl(Kind::colour);
    ASSERT_NE(colour, nullptr);
    // Within the shape controls the colour control stays; another context makes new ones.
    made.clear();
    click(palette().button(EditorTool::ellipse));
    EXPECT_EQ(palette().styleControl(Kind::colour), colour);
    // Rectangle and ellipse share colour and stroke width, which stay; only the fill style is new,
    // so the factory is asked just once.
    EXPECT_EQ(made, (QList<Kind>{Kind::fillStyle}));
    click(palette().button(EditorTool::pen));
    // The old pointer is only compared, never followed, as its widget may be gone by now.
    EXPECT_NE(palette().styleControl(Kind::colour), colour);
    // The tool chosen outside the palette: crop selects no button and empties the zone.
    vm->chooseTool(EditorTool::crop);
    // A sample of three. Pen is the one that matters most, since it was selected until crop was
    // chosen.
    for (const EditorTool t : {EditorTool::select, EditorTool::pen, EditorTool::measure})
        EXPECT_FALSE(palette().button(t)->isSelected());
    EXPECT_TRUE(palette().shownStyleControls().isEmpty());
    EXPECT_EQ(palette().sizeHint().width(), width) << "the palette keeps its width";
    // The button of the current tool chooses it again.
    click(palette().button(EditorTool::select));
    click(palette().button(EditorTool::select));
    EXPECT_EQ(vm->tool(), EditorTool::select);
}

TEST_F(EditorBarsTest, TheRoundedCornersToggleAsksForTheOppositeOfWhatItShows)
{
    click(palette().button(EditorTool::rectangle));
    QWidget* toggle = palette().styleControl(Kind::roundedCorners);
    ASSERT_NE(toggle, nullptr);
    // The starting value is read and not assumed, and two clicks then cover both directions
    // whatever it was.
    const bool before = vm->displayRounded();
    click(toggle);
    EXPECT_EQ(vm->displayRounded(), !before);
    click(toggle);
    EXPECT_EQ(vm->displayRounded(), before);
}

TEST_F(EditorBarsTest, TheRedactionSlotFollowsTheStoredChoice)
{
    Preferences::shared().defaults().set(PreferenceKeys::redactTool, QStringLiteral("blur"));
    // The arrow is no redaction, so the slot has to go by the stored choice. With pixelate in use
    // it would show pixelate in spite of the preference.
    vm->chooseTool(EditorTool::arrow);
    EditorToolButton* slot = palette().redactSlot();
    EXPECT_EQ(slot->tool(), EditorTool::blur);
    EXPECT_FALSE(slot->isSelected());
    EXPECT_EQ(slot->toolTip(), QStringLiteral("Blur"));
    EXPECT_EQ(slot->property("morvexShortcut").toString(), QStringLiteral("B"));
    click(slot);
    // The click chooses the tool the slot was showing, not a fixed one.
    EXPECT_EQ(vm->tool(), EditorTool::blur);
    EXPECT_TRUE(slot->isSelected());
}

TEST_F(EditorBarsTest, CropAndCancelTakeThePlaceOfSaveAsAndDone)
{
    // isVisibleTo asks whether the button is hidden within its bar, whatever the state of the
    // window around it.
    EXPECT_TRUE(actions().doneButton()->isVisibleTo(&actions()));
    EXPECT_FALSE(actions().cropButton()->isVisibleTo(&actions()));
    // Compared again after the buttons have changed places, so that the title bar does not shift
    // when cropping starts.
    const int width = actions().sizeHint().width();
    click(bar().crop());
    EXPECT_EQ(vm->tool(), EditorTool::crop);
    EXPECT_FALSE(actions().doneButton()->isVisibleTo(&actions())) << "hidden, so it takes no click";
    EXPECT_TRUE(actions().cropButton()->isVisibleTo(&actions()));
    // Sets the state without a rectangle outright, so the check does not hang on what choosing the
    // crop tool leaves behind.
    vm->setCropRect(std::nullopt);
    EXPECT_FALSE(actions().cropButton()->isEnabled()) << "no rectangle drawn";
    EXPECT_EQ(actions().sizeHint().width(), width);

    // Cancel keeps the image and ends cropping.
    vm->setCropRect(Platform::Rect{10, 10, 100, 80});
    EXPECT_TRUE(actions().cropButton()->isEnabled());
    // The size before any crop. Cancel must leave it as it is, and undo must bring it back.
    const QSize size = vm->baseImage().size();
    click(actions().cancelButton());
    EXPECT_EQ(vm->baseImage().size(), size);
    EXPECT_FALSE(vm->cropRect().has_value());
    EXPECT_EQ(vm->tool(), EditorTool::select);
    EXPECT_TRUE(actions().doneButton()->isVisibleTo(&actions()));

    // Crop applies the rectangle and ends cropping; undo brings the image back.
    vm->chooseTool(EditorTool::crop);
    // Cancel cleared the rectangle and left the crop tool, so both are set up again before the
    // crop is applied.
    vm->setCropRect(Platform::Rect{10, 10, 100, 80});
    click(actions().cropButton());
    EXPECT_LT(vm->baseImage().width(), size.width());
    EXPECT_FALSE(vm->cropRect().has_value());
    EXPECT_EQ(vm->tool(), EditorTool::select);
    vm->undo();
    EXPECT_EQ(vm->baseImage().size(), size);
}

TEST_F(EditorBarsTest, SaveAsAndDoneCallTheirHooksAndNothingWithout)
{
    int saves = 0, dones = 0;
    vm->requestSaveAs = [&] { ++saves; };
    vm->requestDone = [&] { ++dones; };
    click(actions().saveAsButton());
    click(actions().doneButton());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dones, 1);
    // Calling an empty std::function throws, so a button has to check its hook first. With none
    // set, a click does nothing and the window stays.
    vm->requestSaveAs = nullptr;
    vm->requestDone = nullptr;
    click(actions().saveAsButton());
    click(actions().doneButton());
    EXPECT_TRUE(controller->window().isVisible());
    // Pressing deepens a plain button and lightens a prominent one.
    EXPECT_DOUBLE_EQ(EditorActionButton::background(false, false).alphaF(), QColor::fromRgbF(0, 0, 0, 0.1).alphaF());
    // The arguments are prominent, then pressed: a plain button goes from 0.1 up to 0.18. QColor
    // keeps its channels as 16-bit integers, so 0.18 does not come back exactly and a tolerance is
    // needed.
    EXPECT_NEAR(EditorActionButton::background(false, true).alphaF(), 0.18, 0.005);
    EXPECT_NEAR(EditorActionButton::background(true, true).alphaF(), 0.82, 0.005);
}

TEST_F(EditorBarsTest, AZoomScrubMeasuresFromWhereItStartedAndAClickFits)
{
    EditorZoomControl* zoom = bar().zoom();
    const QPoint start = zoom->rect().center();
    // Moves in two steps to show that each move is measured from the press. If the base crept
    // along with the moves, 75 and then 150 points would give 2^1.5, about 2.83, and not 2.
    const auto drag = [&](int dx) {
        QTest::mousePress(zoom, Qt::LeftButton, {}, start);
        QTest::mouseMove(zoom, start + QPoint(dx / 2, 0));
        QTest::mouseMove(zoom, start + QPoint(dx, 0));
        QTest::mouseRelease(zoom, Qt::LeftButton, {}, start + QPoint(dx, 0));
    };
    drag(150);
    EXPECT_NEAR(vm->zoomLevel(), 2, 1e-9);
    drag(150);
    EXPECT_NEAR(vm->zoomLevel(), 4, 1e-9) << "the second scrub starts from the first's end";
    // The base lasts only as long as the scrub. One left over after the release would make the
    // next drag start from an old zoom.
    EXPECT_FALSE(zoom->scrubBase().has_value());
    // A press that moves less than 2 points is a click: back to the fitted view.
    QTest::mousePress(zoom, Qt::LeftButton, {}, start);
    QTest::mouseMove(zoom, start + QPoint(1, 0));
    QTest::mouseRelease(zoom, Qt::LeftButton, {}, start + QPoint(1, 0));
    // The zoom was 4 before. Taken as a scrub, one point would have given about 4.02, so reaching
    // 1 shows that the press counted as a click.
    EXPECT_DOUBLE_EQ(vm->zoomLevel(), 1);
}

TEST_F(EditorBarsTest, TheBarTurnsCompactBelow620Points)
{
    // Resizing the bar itself, without the window, lets the test hit both sides of the limit to
    // the point.
    bar().resize(619, 56);
    EXPECT_TRUE(bar().pin()->isIconOnly());
    EXPECT_TRUE(bar().share()->isIconOnly());
    bar().resize(620, 56);
    EXPECT_FALSE(bar().pin()->isIconOnly());
}

TEST_F(EditorBarsTest, WithTheSelectableTextShownCopyTextTakesCopysPlace)
{
    EXPECT_FALSE(bar().copyText()->isVisibleTo(&bar()));
    EXPECT_TRUE(bar().copy()->isVisibleTo(&bar()));
    // The shortcut sits on an action apart from the button, so hiding Copy does not switch it off
    // by itself. That is why it is checked before and after.
    EXPECT_FALSE(bar().copyAction()->shortcut().isEmpty());
    OCR::OCRResult text;
    text.fullText = QStringLiteral("hello");
    vm->setOcrResult(text);
    // The text is set first, so there is something to copy when the button appears.
    vm->setShowLiveText(true);
    EXPECT_TRUE(bar().copyText()->isVisibleTo(&bar()));
    EXPECT_FALSE(bar().copy()->isVisibleTo(&bar()));
    EXPECT_TRUE(bar().copyAction()->shortcut().isEmpty()) << "Ctrl+Shift+C does nothing then";
    EXPECT_TRUE(bar().liveText()->isActive());
    click(bar().copyText());
    // What reaches the clipboard is the full text of the recognition, not an image.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_EQ(bar().copyText()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(bar().copyText()->symbol(), QStringLiteral("checkmark"));
    // Unlike a plain click on Copy, copying the text leaves the editor open.
    EXPECT_TRUE(controller->window().isVisible());
}

TEST_F(EditorBarsTest, TheSelectableTextButtonShowsRecognitionAtWork)
{
    EditorIconButton* button = bar().liveText();
    EXPECT_FALSE(button->isBusy());
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Show selectable text"));
    vm->setExtractingText(true);
    EXPECT_TRUE(button->isBusy());
    // The button is active while recognition runs although the text is not shown yet; busy is the
    // state that tells the two apart.
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Extracting text\u2026"));
    vm->setExtractingText(false);
    vm->setShowLiveText(true);
    // Recognition is over and only the shown text keeps the button active, so either of the two
    // states is enough for that.
    EXPECT_FALSE(button->isBusy());
    EXPECT_TRUE(button->isActive());
}

TEST_F(EditorBarsTest, CopyClosesUnlessAltOrShiftIsHeld)
{
    // The click with Shift comes first because the plain one closes the window.
    QTest::mouseClick(bar().copy(), Qt::LeftButton, Qt::ShiftModifier, bar().copy()->rect().center());
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_EQ(bar().copy()->text(), QStringLiteral("Copied"));
    // Looks at the rig's log of output calls, which shows that the copy went through the output
    // services.
    EXPECT_TRUE(rig.output.calls.contains(QStringLiteral("copy")));
    click(bar().copy());
    EXPECT_FALSE(controller->window().isVisible());
}

TEST_F(EditorBarsTest, PinWithoutAKeyWindowPinsAndClosesNothing)
{
    struct Pinned {
        QSize size;
        double scale;
        std::optional<DisplayId> display;
    };
    // Pins are collected here by the replaced service, so that size and display can be checked
    // without a pinned window on screen.
    std::vector<Pinned> pins;
    // The bar was made with the rig's services; put a pin in them through a fresh bar.
    EditorOutputServices services = rig.output.services();
    services.pin = [&pins](const QImage& image, double scale, std::optional<DisplayId> display) {
        pins.push_back({image.size(), scale, display});
    };
    EditorActionBar fresh(*vm, view().flows(), services);
    // Takes away the active window, which leaves no display to name; the pin is then made with an
    // empty one and must not be dropped.
    QApplication::setActiveWindow(nullptr);
    fresh.pinEdit();
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].size, vm->baseImage().size());
    EXPECT_FALSE(pins[0].display.has_value());
    EXPECT_TRUE(controller->window().isVisible());
}

// Records the path it is given and opens no menu, so a test can count how often sharing got as far
// as showing one.
struct FakePicker : EditorSharePicker {
    QStringList files;
    void present(const QString& filePath, QWidget&) override { files.append(filePath); }
};

// Adds share buttons with services of their own to the open editor, leaving the one in its action
// bar alone.
class EditorShareTest : public EditorBarsTest {
protected:
    // The whileWriting function runs inside the write, away from the main thread. It may therefore
    // block on a semaphore while the test goes on clicking, but must not touch widgets.
    std::unique_ptr<EditorShareButton> button(std::shared_ptr<FakePicker> picker, std::function<void()> whileWriting = {})
    {
        EditorOutputServices services = rig.output.services();
        services.sharePicker = picker;
        services.writeTempImage = [whileWriting](const QImage& image, const QDateTime&) -> std::optional<QString> {
            if (whileWriting)
                whileWriting();
            // An empty optional reports a failed write, here for a null image. Otherwise the path
            // is made up and no file is written.
            return image.isNull() ? std::nullopt : std::optional<QString>(QStringLiteral("/tmp/private/shot.png"));
        };
        // The view is the button's parent, yet the caller owns it: a child deleted first leaves
        // its parent, so the view does not delete it again. The button has to go before TearDown
        // closes the editor.
        auto b = std::make_unique<EditorShareButton>(*vm, services, &view());
        b->show();
        return b;
    }
};

TEST_F(EditorShareTest, ADoubleClickOpensOneMenu)
{
    auto picker = std::make_shared<FakePicker>();
    // The copy is held until the clicks are in, however slow the machine.
    QSemaphore go;
    auto share = button(picker, [&go] { go.acquire(); });
    QTest::mouseClick(share.get(), Qt::LeftButton);
    QTest::mouseDClick(share.get(), Qt::LeftButton);
    EXPECT_TRUE(share->isPreparing());
    go.release(2); // a second preparation, if one was wrongly started, is not left waiting
    // Both conditions are needed: the preparation has ended and its path has reached the picker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !share->isPreparing() && !picker->files.isEmpty(); }, 10000));
    // Lets a wrongly started second write finish too, so that its menu would be counted. It also
    // keeps the semaphore alive for as long as a worker may use it.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents(); // what a second preparation would hand over
    EXPECT_EQ(picker->files, QStringList{QStringLiteral("/tmp/private/shot.png")});
}

TEST_F(EditorShareTest, ClosingTheEditorWhileItPreparesLeavesNoMenu)
{
    auto picker = std::make_shared<FakePicker>();
    QSemaphore go;
    auto share = button(picker, [&go] { go.acquire(); });
    QTest::mouseClick(share.get(), Qt::LeftButton);
    EXPECT_TRUE(share->isPreparing());
    // Destroyed before the semaphore is released, so the write is certain to end after the button
    // has gone.
    share.reset(); // the editor's window took the button with it
    go.release();
    // The worker still refers to the semaphore, which therefore has to stay in scope until the
    // pool is done.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents(); // what the preparation hands over
    EXPECT_TRUE(picker->files.isEmpty());
}

} // namespace

namespace {

TEST(EditorShareMenuTest, TheDesktopsApplicationsThenMailCopyAndReveal)
{
    // Looks up the fake among the registered services, the same place the menu is expected to ask.
    // The assertion stops the test if another workspace is installed.
    auto workspace = Platform::services().find<Platform::Fake::FakeWorkspace>();
    ASSERT_NE(workspace, nullptr);
    workspace->setApplications(QStringLiteral("image/png"),
                               {{QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), {}, true},
                                {QStringLiteral("paint.desktop"), QStringLiteral("Paint"), {}, false}});
    const QString file = QStringLiteral("/tmp/private/shot.png");
    struct Case {
        bool mail;
        QStringList titles;
    };
    // The empty title is the separator after the applications. The mail entry appears only if the
    // workspace can send attachments, and everything behind it moves by one place.
    for (const Case& c : {Case{true, {"Viewer", "Paint", "", "Email\u2026", "Copy File", "Show in Folder"}},
                          Case{false, {"Viewer", "Paint", "", "Copy File", "Show in Folder"}}}) {
        workspace->setMailWithAttachment(c.mail);
        QWidget owner;
        QMenu* menu = EditorShareMenu::build(file, &owner);
        QStringList titles;
        for (QAction* a : menu->actions())
            titles.append(a->text());
        EXPECT_EQ(titles, c.titles);
        // Paint is second in both menus, so it is opened once in each round.
        menu->actions().at(1)->trigger();
        if (c.mail) {
            // Index 3 is the mail entry only in this round: Viewer 0, Paint 1, separator 2.
            // Without mail the same index is Copy File.
            menu->actions().at(3)->trigger();
            EXPECT_EQ(workspace->attachedMails(), QStringList{file});
        }
        // Taken from the end, because Show in Folder is at index 5 with mail and at index 4
        // without.
        menu->actions().last()->trigger();
    }
    // The fake keeps its records over both rounds, so each list holds two entries. The
    // application's id comes before the path, which shows that Paint and not Viewer was started.
    EXPECT_EQ(workspace->openedWith(), (QStringList{QStringLiteral("paint.desktop ") + file, QStringLiteral("paint.desktop ") + file}));
    EXPECT_EQ(workspace->revealedFiles(), (QStringList{file, file}));
}

} // namespace
