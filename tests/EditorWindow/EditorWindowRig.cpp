/*
 * Stands in for the history, the output and the desktop around the editor, so tests can run
 * windows without touching a user's files or clipboard. The fakes record what they are asked and
 * answer from flags that a test may change at any time. environment() ties them together with
 * functions that point back into the rig, so the rig must outlive whatever is built from it. The
 * manager fixture at the end keeps to that order when it tears down.
 */
#include "EditorWindowRig.h"

#include "EditorViewModelTestSupport.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

std::vector<HistoryEntry> FakeHistory::entries() const
{
    // Counted so that a test can prove the history was left alone.
    ++entryReads;
    return list;
}

// Base and annotations are stored independently, so a test can set up an entry that lacks either.
// A null image adds no base, and no JSON means no file at all, which differs from a file holding
// "[]".
void FakeHistory::add(const QUuid& id, const QImage& base, const std::optional<QByteArray>& annotationsJson)
{
    HistoryEntry entry;
    entry.id = id;
    list.push_back(entry);
    if (!base.isNull())
        bases[id] = base;
    // QUuid writes its digits in lower case; the name needs them in upper case, which matters
    // where file names are case-sensitive.
    if (annotationsJson)
        TestSupport::writeFile(QDir(folder.path()).filePath(id.toString(QUuid::WithoutBraces).toUpper() + "_annotations.json"),
                               *annotationsJson);
}

// Only makes up a name, starting with "Shot 1.png". Background and immediate saves share the
// counter, so their names never clash.
QString FakeOutput::nextNewFile() { return QStringLiteral("/saves/Shot %1.png").arg(++newFiles); }

// Completes the oldest waiting save, and needs one to be waiting. The flags are read now and not
// at the request, so a test can still decide the outcome in between.
void FakeOutput::finishSave()
{
    PendingSave save = std::move(pendingSaves.front());
    // Taken off the queue before its completion runs, so a completion that asks for another save
    // finds the queue in order.
    pendingSaves.pop_front();
    EditorOutputServices::SaveOutcome outcome;
    // The opened file comes first, then the last saved one, then a new one. With
    // overwriteFileWorks false and both paths given, a working overwrite ends in savedFile.
    if (save.sourceFile && overwriteFileWorks)
        outcome.file = save.sourceFile;
    else if (save.savedFile && overwriteWorks)
        outcome.file = save.savedFile;
    else if (newFileWorks)
        outcome.file = nextNewFile();
    else
        outcome.failure = newFileFailure;
    save.completion(outcome);
}

EditorOutputServices FakeOutput::services()
{
    // Each function notes its call in one shared list, which lets a test check the order across
    // different services.
    EditorOutputServices s;
    // Nothing completes here: the request waits until the test calls finishSave(), which leaves
    // room to act while a save is under way.
    s.saveInBackground = [this](const QImage& image, const std::optional<QString>& source, const std::optional<QString>& saved,
                                std::optional<double>, std::function<void(EditorOutputServices::SaveOutcome)> completion) {
        calls << "save";
        pendingSaves.push_back({image, source, saved, std::move(completion)});
    };
    s.overwriteFile = [this](const QImage&, const QString& path) {
        calls << "overwriteFile " + path;
        return overwriteFileWorks;
    };
    s.overwrite = [this](const QImage&, const QString& path, std::optional<double>) {
        calls << "overwrite " + path;
        return overwriteWorks;
    };
    s.saveToDefaultLocation = [this](const QImage&, const QDateTime&, std::optional<double>) {
        calls << "new";
        EditorOutputServices::SaveOutcome outcome;
        if (newFileWorks)
            outcome.file = nextNewFile();
        else
            outcome.failure = newFileFailure;
        return outcome;
    };
    // The panel is not shown; its two callbacks are kept so that a test can answer as the user
    // would.
    s.saveWithPanel = [this](const QImage& image, const QString& name, ImageFormat, double, QWidget* window,
                             std::function<void(const QString&)> onSaved, std::function<void(const QString&)> onFailed) {
        calls << "panel";
        panels.push_back({image, name, window, std::move(onSaved), std::move(onFailed)});
    };
    s.resolvedFormat = [](const QImage&) { return ImageFormat::png; };
    s.copyImage = [this](const QImage& image) {
        calls << "copy";
        copied << image;
    };
    s.showSaveFailure = [this](const QString& why, QWidget*) {
        calls << "failure " + why;
        failures << why;
    };
    s.showNotice = [this](const ToastContent& notice, QWidget*) { calls << "notice " + notice.message; };
    // A fixed time, so that anything derived from it is the same on every run.
    s.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0)); };
    return s;
}

// The frame stays 1440 × 900 whatever is visible. The origin is at the bottom left, so a visible
// height of 876 leaves 24 points free at the top.
Platform::DisplayInfo EditorWindowRig::display(Platform::Size visible)
{
    Platform::DisplayInfo d;
    d.id = 1;
    d.frame = Platform::Rect(0, 0, 1440, 900);
    d.visibleFrame = Platform::Rect(0, 0, visible.width, visible.height);
    d.primary = true;
    return d;
}

EditorWindowEnvironment EditorWindowRig::environment()
{
    EditorWindowEnvironment env;
    // Read at the time of the call, so a test can change the display after the controller or
    // manager has its environment.
    env.displayUnderPointer = [this] { return pointerDisplay; };
    // No display is ever found by its id, which leaves the pointer's and the main display to
    // decide.
    env.display = [](DisplayId) { return std::optional<Platform::DisplayInfo>(); };
    env.mainDisplay = [this] { return mainDisplay; };
    env.screenSpace = [] { return Platform::ScreenSpace(QRectF(0, 0, 1440, 900)); };
    env.windowRoles = roles;
    env.applicationIsActive = [this] { return active; };
    env.history = &history;
    env.recordInHistory = [this](const QImage& image, const std::optional<QImage>& base, const AnnotationList& annotations,
                                 const QUuid& id, const std::optional<QString>& file) {
        historyRecords.push_back({image, base, annotations, id, file});
    };
    // Takes its arguments in another order than recordInHistory, but both fill the same record, so
    // tests can compare them field by field.
    env.noteEdit = [this](const QUuid& id, const QImage& image, const std::optional<QImage>& base,
                          const AnnotationList& annotations, const std::optional<QString>& file) {
        coordinatorRecords.push_back({image, base, annotations, id, file});
    };
    env.refreshOpenCaptures = [this] { ++refreshes; };
    env.annotationsRefused = [this](const QString& why, QWidget*) { refusedAnnotations << why; };
    // Claims and releases are counted apart, so a release without a claim, or one too many, is not
    // hidden by the other.
    env.claimTaskbar = [this] { ++claims; };
    env.releaseTaskbar = [this] { ++releases; };
    env.output = output.services();
    return env;
}

void EditorManagerTest::SetUp()
{
    // The defaults come first, so they are in place before the manager is built.
    EditorViewModelTestSupport::registerDefaults();
    manager = std::make_unique<EditorWindowManager>(rig.environment());
}

void EditorManagerTest::TearDown()
{
    // The manager goes while the rig is still alive. Deletions it has left pending are then
    // carried out here, since those objects may still call into the rig, which is destroyed after
    // this method.
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
