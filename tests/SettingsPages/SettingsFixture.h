#pragma once

#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/SystemShortcutManager.h"
#include "App/Services/UpdateManager.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeSoftwareUpdater.h"
#include "Settings/Pages/Confirmer.h"
#include "Settings/Pages/FolderChooser.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Answers as told and remembers what it was asked; `during` runs while the question is open.
class FakeConfirmer : public Confirmer {
public:
    bool confirm(const Question& question, QWidget*) override
    {
        asked.push_back(question);
        if (during)
            during();
        return answer;
    }

    bool answer = true;
    std::function<void()> during;
    std::vector<Question> asked;
};

// Answers with the folder it is given, or cancels.
class FakeFolderChooser : public FolderChooser {
public:
    std::optional<QString> chooseFolder(QWidget*) override
    {
        ++asked;
        return answer;
    }
    std::optional<QString> answer;
    int asked = 0;
};

// The settings pages over fakes: the registered defaults in the registry's store, an update
// manager over the fake updater, hot-key and system-chord managers over the fake keys, a
// history store in a private folder, and recorders for what the pages call out to.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Platform::DefaultsStore& defaults() const;
    Platform::Fake::FakeSoftwareUpdater& updater() const;
    // Records a capture into the history and waits until it is listed; its id.
    QUuid addCapture(bool saved = false);

    // Renders a widget of the given size as the window shows it.
    static QImage render(QWidget& widget);

    QTemporaryDir historyRoot;
    std::unique_ptr<UpdateManager> updates;
    std::unique_ptr<SystemShortcutManager> systemShortcuts;
    std::unique_ptr<GlobalHotkeyManager> hotkeys;
    std::unique_ptr<CaptureHistoryStore> history;
    std::shared_ptr<FakeConfirmer> confirmer = std::make_shared<FakeConfirmer>();
    std::shared_ptr<FakeFolderChooser> folderChooser = std::make_shared<FakeFolderChooser>();
    SettingsEnvironment env;
    int historyPresented = 0;
    int feedbackOpened = 0;
    std::vector<CaptureSound> previewedSounds;
    QStringList revealed;
    // What the wallpaper fetch answers, and how often it was asked.
    QImage wallpaper;
    int wallpaperRequests = 0;
    std::optional<QColor> pickedColor;
    // Programs the search path holds, those of them that do not start, and every start tried.
    QStringList installedPrograms;
    QStringList failingPrograms;
    std::vector<std::pair<QString, QStringList>> startedPrograms;
};

class PopUpButton;
class SegmentedPicker;
class QAbstractButton;

// The user's own gestures on the pages' controls.
namespace Gestures {
void click(QWidget& widget, QPoint at = {-1, -1});
// Picks the item as the pop-up menu does when the user chooses it.
void choose(PopUpButton& menu, const QVariant& tag);
void chooseSegment(SegmentedPicker& picker, const QString& tag);
} // namespace Gestures
