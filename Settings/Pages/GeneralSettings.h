#pragma once

#include "Models/RawValue.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QWidget>

#include <array>
#include <optional>

class FormButton;
class PopUpButton;
class QLabel;
class QStackedWidget;
class RingSpinner;
class SegmentedPicker;
class ToggleSwitch;

// The General page: starting at login, opening PNG and JPEG files, the shutter and
// confirmation sounds, how updates are looked for, and the row that shows the update state.
// The login item and the default opener are mirrors of the desktop's state, read again when
// the page shows and when either announces a change; the update mode is read back from the
// update manager's two flags. The update texts say what this build does: it checks a feed
// when it has one, and never installs anything.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    enum class UpdateMode { automatic, askFirst, manual };

    explicit GeneralSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // Checks off reads as manual whatever downloads say.
    UpdateMode updateMode() const;
    // Writes the checks flag first, then the downloads flag.
    void setUpdateMode(UpdateMode mode);
    // This build installs nothing itself, so downloading on its own or asking first is one
    // and the same: the menu offers checking once a day (asking first) or never.
    static std::array<UpdateMode, 2> offeredUpdateModes();
    // The menu item a mode is shown as.
    static UpdateMode offeredMode(UpdateMode mode);
    static QString updateModeTitle(UpdateMode mode);
    static QString updateModeDescription(UpdateMode mode);
    // The footer of a build without an update feed, whatever the mode.
    static QString noFeedDescription();
    // The line under the version in the update row, by the update status.
    std::optional<QString> updateCaption() const;

    ToggleSwitch& launchAtLoginSwitch() const { return *m_launchAtLogin; }
    ToggleSwitch& defaultEditorSwitch() const { return *m_defaultEditor; }
    SegmentedPicker& shutterSoundPicker() const { return *m_shutterSound; }
    ToggleSwitch& confirmationSoundSwitch() const { return *m_toastSound; }
    PopUpButton& updateModeMenu() const { return *m_updateMode; }
    QLabel& updateFooter() const { return *m_updateFooter; }
    QLabel& versionLine() const { return *m_versionLine; }
    QLabel& captionLine() const { return *m_caption; }
    // The control the update row shows now: Check Now, the spinner or Update.
    QWidget* updateControl() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshLoginItem();
    void refreshDefaultEditor();
    void refreshStoredSettings();
    void refreshUpdateMode();
    void refreshUpdateRow();

    SettingsEnvironment m_env;
    ToggleSwitch* m_launchAtLogin;
    ToggleSwitch* m_defaultEditor;
    SegmentedPicker* m_shutterSound;
    ToggleSwitch* m_toastSound;
    PopUpButton* m_updateMode;
    QLabel* m_updateFooter = nullptr;
    QLabel* m_versionLine;
    QLabel* m_caption;
    QStackedWidget* m_updateControls;
    FormButton* m_checkNow;
    RingSpinner* m_spinner;
    FormButton* m_update;
};

template <>
struct RawValues<GeneralSettings::UpdateMode> {
    static constexpr std::array cases{
        std::pair{GeneralSettings::UpdateMode::automatic, "automatic"},
        std::pair{GeneralSettings::UpdateMode::askFirst, "askFirst"},
        std::pair{GeneralSettings::UpdateMode::manual, "manual"},
    };
};
