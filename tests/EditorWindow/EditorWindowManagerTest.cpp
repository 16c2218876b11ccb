/*
 * Runs the manager with real editor windows on a fake environment and checks how it opens, finds,
 * commits, closes and raises them. An editor opened under a key is found again by that key; one
 * without a key stands alone. Closing reports to the opener and forgets the key at once, but the
 * controller is deleted later, so tests call settle() before they expect it to be gone. Stored
 * annotations also arrive after open() has returned, and tests wait for isRestoring() to turn
 * false.
 */
#include "EditorViewModelTestSupport.h"
#include "EditorWindowRig.h"

#include "Editor/AnnotationFile.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorColorPanel.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Window/EditorWindowManager.h"
#include "common/TestSupport.h"

#include "common/TestSupport.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

// Takes its rig and manager from EditorManagerTest. The settle() helper asks for deferred
// deletions by type because Qt's processEvents() alone does not carry them out.
class EditorWindowManagerTest : public EditorManagerTest {
protected:
    // Lets the closed editors go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // open() hands back a view model, so the controller is found by comparing addresses. The
    // result is null when no controller owns it; callers use it unchecked and must pass a view
    // model that is still open.
    EditorWindowController* controllerOf(const EditorViewModel* vm) const
    {
        for (EditorWindowController* c : manager->controllers()) {
            if (&c->viewModel() == vm)
                return c;
        }
        return nullptr;
    }
};

// Turns annotations into the JSON form that open() takes. The result is dereferenced unchecked, so
// pass only annotations that can be converted.
AnnotationList pixels(const QList<Annotation>& annotations) { return *AnnotationFile::toJsonArray(annotations); }

TEST_F(EditorWindowManagerTest, TheOpenEditorsSayHowManyPixelsTheirPicturesHoldTogether)
{
    EXPECT_EQ(manager->openPixels(), 0);
    const QUuid key = QUuid::createUuid();
    EditorViewModel* first = manager->open(capture({400, 300}), {}, key, std::nullopt, {});
    EditorViewModel* second = manager->open(capture({50, 20}), {}, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(first && second);
    // 120,000 and 1,000 pixels make 121,000. Passing the first editor's key leaves out its share
    // and gives 1,000.
    EXPECT_EQ(manager->openPixels(), 400 * 300 + 50 * 20);
    EXPECT_EQ(manager->openPixels(key), 50 * 20) << "but for the editor under that key";
    // Closing alone is not relied on here: the sum is read after the deferred deletion has run.
    controllerOf(first)->close();
    settle();
    EXPECT_EQ(manager->openPixels(), 50 * 20);
}

TEST_F(EditorWindowManagerTest, OneEditorPerKeyAndAReopenReplacesOnlyTheCallbacksItPasses)
{
    QStringList log;
    EditorCallbacks first;
    // The first opener sets all three callbacks and the second only two, so which one answers
    // shows whether it was replaced or kept.
    first.onEdited = [&](const QImage&, const QImage&, const AnnotationList&) { log << "first edited"; };
    first.onCopied = [&] { log << "first copied"; };
    first.onClosed = [&] { log << "first closed"; };
    const QUuid key = QUuid::createUuid();
    const CaptureResult shot = capture({400, 300});
    EditorViewModel* vm = manager->open(shot, {}, key, std::nullopt, std::move(first));
    ASSERT_NE(vm, nullptr);

    EditorCallbacks second;
    second.onCopied = [&] { log << "second copied"; };
    second.onClosed = [&] { log << "second closed"; };
    // The same key gives back the same view model, and the 50 × 50 capture passed here is not
    // taken up.
    EXPECT_EQ(manager->open(capture({50, 50}), {}, key, std::nullopt, std::move(second)), vm);
    EXPECT_EQ(manager->controllers().size(), 1);
    EXPECT_EQ(rig.claims, 1) << "a reused window takes no second claim";
    // Equal cache keys mean the very same image data, a stricter test than equal pixels.
    EXPECT_EQ(vm->baseImage().cacheKey(), shot.image.cacheKey()) << "the editor keeps what it had";

    EXPECT_TRUE(manager->commitAndClose(key, true));
    // onEdited was not passed the second time, so the first opener's still runs; the other two
    // come from the second. The list also fixes the order: edit, copy, close.
    EXPECT_EQ(log, (QStringList{"first edited", "second copied", "second closed"}));
    settle();
    EXPECT_TRUE(manager->controllers().isEmpty());
}

TEST_F(EditorWindowManagerTest, WithoutAKeyEveryOpenIsANewEditorWithItsOwnClaim)
{
    const CaptureResult shot = capture({400, 300});
    // The same capture twice, with the same id: without a key that does not make the two opens
    // share an editor.
    EditorViewModel* a = manager->open(shot, {}, std::nullopt, std::nullopt, {});
    EditorViewModel* b = manager->open(shot, {}, std::nullopt, std::nullopt, {});
    EXPECT_NE(a, b);
    EXPECT_EQ(manager->controllers().size(), 2);
    EXPECT_EQ(rig.claims, 2);
    EXPECT_TRUE(manager->openEditorKeys().isEmpty());
    for (EditorWindowController* c : manager->controllers()) {
        EXPECT_TRUE(c->window().isVisible());
        c->close();
    }
    // Claims are given back on closing itself, before the controllers are deleted.
    EXPECT_EQ(rig.releases, 2);
}

TEST_F(EditorWindowManagerTest, AnEditorOpenedWithoutAnnotationsTakesUpTheHistorysStoredOnesOnceTheyAreRead)
{
    // Differs from the opened picture in size and has its own cache key, so the test can tell
    // which of the two the editor shows.
    const QImage base = capture({200, 100}).image.mirrored(true, false);
    const QByteArray marks =
        QJsonDocument(pixels({spanning(Kind::arrow, {10, 10}, {120, 60}), spanning(Kind::line, {0, 0}, {5, 5})})).toJson();
    // byKey chooses whether the history entry is filed under the editor's key or the capture's id.
    // An empty refusal means that nothing may be reported to the user.
    struct Case {
        const char* name;
        bool byKey;
        QImage base;
        std::optional<QByteArray> file;
        bool restored;
        QString refusal;
    };
    // Only a base together with readable annotations is restored. A missing base, an empty list
    // and a missing file are passed over silently, while damaged JSON is reported. The last row is
    // valid JSON, since 1e308 still fits a double, so it is refused for its reach and not for its
    // syntax.
    const Case cases[] = {
        {"annotations and a base, by the capture's id", false, base, marks, true, {}},
        {"annotations and a base, by the key", true, base, marks, true, {}},
        {"annotations without a base", false, QImage(), marks, false, {}},
        {"a file holding no annotations", false, base, QByteArray("[]"), false, {}},
        {"a file that does not read", false, base, QByteArray("{ not json"), false, QStringLiteral("It is damaged or incomplete.")},
        {"no file", false, base, std::nullopt, false, {}},
        {"marks reaching far beyond the picture", false, base,
         QByteArray(R"([{"kind":"arrow","points":[[0,0],[1e308,1e308]],"colorHex":"#FF3B30","lineWidth":2}])"), false,
         QStringLiteral("An annotation in it reaches far beyond the picture.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig outlives each pass, so a refusal from an earlier row would otherwise be counted
        // again.
        rig.refusedAnnotations.clear();
        const CaptureResult shot = capture({400, 200});
        const QUuid key = QUuid::createUuid();
        rig.history.add(c.byKey ? key : shot.id, c.base, c.file);
        // The key goes to open() only in the row that files the entry under it; in the others the
        // capture's id is all there is to find the entry by.
        EditorViewModel* vm = manager->open(shot, {}, c.byKey ? std::optional(key) : std::nullopt, std::nullopt, {});
        ASSERT_NE(vm, nullptr);
        EXPECT_EQ(vm->baseImage().cacheKey(), shot.image.cacheKey()) << "the editor comes up on the picture as given";
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !manager->isRestoring(); }, 30000));
        // Picture and annotations change together or not at all: a refused file must leave the
        // opened picture in place.
        EXPECT_EQ(vm->baseImage().cacheKey(), c.restored ? base.cacheKey() : shot.image.cacheKey());
        EXPECT_EQ(vm->annotations().size(), c.restored ? 2 : 0);
        EXPECT_EQ(vm->canUndo(), c.restored) << "each restored mark is a step to undo";
        EXPECT_EQ(rig.refusedAnnotations, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        controllerOf(vm)->close();
    }
}

TEST_F(EditorWindowManagerTest, AnEditorUsedBeforeItsStoredAnnotationsAreReadKeepsWhatWasDone)
{
    const CaptureResult shot = capture({400, 200});
    // Stores an arrow on another picture, so a late restore would show up both in the base and in
    // the kind of annotation.
    rig.history.add(shot.id, capture({200, 100}).image,
                    QJsonDocument(pixels({spanning(Kind::arrow, {10, 10}, {120, 60})})).toJson());
    EditorViewModel* vm = manager->open(shot, {}, std::nullopt, std::nullopt, {});
    // Done straight after open(), without letting the event loop run in between, so the edit is
    // there before the wait below.
    vm->pushUndo();
    vm->setAnnotations({spanning(Kind::line, {1, 1}, {9, 9})});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !manager->isRestoring(); }, 30000));
    EXPECT_EQ(vm->baseImage().cacheKey(), shot.image.cacheKey());
    ASSERT_EQ(vm->annotations().size(), 1);
    EXPECT_EQ(vm->annotations()[0].kind, Kind::line);
}

TEST_F(EditorWindowManagerTest, GivenAnnotationsNeverTouchTheHistory)
{
    const CaptureResult shot = capture({400, 200});
    rig.history.add(shot.id, shot.image, QByteArray("[]"));
    // Set back to zero just before opening, so that the count covers this open() alone.
    rig.history.entryReads = 0;
    EditorViewModel* vm = manager->open(shot, pixels({spanning(Kind::arrow, {1, 1}, {30, 30})}), std::nullopt, std::nullopt, {});
    EXPECT_EQ(vm->annotations().size(), 1);
    // An entry does exist for this capture, yet with annotations passed in the list of entries is
    // not even read.
    EXPECT_EQ(rig.history.entryReads, 0);
}

TEST_F(EditorWindowManagerTest, CommitAndCloseCommitsOnceClosesAndForgetsTheKey)
{
    EXPECT_FALSE(manager->commitAndClose(QUuid::createUuid(), true)) << "no editor has the key";
    // A key nobody holds must not lead to a copy or a save either.
    EXPECT_TRUE(rig.output.calls.isEmpty());

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy);
        rig.output.calls.clear();
        const QUuid key = QUuid::createUuid();
        QStringList log;
        EditorCallbacks callbacks;
        callbacks.onEdited = [&](const QImage&, const QImage&, const AnnotationList&) { log << "edited"; };
        callbacks.onCopied = [&] { log << "copied"; };
        callbacks.onClosed = [&] { log << "closed"; };
        manager->open(capture({300, 200}), {}, key, std::nullopt, std::move(callbacks));
        // Read after opening, so a refresh caused by open() itself is not mistaken for one caused
        // by the commit.
        const int refreshes = rig.refreshes;
        EXPECT_TRUE(manager->openEditorKeys().contains(key));

        EXPECT_TRUE(manager->commitAndClose(key, copy));
        // The copy flag adds just the one step between edit and close; the edit is reported in
        // both cases.
        EXPECT_EQ(log, copy ? QStringList({"edited", "copied", "closed"}) : QStringList({"edited", "closed"}));
        EXPECT_EQ(rig.output.calls, copy ? QStringList{"copy"} : QStringList{});
        EXPECT_FALSE(manager->openEditorKeys().contains(key));
        // Only a rise is asked for, not a number, since the commit and the close may each cause a
        // refresh.
        EXPECT_GT(rig.refreshes, refreshes);
        EXPECT_FALSE(manager->commitAndClose(key, copy)) << "the editor is gone";
    }
}

TEST_F(EditorWindowManagerTest, ACommitWhoseFileCannotBeWrittenIsNoCommitAndTheEditorStays)
{
    // With both switched off, neither the opened file can be overwritten nor a new one written in
    // its place.
    rig.output.overwriteFileWorks = false;
    rig.output.newFileWorks = false;
    const QUuid key = QUuid::createUuid();
    QStringList log;
    EditorCallbacks callbacks;
    callbacks.onEdited = [&](const QImage&, const QImage&, const AnnotationList&) { log << "edited"; };
    callbacks.onClosed = [&] { log << "closed"; };
    manager->open(capture({300, 200}), {}, key, QStringLiteral("/pictures/opened.png"), std::move(callbacks));

    // Copying is requested, yet a failed write stops everything after it: no report to the opener,
    // nothing copied, no close. The user sees one failure and keeps the editor with its key.
    EXPECT_FALSE(manager->commitAndClose(key, true));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(manager->openEditorKeys().contains(key));
    EXPECT_TRUE(manager->controllers().front()->window().isVisible());
    EXPECT_EQ(rig.output.failures.size(), 1);
    EXPECT_TRUE(rig.output.copied.isEmpty());
}

TEST_F(EditorWindowManagerTest, ClosingAWindowByAnyMeansForgetsItsKeyAndGivesBackItsClaim)
{
    struct Case {
        const char* name;
        // Each way of closing gets the manager, the controller and the key, and uses what it
        // needs.
        std::function<void(EditorWindowManager&, EditorWindowController&, const QUuid&)> close;
    };
    const Case cases[] = {
        {"close by key", [](EditorWindowManager& m, EditorWindowController&, const QUuid& key) { m.close(key); }},
        {"the window closes", [](EditorWindowManager&, EditorWindowController& c, const QUuid&) { c.window().close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid key = QUuid::createUuid();
        int closed = 0;
        EditorCallbacks callbacks;
        callbacks.onClosed = [&] { ++closed; };
        // Closing in these ways is not a commit, so a call here fails the test outright.
        callbacks.onEdited = [&](const QImage&, const QImage&, const AnnotationList&) { ADD_FAILURE() << "nothing is committed"; };
        manager->open(capture({300, 200}), {}, key, std::nullopt, std::move(callbacks));
        const int refreshes = rig.refreshes;
        const int releases = rig.releases;
        // The list was empty before this pass, so the last controller is the one just opened.
        c.close(*manager, *manager->controllers().back(), key);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(manager->openEditorKeys().contains(key));
        // Exactly one refresh and one release: a window that closes must not be counted a second
        // time when its controller is deleted.
        EXPECT_EQ(rig.refreshes, refreshes + 1);
        EXPECT_EQ(rig.releases, releases + 1);
        settle();
        EXPECT_TRUE(manager->controllers().isEmpty());
    }
    manager->close(QUuid::createUuid()); // nobody's key: nothing happens
}

TEST_F(EditorWindowManagerTest, TheActiveEditorFloatsAboveOnlyWhileMorvexIsActive)
{
    EditorViewModel* a = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    EditorViewModel* b = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    // The roles are kept by native window, so the handles are needed; they must exist once open()
    // has returned.
    QWindow* wa = controllerOf(a)->window().windowHandle();
    QWindow* wb = controllerOf(b)->window().windowHandle();
    ASSERT_TRUE(wa && wb);
    EXPECT_TRUE(rig.roles->isKeptAbove(wb)) << "a new window starts above while Morvex is active";

    QWidget home; // an ordinary window of Morvex
    // winId() makes Qt create the native window; without it windowHandle() would be null below.
    home.winId();
    QWidget panel(nullptr, Qt::Tool); // a tool window, like the colour dialog
    panel.winId();

    // Focus changes are passed in by hand, so the test does not depend on the window system
    // granting activation. At most one of the two editors may be above at a time.
    manager->applyKeyState(wa);
    EXPECT_TRUE(rig.roles->isKeptAbove(wa));
    EXPECT_FALSE(rig.roles->isKeptAbove(wb));
    manager->applyKeyState(wb);
    EXPECT_FALSE(rig.roles->isKeptAbove(wa));
    EXPECT_TRUE(rig.roles->isKeptAbove(wb));
    manager->applyKeyState(panel.windowHandle());
    EXPECT_TRUE(rig.roles->isKeptAbove(wb)) << "a tool window leaves the levels alone";
    manager->applyKeyState(home.windowHandle());
    EXPECT_FALSE(rig.roles->isKeptAbove(wa));
    EXPECT_FALSE(rig.roles->isKeptAbove(wb));
    // Puts one editor above again first, so that the check after parkAll() has something to see
    // dropped.
    manager->applyKeyState(wa);
    manager->parkAll(); // Morvex is no longer active
    EXPECT_FALSE(rig.roles->isKeptAbove(wa));

    // The environment reads this flag when it is asked, so it takes effect for a manager that
    // already exists.
    rig.active = false;
    EditorViewModel* c = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    EXPECT_FALSE(rig.roles->isKeptAbove(controllerOf(c)->window().windowHandle()));
}

TEST_F(EditorWindowManagerTest, TheOpenWindowsAreListedByTitleAndBroughtForward)
{
    EditorViewModel* file = manager->open(capture({300, 200}), {}, std::nullopt, QStringLiteral("/pictures/cat.png"), {});
    EditorViewModel* untitled = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    // An empty title would give a blank entry in the list, so the manager puts "Untitled" in its
    // place.
    controllerOf(untitled)->window().setWindowTitle(QString());
    EditorWindow& minimised = controllerOf(file)->window();
    minimised.showMinimized();

    // The entries follow the order of opening. This copy is used again at the end, when one of its
    // windows no longer exists.
    const QList<EditorWindowManager::OpenWindow> list = manager->openWindows();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].title, QStringLiteral("cat.png"));
    EXPECT_EQ(list[1].title, QStringLiteral("Untitled"));
    list[0].bringForward();
    EXPECT_FALSE(minimised.isMinimized());

    controllerOf(file)->close();
    settle();
    EXPECT_EQ(manager->openWindows().size(), 1);
    list[0].bringForward(); // its window has gone: nothing happens
}

TEST_F(EditorWindowManagerTest, AMinimisedEditorComesBackAsItWasBefore)
{
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        EditorViewModel* vm = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
        EditorWindow& window = controllerOf(vm)->window();
        // Qt keeps the maximised state alongside the minimised one. Bringing the window back must
        // clear only the latter; showNormal() would lose both.
        if (maximised)
            window.showMaximized();
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        const QList<EditorWindowManager::OpenWindow> list = manager->openWindows();
        // The editor of the pass before has been closed and deleted, so the last entry is this
        // window.
        list.last().bringForward();
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.isMaximized(), maximised);
        controllerOf(vm)->close();
        settle();
    }
}

TEST_F(EditorWindowManagerTest, TheColourPanelClosesWhenAnotherEditorBecomesActive)
{
    EditorViewModel* a = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    EditorViewModel* b = manager->open(capture({300, 200}), {}, std::nullopt, std::nullopt, {});
    EditorWindow& first = controllerOf(a)->window();
    EditorColorPanel::open(*a, &first);
    QPointer<QColorDialog> panel = EditorColorPanel::shown();
    ASSERT_TRUE(panel);
    // Creates the native window, so that there is a handle to pass as the newly active one.
    panel->winId();
    manager->applyKeyState(panel->windowHandle());
    manager->applyKeyState(first.windowHandle());
    EXPECT_TRUE(EditorColorPanel::shown()) << "its own editor, or the panel itself";
    // The colour 0x11, 0x22, 0x33 has to arrive in the first editor as "#112233", which proves the
    // panel still works after the two focus changes.
    panel->setCurrentColor(QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(a->colorHex(), QStringLiteral("#112233")) << "it works for that editor";

    // Through the window system: the other editor is activated.
    controllerOf(b)->window().activateWindow();
    // Both conditions matter: the panel must no longer count as shown, and the guarded pointer
    // turns null only when the dialog has really been deleted.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !EditorColorPanel::shown() && !panel; }));
    EXPECT_NE(b->colorHex(), QStringLiteral("#112233"));
}

} // namespace
