#pragma once

#include "Models/HotkeyAction.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;

// One global shortcut: its title, its chord in a capsule, and a revert button while the chord
// was changed in this window. A click on the capsule records: Morvex's own hot keys are
// unregistered, the desktop's screenshot shortcuts switched off and the keyboard grabbed, so
// that every chord reaches the row. A chord needs Ctrl, Alt or Super (function keys need
// nothing); Backspace or Delete alone clears it, Esc alone stops. Only one row records at a time.
class ShortcutRecorderRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderRow(HotkeyAction action, const SettingsEnvironment& environment, QWidget* parent = nullptr);
    ~ShortcutRecorderRow() override;

    HotkeyAction action() const { return m_action; }
    bool isRecording() const { return m_recording; }
    QString capsuleLabel() const;
    QString heldModifiers() const { return m_heldModifiers; }
    std::optional<QString> errorText() const { return m_error; }
    // Whether the revert button shows, and what its tooltip says.
    bool offersRevert() const;
    QString revertToolTip() const;

    void startRecording();
    void stopRecording();
    void revertToPrevious();
    void flashError(const QString& message);

    QAbstractButton& capsule() const;
    QAbstractButton& revertButton() const { return *m_revert; }

    // The refusal for a chord without Ctrl, Alt or Super, in the desktop's key names.
    static QString modifierRequiredMessage();
    static constexpr int errorMs = 2500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Capsule;

    // True when the event is swallowed.
    bool handle(QKeyEvent& event);
    void refresh();
    std::optional<HotkeyAction> otherActionWith(const KeyCombo& chord) const;

    HotkeyAction m_action;
    SettingsEnvironment m_env;
    bool m_recording = false;
    QString m_heldModifiers;
    std::optional<QString> m_error;
    Capsule* m_capsule;
    QAbstractButton* m_revert;
    QLabel* m_errorLabel;
};
