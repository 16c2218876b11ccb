// The editor's automatic fits show the picture as drawn: after a crop that leaves a label
// beyond the image, opening, resizing, maximising, turning and undoing all fit and centre the
// image with the label, as Ctrl+0 does.

#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/AnnotationFile.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorCanvasArea.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Window/EditorWindowManager.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::textAt;
using Platform::Point;
using Platform::Rect;

class EditorFitTest : public EditorManagerTest {
protected:
    void open(const CaptureResult& shot)
    {
        vm = manager->open(shot, {}, std::nullopt, std::nullopt, {});
        ASSERT_NE(vm, nullptr);
        controller = manager->controllers().back();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->window()));
        QApplication::processEvents();
    }

    // The picture as drawn lies whole in the canvas area, centred, and Ctrl+0 would change
    // nothing.
    void expectFittedAsAResetWould()
    {
        QApplication::processEvents();
        const EditorCanvasArea& area = controller->view().canvasArea();
        const QRectF paper = area.paperRect();
        ASSERT_FALSE(paper.isEmpty());
        EXPECT_GE(paper.left(), 0);
        EXPECT_GE(paper.top(), 0);
        EXPECT_LE(paper.right(), area.width());
        EXPECT_LE(paper.bottom(), area.height());
        expectCentred();
        const double zoom = vm->zoomLevel();
        const Point pan = vm->panOffset();
        vm->zoomReset();
        QApplication::processEvents();
        EXPECT_NEAR(vm->zoomLevel(), zoom, 1e-9);
        EXPECT_NEAR(vm->panOffset().x, pan.x, 1e-9);
        EXPECT_NEAR(vm->panOffset().y, pan.y, 1e-9);
        EXPECT_NEAR(area.paperRect().left(), paper.left(), 0.01);
        EXPECT_NEAR(area.paperRect().width(), paper.width(), 0.01);
    }

    // A 750 × 350 capture with a label near its bottom-right corner, then the right edge in by
    // 200 pixels and the top down by 60, which leaves the label beyond the image.
    void cropLeavingALabelOutside()
    {
        open(capture({750, 350}));
        const double w = vm->displaySize().width;
        const double h = vm->displaySize().height;
        const double perPixel = w / 750;
        vm->pushUndo();
        vm->setAnnotations({textAt({w - 170 * perPixel, 80 * perPixel}, QStringLiteral("Total 1,234"))});
        vm->cropImage(Rect(0, 0, w - 200 * perPixel, h - 60 * perPixel));
        ASSERT_LT(vm->displaySize().width, w);
    }

    // Margins of the picture as drawn to the left and right of it, and above and below.
    void expectCentred()
    {
        QApplication::processEvents();
        const EditorCanvasArea& area = controller->view().canvasArea();
        const QRectF paper = area.paperRect();
        EXPECT_NEAR(paper.left(), area.width() - paper.right(), 1) << "left and right margins";
        EXPECT_NEAR(paper.top(), area.height() - paper.bottom(), 1) << "top and bottom margins";
    }

    EditorViewModel* vm = nullptr;
    EditorWindowController* controller = nullptr;
};

TEST_F(EditorFitTest, ACropLeavingALabelOutsideIsFittedWithItAfterEveryChangeOfImageOrWindow)
{
    cropLeavingALabelOutside();
    {
        SCOPED_TRACE("cropped");
        expectFittedAsAResetWould();
    }
    {
        SCOPED_TRACE("the window made larger");
        controller->window().resize(controller->window().width() + 300, controller->window().height() + 200);
        expectFittedAsAResetWould();
    }
    {
        SCOPED_TRACE("maximised");
        controller->window().showMaximized();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->window().isMaximized(); }, 5000));
        expectFittedAsAResetWould();
    }
    {
        SCOPED_TRACE("turned");
        vm->rotateClockwise();
        expectFittedAsAResetWould();
    }
    {
        SCOPED_TRACE("the turn undone");
        vm->undo();
        expectFittedAsAResetWould();
    }
}

TEST_F(EditorFitTest, AtTheUsersZoomTheCropsAndTurnsCentreThePictureAsDrawn)
{
    cropLeavingALabelOutside();
    vm->zoomToActualSize();
    {
        SCOPED_TRACE("actual size after the crop");
        expectCentred();
    }
    const double zoom = vm->zoomLevel();
    {
        SCOPED_TRACE("turned");
        vm->rotateClockwise();
        EXPECT_EQ(vm->zoomLevel(), zoom) << "the user's zoom stays";
        expectCentred();
    }
    {
        SCOPED_TRACE("the turn undone");
        vm->undo();
        expectCentred();
    }
}

TEST_F(EditorFitTest, AnEditorReopenedOnACropWithALabelOutsideOpensFittedToBoth)
{
    // The stored edit: a 600 × 300 base and a label beyond its right edge.
    const CaptureResult shot = capture({760, 300});
    const QImage base = capture({600, 300}).image;
    const QByteArray marks = QJsonDocument(*AnnotationFile::toJsonArray({textAt({640, 80}, QStringLiteral("Total 1,234"))})).toJson();
    rig.history.add(shot.id, base, marks);
    open(shot);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !manager->isRestoring(); }, 30000));
    QApplication::processEvents();
    ASSERT_EQ(vm->baseImage().size(), base.size()) << "the stored edit was taken up";
    ASSERT_EQ(vm->annotations().size(), 1);
    expectFittedAsAResetWould();
}

} // namespace
