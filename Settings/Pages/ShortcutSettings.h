#pragma once

#include "Models/HotkeyAction.h"
#include "Models/KeyCombo.h"
#include "Models/SystemScreenshotChord.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QColor>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class FormButton;
class QLabel;
class ShortcutRecorderRow;

// The Shortcuts page: the eight global shortcuts, each recorded on its row, Restore Defaults,
// and how they meet the desktop's own screenshot shortcuts: which of those Morvex took over,
// which the desktop still answers, which are off with nothing using them, with the buttons to
// hand them back, switch them on again or open the desktop's keyboard settings. Everything is
// read again after each registration of the hot keys and whenever a window becomes active;
// asking the desktop takes a program run per question, so it is asked once for each reading
// and the page redraws once for a burst of changes.
class ShortcutSettings : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // The stored chords that are bound to a desktop screenshot shortcut, once each, by label.
    std::vector<KeyCombo> claimedChords() const;
    std::vector<KeyCombo> ownedClaimed() const;
    std::vector<KeyCombo> notOwnedClaimed() const;
    std::vector<KeyCombo> orphanedChords() const;
    bool anyCustomized() const;
    // Whether the desktop's screenshot shortcuts can be read at all.
    bool canReadDesktopShortcuts() const;
    static QString chordList(const std::vector<KeyCombo>& chords);
    QString nativeChordIcon() const;
    QColor nativeChordIconColor() const;
    QString nativeChordStatusText() const;

    void restoreDefaults();
    void handBack();
    void turnBackOn();
    void openKeyboardSettings();

    ShortcutRecorderRow& row(HotkeyAction action) const;
    FormButton& restoreDefaultsButton() const { return *m_restore; }
    QLabel& statusText() const { return *m_status; }
    QWidget& handBackRow() const { return *m_handBackRow; }
    QLabel& handBackText() const { return *m_handBackText; }
    FormButton& handBackButton() const { return *m_handBack; }
    QWidget& turnOnRow() const { return *m_turnOnRow; }
    QLabel& turnOnText() const { return *m_turnOnText; }
    QWidget& uncheckRow() const { return *m_uncheckRow; }
    QLabel& uncheckText() const { return *m_uncheckText; }
    FormButton& openKeyboardButton() const { return *m_openKeyboard; }

private:
    // What the desktop's screenshot shortcuts are, read at one moment.
    struct DesktopState {
        bool readable = false;
        std::vector<SystemScreenshotChord> bound;
        std::map<std::int32_t, bool> enabled;
        std::vector<KeyCombo> claimed;
    };
    const DesktopState& desktopState() const;
    std::optional<bool> isEnabled(std::int32_t id) const;
    // Forgets the reading and redraws on a later turn of the event loop.
    void invalidate();
    void refresh();

    SettingsEnvironment m_env;
    mutable std::optional<DesktopState> m_state;
    bool m_refreshPending = false;
    std::vector<ShortcutRecorderRow*> m_rows;
    FormButton* m_restore;
    QWidget* m_statusIcon;
    QLabel* m_status;
    QWidget* m_handBackRow;
    QLabel* m_handBackText;
    FormButton* m_handBack;
    QWidget* m_turnOnRow;
    QLabel* m_turnOnText;
    QWidget* m_uncheckRow;
    QLabel* m_uncheckText;
    // Says so when none of the desktop's keyboard settings programs started.
    QLabel* m_keyboardFailed;
    FormButton* m_openKeyboard;
};
