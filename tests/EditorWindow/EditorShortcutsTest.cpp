/*
 * Checks the editor's keyboard chords twice: as the plain list that EditorShortcuts::bound returns
 * for a state, and as keys pressed in a real window. For the second part the fixture opens an
 * editor through the window manager, with the rig's fake output behind it and callbacks that write
 * to a log. A key press goes to the canvas, and the tests then look at the log, the fake clipboard
 * and panels, the model and whether the window is still visible.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorOutputFlows.h"
#include "Editor/Window/EditorShortcuts.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Window/EditorWindowManager.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Command = EditorShortcuts::Command;
using Kind = Annotation::Kind;

// Two rules act independently: cropping takes away save as, and a selection or selectable text
// takes away copy. Cropping with text shown therefore loses both and keeps undo, redo and save.
// The lists are compared in order, so the order of the table counts too.
TEST(EditorShortcutsTable, WhatIsBoundInEachState)
{
    const QList<Command> all{Command::undo, Command::redo, Command::save, Command::saveAs, Command::copy};
    struct Case {
        const char* name;
        EditorTool tool;
        bool liveText;
        bool selection;
        QList<Command> bound;
    };
    const Case cases[] = {
        {"drawing", EditorTool::arrow, false, false, all},
        {"selecting nothing", EditorTool::select, false, false, all},
        {"cropping", EditorTool::crop, false, false, {Command::undo, Command::redo, Command::save, Command::copy}},
        {"an annotation selected", EditorTool::select, false, true, {Command::undo, Command::redo, Command::save, Command::saveAs}},
        {"selectable text shown", EditorTool::select, true, false, {Command::undo, Command::redo, Command::save, Command::saveAs}},
        {"cropping with text shown", EditorTool::crop, true, false, {Command::undo, Command::redo, Command::save}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Command> bound;
        for (const EditorShortcuts::Chord& chord : EditorShortcuts::bound(c.tool, c.liveText, c.selection))
            bound << chord.command;
        EXPECT_EQ(bound, c.bound);
    }
    // Drawing with nothing selected binds all five commands, so the indices 0 to 4 below exist and
    // follow the order of the list above.
    const QList<EditorShortcuts::Chord> chords = EditorShortcuts::bound(EditorTool::arrow, false, false);
    EXPECT_EQ(chords[0].keys, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(chords[1].keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(chords[2].keys, QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(chords[3].keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(chords[4].keys, QKeySequence(Qt::CTRL | Qt::Key_C));
}

// The chords pressed in a real editor window, as a user presses them.
class EditorShortcutsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        manager = std::make_unique<EditorWindowManager>(rig.environment());
        EditorCallbacks callbacks;
        callbacks.onEdited = [this](const QImage&, const QImage&, const AnnotationList&) { log << "edited"; };
        callbacks.onSaved = [this](const QImage&, const QImage&, const AnnotationList&, const std::optional<QString>& file) {
            log << "saved " + file.value_or("-");
        };
        callbacks.onCopied = [this] { log << "copied"; };
        callbacks.onClosed = [this] { log << "closed"; };
        vm = manager->open(capture({400, 300}), {}, QUuid::createUuid(), std::nullopt, std::move(callbacks));
        controller = manager->controllers().front();
        controller->window().activateWindow();
        // Qt gives window shortcuts to the active window, so a chord pressed earlier could be
        // lost. A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&controller->window()));
        vm->setAnnotations({spanning(Kind::arrow, {10, 10}, {200, 150})});
    }
    void TearDown() override
    {
        // The manager goes first, while the log its callbacks write to still exists; as a member,
        // the log would be destroyed before it. No event loop runs between tests, so the deferred
        // deletes have to be carried out by hand.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(&controller->view().canvas(), Qt::Key(key), modifiers);
    }

    EditorWindowRig rig;
    std::unique_ptr<EditorWindowManager> manager;
    EditorViewModel* vm = nullptr;
    EditorWindowController* controller = nullptr;
    QStringList log;
};

// The model and the controller are still read after the window has closed, so closing must not
// destroy them on the spot.
TEST_F(EditorShortcutsTest, CopyWithoutASelectionCopiesTheImageReportsAndCloses)
{
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList{"edited", "copied", "closed"}));
    ASSERT_EQ(rig.output.copied.size(), 1);
    EXPECT_NE(rig.output.copied[0], vm->baseImage()) << "the image with its arrow";
    EXPECT_FALSE(controller->window().isVisible());
}

// The same chord as above, but a selection takes it away from the image. That pasteAnnotation
// succeeds shows where the copy went instead.
TEST_F(EditorShortcutsTest, CopyWithASelectionCopiesTheAnnotationAndTheEditorStays)
{
    vm->setSelectedIDs({vm->annotations().front().id});
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(rig.output.copied.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_TRUE(vm->pasteAnnotation()) << "the annotation is on the annotation clipboard";
}

TEST_F(EditorShortcutsTest, CopyWhileTheSelectableTextShowsLeavesTheImageAlone)
{
    vm->setShowLiveText(true);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(rig.output.copied.isEmpty());
    EXPECT_TRUE(controller->window().isVisible());
}

// The second press, with a drawing tool, opens the panel. It shows that the key does reach the
// window, so the empty list after the first press is due to cropping.
TEST_F(EditorShortcutsTest, SaveAsIsNotBoundWhileCropping)
{
    vm->chooseTool(EditorTool::crop);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(rig.output.panels.empty());
    vm->chooseTool(EditorTool::arrow);
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(rig.output.panels.size(), 1u);
    EXPECT_EQ(rig.output.panels[0].window, &controller->window());
}

// Two presses must give exactly 2 pending saves; a chord handled in two places would give more.
// The second save waits for the first and overwrites its file, which is why both lines name Shot
// 1.png.
TEST_F(EditorShortcutsTest, EverySaveChordStartsOneSaveAndTheEditorStays)
{
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(controller->view().flows().pendingSaves(), 2);
    rig.output.finishSave();
    rig.output.finishSave();
    EXPECT_EQ(log, (QStringList{"saved /saves/Shot 1.png", "saved /saves/Shot 1.png"}));
    EXPECT_TRUE(controller->window().isVisible());
}

// The history holds one annotation, then two, then none. A single undo gives 2, whereas an undo
// handled twice would give 1; redo then returns to the empty list.
TEST_F(EditorShortcutsTest, UndoAndRedoGoThroughTheModelOnce)
{
    vm->pushUndo();
    vm->setAnnotations({vm->annotations().front(), spanning(Kind::line, {0, 0}, {50, 50})});
    vm->pushUndo();
    vm->setAnnotations({});
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(vm->annotations().size(), 2) << "one step back, not two";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(vm->annotations().isEmpty());
}

TEST_F(EditorShortcutsTest, EscapeNobodyTakesLeavesTheWindowOpen)
{
    QTest::keyClick(&controller->window(), Qt::Key_Escape);
    EXPECT_TRUE(controller->window().isVisible());
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
