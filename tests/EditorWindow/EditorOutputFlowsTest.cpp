/*
 * Checks what the editor's save, copy, done and commit flows write and report, with fake files,
 * panels and clipboard in place of real ones. The fixture pairs a view model with flows built on
 * it, and notes the callbacks as text in log while FakeOutput notes the calls made to it. The
 * table tests compare both records; the later tests cover fallbacks, failed writes, queued saves
 * and the closing of the editor. A quick save stays pending until a test calls finishSave, so the
 * state in between can be checked too.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorOutputFlows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

// The flows of one editor over fake files and clipboard; every report, close and confirmation
// goes into one log, in order, with the files the fakes were asked to write.
class EditorOutputFlowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        open();
    }

    // Builds a new editor with one arrow on a 200 by 100 image. Tests call it again after SetUp to
    // give the editor a source file or to start a table row from a fresh model.
    void open(const std::optional<QString>& sourceFile = std::nullopt)
    {
        // These flows were built on a reference to the old model, so they have to go before the
        // next line replaces it.
        flows.reset();
        vm = std::make_unique<EditorViewModel>(capture({200, 100}), Platform::Size(200, 100), QList<Annotation>(),
                                               EditorViewModel::TextServices{});
        vm->sourceFile = sourceFile;
        // One annotation gives the 1 in reports such as "done 1", and makes the flattened image
        // differ from the bare capture.
        vm->setAnnotations({spanning(Kind::arrow, {10, 10}, {90, 60})});
        flows = std::make_unique<EditorOutputFlows>(*vm, output.services());
        flows->onDone = [this](const QImage& image, const QList<Annotation>& annotations) {
            log << QStringLiteral("done %1").arg(annotations.size());
            reported << image;
        };
        flows->onSaved = [this](const QImage& image, const QList<Annotation>& annotations, const std::optional<QString>& file) {
            log << QStringLiteral("saved %1 %2").arg(annotations.size()).arg(file.value_or(QStringLiteral("-")));
            reported << image;
        };
        flows->onCopied = [this] { log << QStringLiteral("copied"); };
        flows->closeWindow = [this] { log << QStringLiteral("close"); };
        flows->confirmCopied = [this] { log << QStringLiteral("confirm"); };
    }

    // Reports and file calls, merged in the order they happened.
    QStringList everything() const { return output.calls + QStringList{"|"} + log; }

    FakeOutput output;
    // Declared before flows, and so destroyed after them: the flows are built on a reference to
    // this model.
    std::unique_ptr<EditorViewModel> vm;
    std::unique_ptr<EditorOutputFlows> flows;
    QStringList log;
    QList<QImage> reported;
};

// Each row runs one flow in a new editor and states the whole trace expected. Copy and close, for
// instance, reports done and closes, while copy and stay reports saved with no file, logged as
// "-", and confirms instead of closing.
TEST_F(EditorOutputFlowsTest, EachFlowReportsWritesAndClosesAsItShould)
{
    const QString opened = QStringLiteral("/pictures/opened.png");
    struct Case {
        const char* name;
        std::optional<QString> sourceFile;
        std::function<void(EditorOutputFlows&, FakeOutput&)> run;
        QStringList calls; // what was written, then "|", then the reports
        std::optional<QString> savedFile;
    };
    const QList<Case> cases{
        {"save, never saved before", std::nullopt,
         [](EditorOutputFlows& f, FakeOutput& o) {
             // This leaves the write pending; finishSave completes it, and with it come the new
             // file name and the saved report.
             f.performSave();
             o.finishSave();
         },
         {"save", "|", "saved 1 /saves/Shot 1.png"}, QStringLiteral("/saves/Shot 1.png")},
        {"save as", std::nullopt,
         [](EditorOutputFlows& f, FakeOutput& o) {
             // This opens the panel and no more. The test then plays the user by calling the
             // panel's onSaved with a path.
             f.saveAs();
             o.panels.back().onSaved(QStringLiteral("/chosen/mine.png"));
         },
         {"panel", "|", "done 1", "close"}, QStringLiteral("/chosen/mine.png")},
        {"save as, cancelled", std::nullopt, [](EditorOutputFlows& f, FakeOutput&) { f.saveAs(); }, {"panel", "|"}, std::nullopt},
        {"copy and close", std::nullopt, [](EditorOutputFlows& f, FakeOutput&) { f.copyImageAndConfirm(false); },
         {"copy", "|", "done 1", "copied", "close"}, std::nullopt},
        {"copy and stay", std::nullopt, [](EditorOutputFlows& f, FakeOutput&) { f.copyImageAndConfirm(true); },
         {"copy", "|", "saved 1 -", "copied", "confirm"}, std::nullopt},
        {"done", std::nullopt, [](EditorOutputFlows& f, FakeOutput&) { f.commitDone(); },
         {"copy", "|", "done 1", "copied", "close"}, std::nullopt},
        {"done on an opened file", opened, [](EditorOutputFlows& f, FakeOutput&) { f.commitDone(); },
         {"overwriteFile " + opened, "copy", "|", "done 1", "copied", "close"}, opened},
        {"external commit", std::nullopt, [](EditorOutputFlows& f, FakeOutput&) { EXPECT_TRUE(f.externalCommit(false)); },
         {"|", "done 1"}, std::nullopt},
        {"external commit with a copy", std::nullopt,
         [](EditorOutputFlows& f, FakeOutput&) { EXPECT_TRUE(f.externalCommit(true)); }, {"copy", "|", "done 1", "copied"},
         std::nullopt},
        {"external commit on an opened file", opened,
         [](EditorOutputFlows& f, FakeOutput&) { EXPECT_TRUE(f.externalCommit(false)); }, {"overwriteFile " + opened, "|", "done 1"},
         opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output = FakeOutput();
        log.clear();
        reported.clear();
        // Opened after the records are emptied, so that the row is compared with its own entries
        // alone.
        open(c.sourceFile);
        c.run(*flows, output);
        // Writes stand before the bar and reports after it, so this checks the order within each
        // side, not between a write and a report.
        EXPECT_EQ(everything(), c.calls);
        EXPECT_EQ(vm->savedFile, c.savedFile);
        // The image reported and copied is the one flattened at the start: with the arrow.
        for (const QImage& image : reported + output.copied)
            EXPECT_NE(image, vm->baseImage());
    }
}

// With an opened file and no earlier save there are two places to try: the opened file, then a new
// one. When both fail the flow ends before it reaches the clipboard, even where a copy was asked
// for, as in externalCommit(true).
TEST_F(EditorOutputFlowsTest, WhenEveryWriteFailsTheFlowStopsAndSaysWhy)
{
    const QString opened = QStringLiteral("/pictures/opened.png");
    // The message names the opened file without its folder, and ends with the reason for the
    // failed new file.
    const QString why = QStringLiteral("Neither opened.png nor a new file in the save folder could be written. The disk is full.");
    struct Case {
        const char* name;
        std::function<void(EditorOutputFlows&)> run;
    };
    const Case cases[] = {
        {"done", [](EditorOutputFlows& f) { f.commitDone(); }},
        {"copy and close", [](EditorOutputFlows& f) { f.copyImageAndConfirm(false); }},
        {"copy and stay", [](EditorOutputFlows& f) { f.copyImageAndConfirm(true); }},
        {"external commit", [](EditorOutputFlows& f) { EXPECT_FALSE(f.externalCommit(true)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output = FakeOutput();
        output.overwriteFileWorks = false;
        output.newFileWorks = false;
        log.clear();
        open(opened);
        c.run(*flows);
        // Nothing reported, nothing copied, nothing closed; the editor keeps its edit.
        EXPECT_EQ(everything(), (QStringList{"overwriteFile " + opened, "new", "failure " + why, "|"}));
        EXPECT_EQ(vm->savedFile, std::nullopt);
    }
}

// The places are tried in order: the opened file, then the file saved before. The second works
// here, so no new file is made, and savedFile keeps that path instead of moving to the opened
// file.
TEST_F(EditorOutputFlowsTest, AnOpenedFileThatCannotBeWrittenFallsBackToTheFileSavedBefore)
{
    // This fails the write to the opened file; the overwrite of an earlier save is a separate call
    // and still works.
    output.overwriteFileWorks = false;
    open(QStringLiteral("/pictures/opened.png"));
    vm->savedFile = QStringLiteral("/saves/earlier.png");
    flows->commitDone();
    EXPECT_EQ(output.calls, (QStringList{"overwriteFile /pictures/opened.png", "overwrite /saves/earlier.png", "copy"}));
    EXPECT_EQ(log, (QStringList{"done 1", "copied", "close"}));
    EXPECT_EQ(vm->savedFile, QStringLiteral("/saves/earlier.png"));
}

// A quick save passes on the bare reason, without the longer sentence that names an opened file.
TEST_F(EditorOutputFlowsTest, ASaveWithNoResultSaysWhyAndReportsNothing)
{
    output.newFileWorks = false;
    vm->savedFile.reset();
    flows->performSave();
    output.finishSave();
    EXPECT_EQ(output.failures, QStringList{QStringLiteral("The disk is full.")});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(vm->savedFile, std::nullopt);
}

// The panel's reason is shown unchanged. With neither done nor close in the log, the editor is
// still there for another try.
TEST_F(EditorOutputFlowsTest, ASaveAsThatCannotWriteSaysWhyAndTheEditorStays)
{
    flows->saveAs();
    output.panels.back().onFailed(QStringLiteral("Permission denied"));
    EXPECT_EQ(output.failures, QStringList{QStringLiteral("Permission denied")});
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(vm->savedFile, std::nullopt);
}

// One save is handed out at a time. The first carries the arrow and makes Shot 1.png; the other
// two were asked for after the annotations were cleared, so they report 0 and overwrite that file.
// If they did not wait, they would start with no saved file to overwrite.
TEST_F(EditorOutputFlowsTest, QuickSavesRunOneAfterAnotherAndTheLaterOnesOverwriteTheFirstFile)
{
    flows->performSave();
    vm->setAnnotations({});
    flows->performSave();
    flows->performSave();
    EXPECT_EQ(output.pendingSaves.size(), 1u) << "the second waits for the first";
    // The running save counts as well as the two that wait: 1 + 2.
    EXPECT_EQ(flows->pendingSaves(), 3);
    output.finishSave();
    ASSERT_EQ(output.pendingSaves.size(), 1u);
    // The path is taken when the save starts, not when it was asked for; at that time no file
    // existed yet.
    EXPECT_EQ(output.pendingSaves.front().savedFile, QStringLiteral("/saves/Shot 1.png"));
    output.finishSave();
    output.finishSave();
    EXPECT_EQ(output.newFiles, 1);
    // Each reports the annotations it was started with.
    EXPECT_EQ(log, (QStringList{"saved 1 /saves/Shot 1.png", "saved 0 /saves/Shot 1.png", "saved 0 /saves/Shot 1.png"}));
    EXPECT_EQ(flows->pendingSaves(), 0);
}

// Queued writes must outlive the flows, and the path learned from the first must still reach the
// second, or a second new file would appear. Only the reports end with the flows.
TEST_F(EditorOutputFlowsTest, ASaveStillWaitingWhenTheEditorClosesIsWrittenAllTheSame)
{
    flows->performSave();
    flows->performSave();
    flows.reset(); // the window closed
    output.finishSave();
    ASSERT_EQ(output.pendingSaves.size(), 1u);
    EXPECT_EQ(output.pendingSaves.front().savedFile, QStringLiteral("/saves/Shot 1.png"));
    output.finishSave();
    EXPECT_EQ(output.newFiles, 1);
    EXPECT_TRUE(log.isEmpty()) << "nobody is left to report to";
}

// Typing is switched on again before each flow, so each has to end it by itself. The selection and
// the last committed ID are set once and checked after all four runs.
TEST_F(EditorOutputFlowsTest, EveryFlowEndsTypingFirstAndSaveClearsTheSelection)
{
    EditorViewModelTestSupport::FakeCanvas canvas;
    vm->setCanvasView(&canvas);
    vm->setSelectedIDs({vm->annotations().front().id});
    vm->lastCommittedID = vm->annotations().front().id;
    for (const auto& run : std::vector<std::function<void()>>{[&] { flows->performSave(); }, [&] { flows->saveAs(); },
                                                              [&] { flows->copyImageAndConfirm(true); },
                                                              [&] { flows->externalCommit(false); }}) {
        canvas.editing = true;
        run();
        EXPECT_FALSE(canvas.editing);
    }
    EXPECT_TRUE(vm->selectedIDs().isEmpty());
    EXPECT_FALSE(vm->lastCommittedID);
    // The canvas is a local while the model belongs to the fixture, so the model must let go of it
    // before the test returns.
    vm->setCanvasView(nullptr);
}

TEST_F(EditorOutputFlowsTest, AnnotationsBeyondTheImageGrowTheSavedImage)
{
    // The rectangle starts 40 points left of an image 200 wide, at one pixel per point, so the
    // export needs at least 240 pixels of width.
    vm->setAnnotations({spanning(Kind::rectangle, {-40, 20}, {60, 50}, 4)});
    flows->saveAs();
    ASSERT_EQ(output.panels.size(), 1u);
    EXPECT_GT(output.panels[0].image.width(), 200);
    EXPECT_EQ(output.panels[0].image.size(), vm->exportPixelSize());
    EXPECT_EQ(output.panels[0].suggestedName, QStringLiteral("Screenshot 2026-03-02 at 10.00.00"));
}

} // namespace
