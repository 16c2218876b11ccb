/*
 * Opens a complete editor window on a plain-coloured capture and drives it with synthetic mouse,
 * hover and drop events, then checks geometry, window state, the view model and rendered pixels.
 * The fixture goes through the window manager and reaches every widget from the controller it
 * created. Events are sent straight to widgets, so the real pointer plays no part. Tooltips and
 * notices run in real time here, so those tests poll with a time limit. The tooltip controller,
 * the preferences and the application palette are shared by the whole process, so tests that leave
 * tooltips warm or darken the palette put them back.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "DesignSystem/Theme.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorBar.h"
#include "Editor/Window/EditorCanvasArea.h"
#include "Editor/Window/EditorTitleBarActions.h"
#include "Editor/Window/EditorToolPalette.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowButtons.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Window/EditorWindowManager.h"
#include "Editor/Window/DragExportPill.h"
#include "Editor/Window/EditorColorSwatch.h"
#include "Editor/Window/EditorToolPalette.h"
#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/EditorTooltipHost.h"
#include "Editor/Window/MeasureHintPresenter.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QMouseEvent>
#include <QDir>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

// vm and controller are plain pointers obtained from the manager and are not freed here. The rig
// is declared before the manager, so it outlives it even if TearDown is not reached.
class EditorViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Defaults are registered before anything else, so that the manager and the editor are
        // created with them in place.
        EditorViewModelTestSupport::registerDefaults();
        manager = std::make_unique<EditorWindowManager>(rig.environment());
        CaptureResult shot = capture({400, 300});
        // One flat colour lets the rendering test recognise the picture by a single pixel.
        shot.image.fill(QColor(0x20, 0x90, 0xE0));
        vm = manager->open(shot, {}, std::nullopt, std::nullopt, {});
        controller = manager->controllers().front();
        // The tests read widget positions, so the window has to be on screen and its pending
        // layout events handled before any of them starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The order matters: destroying the manager may queue widgets for deletion, and the next
        // line carries that out while the rig still exists. No event loop runs between tests to do
        // it.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EditorWindow& window() const { return controller->window(); }
    EditorView& view() const { return controller->view(); }
    // Where a widget lies in the window.
    QRect inWindow(const QWidget& w) const { return QRect(w.mapTo(&window(), QPoint(0, 0)), w.size()); }
    // A point of the top bar between the palette and the title-bar actions, where no control is.
    QPoint emptyTopBar(int y) const
    {
        // Worked out on each call, because both neighbours can move when the window changes size.
        return {(inWindow(view().toolPalette()).right() + inWindow(view().titleBarActions()).left()) / 2, y};
    }

    EditorWindowRig rig;
    std::unique_ptr<EditorWindowManager> manager;
    EditorViewModel* vm = nullptr;
    EditorWindowController* controller = nullptr;
};

TEST_F(EditorViewTest, BarsAboveAndBelowTheCanvasAndTheButtonsInTheTopBarsLeadingSpace)
{
    const QRect window = this->window().rect();
    EXPECT_EQ(inWindow(view().topBar()), QRect(0, 0, window.width(), 52));
    EXPECT_EQ(inWindow(view().actionBar()), QRect(0, window.height() - 56, window.width(), 56));
    // One row is left free on each side of the canvas. In a window 600 high the top bar fills rows
    // 0 to 51, the canvas 53 to 542 and the action bar 544 to 599, which leaves rows 52 and 543.
    EXPECT_EQ(inWindow(view().canvasArea()), QRect(0, 53, window.width(), window.height() - 52 - 56 - 2));
    EXPECT_EQ(inWindow(view().canvas()), inWindow(view().canvasArea()));
    const EditorWindowButtons& buttons = this->window().buttons();
    const QRect group = inWindow(buttons);
    EXPECT_LE(group.right(), 78);
    for (const auto b : {EditorWindowButtons::Button::close, EditorWindowButtons::Button::minimize,
                         EditorWindowButtons::Button::maximize}) {
        const QRectF r = buttons.buttonRect(b).translated(group.topLeft());
        // 26 is half the top bar's height of 52, so the buttons are centred in the bar and not
        // merely in their own group.
        EXPECT_DOUBLE_EQ(r.center().y(), 26);
    }
    // The palette's place starts past the buttons.
    EXPECT_EQ(inWindow(view().toolPaletteSlot()).left(), 78);
}

TEST_F(EditorViewTest, ADoubleClickInTheTopBarMaximisesUnlessItIsOnAControl)
{
    struct Case {
        const char* name;
        QPoint at; // in the window
        bool maximises;
    };
    const EditorWindowButtons& buttons = window().buttons();
    const QPoint onClose = inWindow(buttons).topLeft() + buttons.buttonRect(EditorWindowButtons::Button::close).center().toPoint();
    // The points are measured once, in the window's normal size, and stay valid because every pass
    // returns to that size first. 60 lies below the 52-high bar and the free row under it.
    const Case cases[] = {
        {"30 points down on the empty bar", emptyTopBar(30), true},
        {"on a window button", onClose, false},
        {"60 points down, on the canvas", {500, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window().showNormal();
        QApplication::processEvents();
        // childAt finds the widget that a real pointer would hit. Sending the click to the bar
        // directly would bypass a control lying on top of it.
        QWidget* target = window().childAt(c.at);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(&window(), c.at);
        QTest::mouseDClick(target, Qt::LeftButton, {}, local);
        EXPECT_EQ(window().isMaximized(), c.maximises);
    }
    // A single click on the bar never maximises.
    window().showNormal();
    QTest::mouseClick(&view().topBar(), Qt::LeftButton, {}, view().topBar().mapFrom(&window(), emptyTopBar(30)));
    EXPECT_FALSE(window().isMaximized());
}

TEST_F(EditorViewTest, AClickOnAnEmptyPartOfEitherBarClearsTheSelection)
{
    vm->setAnnotations({spanning(Kind::arrow, {10, 10}, {100, 100})});
    for (EditorBar* bar : {&view().topBar(), &view().actionBar()}) {
        // The click on the first bar empties the selection, so it is filled again for the second.
        vm->setSelectedIDs({vm->annotations().front().id});
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(600, 20));
        EXPECT_TRUE(vm->selectedIDs().isEmpty());
    }
    // An empty selection is left alone: nothing is announced.
    int announced = 0;
    // Counting starts only now, when the selection is already empty, so a single signal would mean
    // that clearing nothing was announced as a change.
    QObject::connect(vm, &EditorViewModel::selectedIDsChanged, [&] { ++announced; });
    QTest::mouseClick(&view().topBar(), Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(announced, 0);
}

// A press, moves and a release on `widget`, from `from` by `by` (its own coordinates).
void dragOn(QWidget& widget, QPoint from, QPoint by)
{
    // The pointer's place on the screen does not move with the window.
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    // Only the global position follows the imagined pointer faithfully. The local one is counted
    // from where the widget was at the press and goes stale once the window has moved.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(origin + at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Multiplying before dividing makes the last move land exactly on the target: a drag of 40
    // across passes 10, 20, 30 and 40. The steps also show that movements do not add up twice.
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, from + by * i / 4, Qt::LeftButton);
    // A release reports the buttons still held afterwards, hence none.
    send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

TEST_F(EditorViewTest, TheTopBarMovesTheWindowAndTheEdgesResizeIt)
{
    // Where the window manager does not move and resize it, the window follows the pointer.
    const QPoint start = window().pos();
    dragOn(view().topBar(), QPoint(500, 26), QPoint(40, 30));
    EXPECT_EQ(window().pos(), start + QPoint(40, 30));
    dragOn(view().actionBar(), QPoint(500, 26), QPoint(40, 30));
    EXPECT_EQ(window().pos(), start + QPoint(40, 30)) << "the action bar does not move it";

    // Two points in from the border at half height lies within the resize edge, which is a widget
    // of its own above the content.
    QWidget* rightEdge = window().childAt(window().width() - 2, window().height() / 2);
    ASSERT_NE(rightEdge, nullptr);
    EXPECT_EQ(rightEdge->cursor().shape(), Qt::SizeHorCursor);
    const QSize before = window().size();
    dragOn(*rightEdge, QPoint(2, 100), QPoint(120, 0));
    EXPECT_EQ(window().size(), before + QSize(120, 0));
    // The edge is looked up again because the border has moved 120 to the right. A pull of 900 to
    // the left asks for far less than the minimum, so the width must stop there.
    dragOn(*window().childAt(window().width() - 2, window().height() / 2), QPoint(2, 100), QPoint(-900, 0));
    EXPECT_EQ(window().width(), window().minimumWidth()) << "never below the least width";
    window().showMaximized();
    // The same spot is probed again; whatever widget is found there now must not offer the resize
    // cursor.
    EXPECT_FALSE(window().childAt(window().width() - 2, window().height() / 2)->cursor().shape() == Qt::SizeHorCursor)
        << "a maximised window has no edges to drag";
}

TEST_F(EditorViewTest, TheWindowButtonsCloseAndMinimise)
{
    EditorWindowButtons& buttons = window().buttons();
    const auto click = [&](EditorWindowButtons::Button b) {
        // The three buttons are areas of one widget, so the click goes to the group at the centre
        // of the button's rectangle, in the group's own coordinates.
        QTest::mouseClick(&buttons, Qt::LeftButton, {}, buttons.buttonRect(b).center().toPoint());
    };
    click(EditorWindowButtons::Button::maximize);
    EXPECT_TRUE(window().isMaximized());
    click(EditorWindowButtons::Button::maximize);
    EXPECT_FALSE(window().isMaximized());
    click(EditorWindowButtons::Button::minimize);
    EXPECT_TRUE(window().isMinimized());
    // Brings the window back from its minimised state, so that the close button is tried on a
    // window that is showing.
    window().showNormal();
    click(EditorWindowButtons::Button::close);
    EXPECT_FALSE(window().isVisible());
    // Closing must lead to one release and no more; a count of 2 would mean that the same editor
    // was let go twice.
    EXPECT_EQ(rig.releases, 1);
}

TEST_F(EditorViewTest, TheImageLiesOnItsPaperAndTheColoursFollowThePalette)
{
    // grab renders the widgets into an image, so other windows covering this one do not matter.
    const QImage shot = window().grab().toImage();
    // For looking at by hand: MORVEX_SHOT_DIR names a folder for the two renderings.
    const QString shots = qEnvironmentVariable("MORVEX_SHOT_DIR");
    if (!shots.isEmpty())
        shot.save(QDir(shots).filePath(QStringLiteral("editor-light.png")));
    const qreal ratio = shot.devicePixelRatio();
    // The image is in device pixels while the tests think in points: at a ratio of 2 the point
    // (500, 10) is the pixel (1000, 20).
    const auto at = [&](QPoint p) { return shot.pixelColor(int(p.x() * ratio), int(p.y() * ratio)); };
    EXPECT_EQ(at(emptyTopBar(10)), Theme::Colors::toolbar().light());
    EXPECT_EQ(at({500, window().height() - 10}), Theme::Colors::toolbar().light());
    const QRect area = inWindow(view().canvasArea());
    EXPECT_EQ(at(area.center()), QColor(0x20, 0x90, 0xE0)) << "the picture in the middle";
    EXPECT_EQ(at(area.topLeft() + QPoint(4, 4)), Theme::Colors::canvas().light());
    // The paper's shadow darkens the canvas just below the picture.
    const QRectF paper = view().canvasArea().paperRect().translated(area.topLeft());
    // Four points under the paper's lower edge is near enough for the shadow to show. Only the
    // direction is checked, darker than the bare canvas, since the exact shade depends on the
    // blur.
    const QColor below = at(QPoint(int(paper.center().x()), int(paper.bottom()) + 4));
    EXPECT_LT(below.lightness(), Theme::Colors::canvas().light().lightness());

    // A dark palette makes a dark editor.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    // Only the window colour changes, so this one role must be enough to turn the editor dark.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    const QImage night = window().grab().toImage();
    // The palette belongs to the application, so it is put back right after the rendering and
    // before the check, whatever the outcome.
    QApplication::setPalette(before);
    if (!shots.isEmpty())
        night.save(QDir(shots).filePath(QStringLiteral("editor-dark.png")));
    const QPoint empty = emptyTopBar(10);
    EXPECT_EQ(night.pixelColor(int(empty.x() * ratio), int(empty.y() * ratio)), Theme::Colors::toolbar().dark());
}

} // namespace

namespace {

TEST_F(EditorViewTest, ThePillFloatsOverTheActionBarTheBubblesOverEverythingAndTheHintOverTheCanvas)
{
    const QRect bar = inWindow(view().actionBar());
    const QRect pill = inWindow(view().dragExportPill());
    EXPECT_EQ(pill.size(), QSize(104, 26));
    EXPECT_EQ(pill.center(), bar.center());
    // The host covers the whole view, so the rectangle it holds for a control can be compared
    // below with a position mapped to the view.
    EXPECT_EQ(view().tooltipHost().geometry(), view().rect());

    // A control of the top bar with its tooltip: the editor's own bubble shows under it.
    auto* control = new QWidget(&view().toolPaletteSlot());
    control->setGeometry(0, 0, 30, 30);
    control->setToolTip(QStringLiteral("Arrow"));
    // A child added to a parent that is already visible stays hidden until it is shown.
    control->show();
    QEnterEvent inBar(QPointF(1, 1), QPointF(1, 1), view().topBar().mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&view().topBar(), &inBar);
    QEnterEvent onControl(QPointF(1, 1), QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(control, &onControl);
    // The shared controller runs on real time, so the dwell has to be waited out; 3000 ms is an
    // upper limit and not the expected delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().tooltipHost().held().has_value(); }, 3000));
    ASSERT_TRUE(view().tooltipHost().held());
    EXPECT_EQ(view().tooltipHost().held()->label, "Arrow");
    EXPECT_EQ(view().tooltipHost().held()->rect.topLeft(), QPointF(control->mapTo(&view(), QPoint(0, 0))));
    // The shared controller outlives this window. Left warm, it would show the next test's tooltip
    // without a dwell.
    EditorTooltipController::shared().dismiss();

    // The hint depends on this stored flag, so it is cleared before the tool is chosen; otherwise
    // an earlier run could keep the card from appearing.
    Preferences::shared().defaults().set(PreferenceKeys::measureHintSeen, false);
    vm->chooseTool(EditorTool::measure);
    ASSERT_NE(view().measureHint().card(), nullptr);
    EXPECT_EQ(view().measureHint().card()->parentWidget(), &view().canvasArea());
    EXPECT_TRUE(view().measureHint().card()->isVisible());
}

TEST_F(EditorViewTest, LeavingTheActionBarCoolsTheTooltipsAsLeavingTheTopBarDoes)
{
    EditorTooltipController& tips = EditorTooltipController::shared();
    // An earlier test may have left the shared controller warm, and then the wait below would say
    // nothing about this bar.
    tips.dismiss();
    QWidget* rotate = view().actionBar().findChild<QWidget*>(QStringLiteral("rotate"));
    ASSERT_NE(rotate, nullptr);
    // Without a tooltip text the wait below would only run out of time; this names the cause at
    // once.
    ASSERT_FALSE(rotate->toolTip().isEmpty());
    const auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    };
    const auto leave = [](QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    };
    enter(&view().actionBar());
    enter(rotate);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return tips.isWarm() && tips.shownId().has_value(); }));
    leave(rotate);
    leave(&view().actionBar());
    // Checked with no wait in between: leaving the bar hides the tooltip immediately, while
    // leaving only the control would allow it a short gap.
    EXPECT_EQ(tips.shownId(), std::nullopt) << "leaving the bar ends the tooltip at once";
    // And after a while the bars are cold: the next tooltip waits for its dwell again.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !tips.isWarm(); }));
    tips.dismiss();
}

TEST_F(EditorViewTest, ADropThatCannotBeReadIsSaidInANotice)
{
    // The folder is deleted at the end of the test, so the test must wait for the notice before it
    // returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.png"));
    // The name and the first eight bytes are those of a PNG but no image follows, so a look at the
    // type succeeds and only decoding can fail.
    TestSupport::writeFile(path, QByteArray("\x89PNG\r\n\x1a\n", 8) + "nothing more");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    AnnotationCanvasView& canvas = view().canvas();
    const QPointF at(canvas.width() / 2.0, canvas.height() / 2.0);
    // A drop is preceded by a drag enter, as in a real drag. Both events only point to data, which
    // therefore has to outlive them.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&canvas, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&canvas, &drop);
    // The drop is accepted although the file is broken: acceptance does not wait for the contents,
    // and the failure is reported afterwards through the notice.
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return rig.output.calls.contains(QStringLiteral("notice \u201Cbroken.png\u201D could not be added")); }))
        << rig.output.calls.join(QStringLiteral(", ")).toStdString();
}

} // namespace

namespace {

TEST_F(EditorViewTest, ThePaletteShowsTheStyleControlsAndAnotherContextClosesTheOpenPopover)
{
    vm->chooseTool(EditorTool::arrow);
    // Lets the palette catch up with the new tool before its style controls are looked up.
    QApplication::processEvents();
    auto* colour = qobject_cast<EditorColorSwatch*>(view().toolPalette().styleControl(EditorStyleControlKind::colour));
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(view().toolPalette().styleControl(EditorStyleControlKind::strokeWidth), nullptr);
    colour->setShowPopover(true);
    EXPECT_EQ(vm->stylePopoverCount(), 1);
    // Nothing tells the swatch to close; the change of tool alone must bring the count of open
    // popovers back to 0. The colour pointer is not used after this, since the controls may have
    // been replaced.
    vm->chooseTool(EditorTool::blur);
    QApplication::processEvents();
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    EXPECT_NE(view().toolPalette().styleControl(EditorStyleControlKind::redactType), nullptr);
}

} // namespace
