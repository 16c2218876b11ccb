/*
 * Checks the controller of a single editor window, from the annotations it is opened with to what
 * it reports when it closes. The fixture builds each controller on the rig's fake environment and
 * passes callbacks that append to its own lists. A test then drives the view model or the window
 * and compares three receivers: the history, the coordinator and the opener. Geometry and titles
 * are checked against displays and captures set up by the test.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/AnnotationFile.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindowController.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

// Looked up on every call, so a store put in place by a test's set-up is the one that gets used.
Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

class EditorWindowControllerTest : public testing::Test {
protected:
    void SetUp() override { EditorViewModelTestSupport::registerDefaults(); }

    // Replaces the fixture's controller. The new one is fully built before the old one is
    // destroyed, and from then on any reference from an earlier call dangles, so tests that call
    // this in a loop take a new reference on each pass.
    EditorWindowController& make(const CaptureResult& result, const QList<Annotation>& initial = {},
                                 const std::optional<QString>& sourceFile = std::nullopt)
    {
        EditorCallbacks callbacks;
        // The flattened image is dropped here; the tests look at the base and the annotations,
        // which are what an opener needs to go on editing.
        callbacks.onEdited = [this](const QImage&, const QImage& base, const AnnotationList& annotations) {
            edited.push_back({base, annotations});
        };
        callbacks.onSaved = [this](const QImage&, const QImage& base, const AnnotationList& annotations,
                                   const std::optional<QString>& file) {
            saved.push_back({base, annotations});
            savedFiles.push_back(file);
        };
        callbacks.onClosed = [this] { ++closed; };
        // The removal callback only counts and does not destroy the controller. That is why a test
        // can still read the view model after close(), and even close a second time.
        controller = std::make_unique<EditorWindowController>(
            EditorWindowController::Opening{result, initial, std::nullopt, sourceFile, std::move(callbacks)}, rig.environment(),
            [this](EditorWindowController&) { ++removed; });
        return *controller;
    }

    struct Report {
        QImage base;
        AnnotationList annotations;
    };
    // Declared before the controller so that it is destroyed after it: the environment's functions
    // hold pointers into this rig.
    EditorWindowRig rig;
    std::unique_ptr<EditorWindowController> controller;
    std::vector<Report> edited;
    std::vector<Report> saved;
    std::vector<std::optional<QString>> savedFiles;
    int closed = 0;
    int removed = 0;
};

TEST_F(EditorWindowControllerTest, AnnotationsArriveInPixelsLiveInPointsAndLeaveInPixels)
{
    // A Retina screen shown 1046.4 points wide on a 1440 × 900 display.
    rig.pointerDisplay = EditorWindowRig::display({1440, 900});
    // The factor is 1046.4 / 2880, about 0.3633, so x 288 becomes 104.64 points, y 1620 becomes
    // 588.6 and the line width of 8 becomes about 2.91.
    const Annotation arrow = spanning(Kind::arrow, {288, 180}, {2592, 1620}, 8);
    EditorWindowController& c = make(capture({2880, 1800}, 2), {arrow});
    EditorViewModel& vm = c.viewModel();
    ASSERT_EQ(vm.annotations().size(), 1);
    const double k = 1046.4 / 2880;
    EXPECT_NEAR(vm.displaySize().width, 1046.4, 0.01);
    EXPECT_NEAR(vm.annotations()[0].points[0].x, 288 * k, 0.001);
    EXPECT_NEAR(vm.annotations()[0].points[1].y, 1620 * k, 0.001);
    EXPECT_NEAR(vm.annotations()[0].lineWidth, 8 * k, 0.001);

    // The last argument picks the callback: false reports through onEdited, true through onSaved.
    vm.persistEdit(vm.flattened().value(), vm.annotations(), false);
    ASSERT_EQ(edited.size(), 1u);
    const QList<Annotation> back = AnnotationFile::fromJsonArray(edited[0].annotations);
    ASSERT_EQ(back.size(), 1);
    // The way out divides by the same factor: 2592 pixels became 941.76 points and must come back
    // as 2592. The line width has to make the same round trip.
    EXPECT_NEAR(back[0].points[1].x, 2592, 0.01);
    EXPECT_NEAR(back[0].lineWidth, 8, 0.001);
}

TEST_F(EditorWindowControllerTest, TheBaseGoesToTheHistoryOnlyWhenNewAndToTheCoordinatorOnlyWithAnnotations)
{
    EditorWindowController& c = make(capture({400, 300}));
    EditorViewModel& vm = c.viewModel();
    // Kept from before the rotation and passed to all four calls. The base must therefore come
    // from the view model and not from the image handed in.
    const QImage flat = vm.baseImage();

    vm.persistEdit(flat, {}, true); // nothing drawn: no base anywhere
    vm.setAnnotations({spanning(Kind::arrow, {10, 10}, {100, 100})});
    vm.persistEdit(flat, vm.annotations(), true);
    // Turning 400 × 300 gives a new base of 300 × 400, which the history has not been given yet.
    vm.rotateClockwise();
    vm.persistEdit(flat, vm.annotations(), true);
    vm.persistEdit(flat, vm.annotations(), false);

    ASSERT_EQ(rig.historyRecords.size(), 4u);
    EXPECT_FALSE(rig.historyRecords[0].base);
    EXPECT_FALSE(rig.historyRecords[1].base) << "the opened image is the history's already";
    ASSERT_TRUE(rig.historyRecords[2].base);
    EXPECT_EQ(rig.historyRecords[2].base->size(), QSize(300, 400)) << "the turned image";
    EXPECT_FALSE(rig.historyRecords[3].base) << "handed on once";

    ASSERT_EQ(rig.coordinatorRecords.size(), 4u);
    EXPECT_FALSE(rig.coordinatorRecords[0].base) << "no annotations: the record's base is cleared";
    // Unlike the history, the coordinator gets the base again with each annotated edit, whether or
    // not it changed.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(rig.coordinatorRecords[i].base) << i;
    // The opener gets the current base every time.
    ASSERT_EQ(saved.size(), 3u);
    // The third save is the one made after the rotation, so its base has the swapped sides.
    EXPECT_EQ(saved[2].base.size(), QSize(300, 400));
    EXPECT_EQ(edited.size(), 1u);
    // All edits of one editor go under one id, and the history and the coordinator agree on it.
    for (const auto& r : rig.historyRecords)
        EXPECT_EQ(r.id, rig.coordinatorRecords[0].id);
}

// Escape copies and closes; what it copied is also what the opener keeps, so a card does not
// come back with the image from before the edit.
TEST_F(EditorWindowControllerTest, EscapeThatCopiesAndClosesHandsTheEditToTheOpener)
{
    defaults().set(PreferenceKeys::escCopiesAndCloses, true);
    EditorWindowController& c = make(capture({400, 300}));
    EditorViewModel& vm = c.viewModel();
    vm.setAnnotations({spanning(Kind::arrow, {10, 10}, {100, 100})});
    vm.setTool(EditorTool::select);
    c.window().show();
    QTest::keyClick(&c.view().canvas(), Qt::Key_Escape);

    // The edit arrives through onEdited, not onSaved, and exactly once although the key both
    // copies and closes.
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].annotations.size(), 1);
    ASSERT_EQ(rig.output.copied.size(), 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(EditorWindowControllerTest, ARecordedEditCarriesTheFileItWasLastSavedTo)
{
    // Two ways to a file name: persistEdit takes it from the view model's savedFile, while
    // recordEdit uses the one it is passed, even though savedFile still holds the earlier path.
    EditorWindowController& c = make(capture({400, 300}));
    c.viewModel().savedFile = QStringLiteral("/saves/earlier.png");
    c.viewModel().persistEdit(c.viewModel().baseImage(), {}, false);
    EXPECT_EQ(rig.historyRecords.back().savedFile, QStringLiteral("/saves/earlier.png"));
    c.recordEdit(c.viewModel().baseImage(), {}, QStringLiteral("/saves/now.png"));
    EXPECT_EQ(rig.coordinatorRecords.back().savedFile, QStringLiteral("/saves/now.png"));
}

TEST_F(EditorWindowControllerTest, ClosingRemembersTheToolUnlessCroppingThenReportsAndLetsGo)
{
    // The order of the pairs matters. The first pass stores "rectangle"; the second closes with
    // the crop tool and must find that value untouched.
    for (const auto& [tool, stored] : {std::pair{EditorTool::rectangle, "rectangle"}, std::pair{EditorTool::crop, "rectangle"}}) {
        EditorWindowController& c = make(capture({400, 300}));
        // Set to something callable so that the check after closing proves close() cleared it.
        c.viewModel().requestDone = [] {};
        c.viewModel().setTool(tool);
        // The rig lives through both passes, so the count is compared with its value before this
        // close.
        const int releases = rig.releases;
        c.window().show();
        c.close();
        EXPECT_EQ(defaults().string(PreferenceKeys::lastEditorTool), QString::fromLatin1(stored));
        EXPECT_EQ(rig.releases, releases + 1);
        EXPECT_FALSE(c.viewModel().requestDone);
        c.close(); // a second close reports nothing more
    }
    // Four calls to close() in two passes, but one report and one removal for each controller.
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(removed, 2);
}

TEST_F(EditorWindowControllerTest, TheWindowIsSizedAndCentredForItsDisplay)
{
    // One display set-up with the window geometry expected from it. An empty origin means the
    // position is not checked.
    struct Case {
        const char* name;
        std::optional<Platform::DisplayInfo> pointer;
        std::optional<Platform::DisplayInfo> main;
        QSize content;
        QSize minimum;
        std::optional<QPoint> origin;
    };
    // Lies to the right of the first display. Its work area starts 900 - (100 + 700) = 100 down in
    // root coordinates, so a window 456 high is centred at 100 + (700 - 456) / 2 = 222, and one
    // 900 wide at 1440 + 50 = 1490.
    Platform::DisplayInfo second = EditorWindowRig::display({1000, 700});
    second.visibleFrame = Platform::Rect(1440, 100, 1000, 700);
    const Case cases[] = {
        // 1440 × 876 of work area below a 24-point bar, in root coordinates 24 down.
        {"under the pointer", EditorWindowRig::display(), std::nullopt, {1000, 456}, {1000, 200}, QPoint(220, 234)},
        {"another display", second, std::nullopt, {900, 456}, {900, 200}, QPoint(1490, 222)},
        {"only a main display: the desktop places it", std::nullopt, EditorWindowRig::display({1000, 700}), {900, 456},
         {900, 200}, std::nullopt},
        {"no display at all: 1440 × 900", std::nullopt, std::nullopt, {1000, 456}, {1000, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.pointerDisplay = c.pointer;
        rig.mainDisplay = c.main;
        // In the first case the centre works out as (1440 - 1000) / 2 = 220 across and 24 + (876 -
        // 456) / 2 = 234 down.
        EditorWindow& window = make(capture({100, 100})).window();
        EXPECT_EQ(window.size(), c.content);
        EXPECT_EQ(window.minimumSize(), c.minimum);
        if (c.origin) {
            EXPECT_EQ(window.pos(), *c.origin);
        }
        // The picture's shown width is the same in all the cases; only the window around it
        // follows the display.
        EXPECT_NEAR(controller->viewModel().displaySize().width, 300, 0.01);
        // Moved to a larger display it may grow past the one it opened on.
        window.resize(2400, 1400);
        EXPECT_EQ(window.size(), QSize(2400, 1400));
    }
}

TEST_F(EditorWindowControllerTest, TheTitleIsTheFilesNameOrTheTemplatesForTheCapture)
{
    CaptureResult shot = capture({10, 10});
    // Single-digit month, day and time parts, so the expected title also proves the padding with
    // zeros.
    shot.date = QDateTime(QDate(2026, 1, 5), QTime(9, 8, 7));
    EXPECT_EQ(EditorWindowController::title(shot, QStringLiteral("/home/me/Pictures/cat.png")), QStringLiteral("cat.png"));
    EXPECT_EQ(EditorWindowController::title(shot, std::nullopt), QStringLiteral("Screenshot 2026-01-05 at 09.08.07"));
    // The window shows only the last part of the path, while the view model keeps the whole path.
    EXPECT_EQ(make(shot, {}, QStringLiteral("/tmp/dog.jpeg")).window().windowTitle(), QStringLiteral("dog.jpeg"));
    EXPECT_EQ(controller->viewModel().sourceFile, QStringLiteral("/tmp/dog.jpeg"));
}

} // namespace
