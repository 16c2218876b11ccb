#pragma once

#include "Editor/Window/EditorWindowEnvironment.h"
#include "Editor/Window/EditorWindowManager.h"
#include "History/CaptureHistoryInterface.h"
#include "Platform/Fake/FakeWindowRoles.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A history with the entries, base images and annotation files a test puts in it.
struct FakeHistory : CaptureHistoryInterface {
    QTemporaryDir folder;
    std::vector<HistoryEntry> list;
    std::map<QUuid, QImage> bases;
    mutable int entryReads = 0;

    std::vector<HistoryEntry> entries() const override;
    QFuture<QImage> fullImage(const HistoryEntry&) const override { return QtFuture::makeReadyFuture(QImage()); }
    QFuture<QImage> baseImage(const HistoryEntry& e) const override
    {
        return QtFuture::makeReadyFuture(bases.count(e.id) ? bases.at(e.id) : QImage());
    }
    QString directory() const override { return folder.path(); }
    void record(const CaptureResult&, const std::optional<QString>&,
                const std::optional<QFuture<std::optional<QByteArray>>>&) override {}

    // An entry whose annotations file holds `annotationsJson` (none: no file).
    void add(const QUuid& id, const QImage& base, const std::optional<QByteArray>& annotationsJson);
};

// Files, clipboard and notices the flows write to: each write succeeds unless the test says
// otherwise, and background saves wait until the test finishes them.
struct FakeOutput {
    // In order: "save", "overwriteFile <path>", "overwrite <path>", "new", "panel", "copy",
    // "failure <why>", "notice <message>".
    QStringList calls;
    QList<QImage> copied;
    QStringList failures;

    struct PendingSave {
        QImage image;
        std::optional<QString> sourceFile;
        std::optional<QString> savedFile;
        std::function<void(EditorOutputServices::SaveOutcome)> completion;
    };
    std::deque<PendingSave> pendingSaves;

    bool overwriteFileWorks = true;
    bool overwriteWorks = true;
    bool newFileWorks = true;
    int newFiles = 0;
    QString newFileFailure = QStringLiteral("The disk is full.");

    struct Panel {
        QImage image;
        QString suggestedName;
        QWidget* window = nullptr;
        std::function<void(const QString&)> onSaved;
        std::function<void(const QString&)> onFailed;
    };
    std::vector<Panel> panels;

    // What the background save would do with the next waiting save, as the save service's
    // steps do: the opened file, else the file saved before, else a new one.
    void finishSave();
    QString nextNewFile();

    EditorOutputServices services();
};

// The surroundings of an editor window: one 1440 × 900 display whose visible frame leaves a
// 24-point bar at the top, the pointer on it, Morvex active, and neighbours that record what
// they were asked.
struct EditorWindowRig {
    FakeHistory history;
    FakeOutput output;
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();
    std::optional<Platform::DisplayInfo> pointerDisplay = display();
    std::optional<Platform::DisplayInfo> mainDisplay = display();
    bool active = true;

    struct Recorded {
        QImage image;
        std::optional<QImage> base;
        AnnotationList annotations;
        QUuid id;
        std::optional<QString> savedFile;
    };
    std::vector<Recorded> historyRecords;
    std::vector<Recorded> coordinatorRecords;
    int refreshes = 0;
    QStringList refusedAnnotations; // why, each time stored annotations were refused
    int claims = 0;
    int releases = 0;

    static Platform::DisplayInfo display(Platform::Size visible = {1440, 876});

    EditorWindowEnvironment environment();
};

// A test with an editor window manager in the rig's surroundings; the editors it opened go
// with it.
class EditorManagerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    EditorWindowRig rig;
    std::unique_ptr<EditorWindowManager> manager;
};
