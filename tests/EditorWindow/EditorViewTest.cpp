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

#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

class EditorViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        manager = std::make_unique<EditorWindowManager>(rig.environment());
        CaptureResult shot = capture({400, 300});
        shot.image.fill(QColor(0x20, 0x90, 0xE0));
        vm = manager->open(shot, {}, std::nullopt, std::nullopt, {});
        controller = manager->controllers().front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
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
    EXPECT_EQ(inWindow(view().canvasArea()), QRect(0, 53, window.width(), window.height() - 52 - 56 - 2));
    EXPECT_EQ(inWindow(view().canvas()), inWindow(view().canvasArea()));
    const EditorWindowButtons& buttons = this->window().buttons();
    const QRect group = inWindow(buttons);
    EXPECT_LE(group.right(), 78);
    for (const auto b : {EditorWindowButtons::Button::close, EditorWindowButtons::Button::minimize,
                         EditorWindowButtons::Button::maximize}) {
        const QRectF r = buttons.buttonRect(b).translated(group.topLeft());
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
    const Case cases[] = {
        {"30 points down on the empty bar", emptyTopBar(30), true},
        {"on a window button", onClose, false},
        {"60 points down, on the canvas", {500, 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window().showNormal();
        QApplication::processEvents();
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
        vm->setSelectedIDs({vm->annotations().front().id});
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(600, 20));
        EXPECT_TRUE(vm->selectedIDs().isEmpty());
    }
    // An empty selection is left alone: nothing is announced.
    int announced = 0;
    QObject::connect(vm, &EditorViewModel::selectedIDsChanged, [&] { ++announced; });
    QTest::mouseClick(&view().topBar(), Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_EQ(announced, 0);
}

// A press, moves and a release on `widget`, from `from` by `by` (its own coordinates).
void dragOn(QWidget& widget, QPoint from, QPoint by)
{
    // The pointer's place on the screen does not move with the window.
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(origin + at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send(QEvent::MouseMove, from + by * i / 4, Qt::LeftButton);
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

    QWidget* rightEdge = window().childAt(window().width() - 2, window().height() / 2);
    ASSERT_NE(rightEdge, nullptr);
    EXPECT_EQ(rightEdge->cursor().shape(), Qt::SizeHorCursor);
    const QSize before = window().size();
    dragOn(*rightEdge, QPoint(2, 100), QPoint(120, 0));
    EXPECT_EQ(window().size(), before + QSize(120, 0));
    dragOn(*window().childAt(window().width() - 2, window().height() / 2), QPoint(2, 100), QPoint(-900, 0));
    EXPECT_EQ(window().width(), window().minimumWidth()) << "never below the least width";
    window().showMaximized();
    EXPECT_FALSE(window().childAt(window().width() - 2, window().height() / 2)->cursor().shape() == Qt::SizeHorCursor)
        << "a maximised window has no edges to drag";
}

TEST_F(EditorViewTest, TheWindowButtonsCloseAndMinimise)
{
    EditorWindowButtons& buttons = window().buttons();
    const auto click = [&](EditorWindowButtons::Button b) {
        QTest::mouseClick(&buttons, Qt::LeftButton, {}, buttons.buttonRect(b).center().toPoint());
    };
    click(EditorWindowButtons::Button::maximize);
    EXPECT_TRUE(window().isMaximized());
    click(EditorWindowButtons::Button::maximize);
    EXPECT_FALSE(window().isMaximized());
    click(EditorWindowButtons::Button::minimize);
    EXPECT_TRUE(window().isMinimized());
    window().showNormal();
    click(EditorWindowButtons::Button::close);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(rig.releases, 1);
}

TEST_F(EditorViewTest, TheImageLiesOnItsPaperAndTheColoursFollowThePalette)
{
    const QImage shot = window().grab().toImage();
    // For looking at by hand: MORVEX_SHOT_DIR names a folder for the two renderings.
    const QString shots = qEnvironmentVariable("MORVEX_SHOT_DIR");
    if (!shots.isEmpty())
        shot.save(QDir(shots).filePath(QStringLiteral("editor-light.png")));
    const qreal ratio = shot.devicePixelRatio();
    const auto at = [&](QPoint p) { return shot.pixelColor(int(p.x() * ratio), int(p.y() * ratio)); };
    EXPECT_EQ(at(emptyTopBar(10)), Theme::Colors::toolbar().light());
    EXPECT_EQ(at({500, window().height() - 10}), Theme::Colors::toolbar().light());
    const QRect area = inWindow(view().canvasArea());
    EXPECT_EQ(at(area.center()), QColor(0x20, 0x90, 0xE0)) << "the picture in the middle";
    EXPECT_EQ(at(area.topLeft() + QPoint(4, 4)), Theme::Colors::canvas().light());
    // The paper's shadow darkens the canvas just below the picture.
    const QRectF paper = view().canvasArea().paperRect().translated(area.topLeft());
    const QColor below = at(QPoint(int(paper.center().x()), int(paper.bottom()) + 4));
    EXPECT_LT(below.lightness(), Theme::Colors::canvas().light().lightness());

    // A dark palette makes a dark editor.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    const QImage night = window().grab().toImage();
    QApplication::setPalette(before);
    if (!shots.isEmpty())
        night.save(QDir(shots).filePath(QStringLiteral("editor-dark.png")));
    const QPoint empty = emptyTopBar(10);
    EXPECT_EQ(night.pixelColor(int(empty.x() * ratio), int(empty.y() * ratio)), Theme::Colors::toolbar().dark());
}

} // namespace
