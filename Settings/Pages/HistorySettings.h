#pragma once

#include "Settings/Pages/SettingsEnvironment.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

class FormButton;
class PopUpButton;
class QLabel;
class ToggleSwitch;

// The History page: whether captures are kept, how many, how many there are, opening the
// strip and clearing it. Turning history off and clearing it ask first when captures would
// be lost, and then delete exactly the captures the question counted.
class HistorySettings : public QWidget {
    Q_OBJECT
public:
    explicit HistorySettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    QString historyHint() const;
    QString countText() const;
    bool historyToggle() const;
    // Off with unsaved captures asks first, one turn of the event loop later.
    void setHistoryToggle(bool on);
    void confirmClear();
    void confirmDisable();

    ToggleSwitch& historySwitch() const { return *m_switch; }
    QLabel& descriptionText() const { return *m_description; }
    PopUpButton& retentionMenu() const { return *m_retention; }
    QLabel& countLine() const { return *m_count; }
    FormButton& showHistoryButton() const { return *m_show; }
    FormButton& clearHistoryButton() const { return *m_clear; }

    static constexpr int retentionChoices[] = {25, 50, 100, 200};

private:
    QSet<QUuid> unsavedIds() const;
    bool historyEnabled() const;
    void refresh();

    SettingsEnvironment m_env;
    ToggleSwitch* m_switch;
    QLabel* m_description;
    PopUpButton* m_retention;
    QLabel* m_count;
    FormButton* m_show;
    FormButton* m_clear;
};
