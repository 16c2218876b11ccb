#pragma once

#include "Models/AfterCaptureActions.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class FormTextField;
class PopUpButton;
class QAbstractButton;
class QLabel;
class ThemeSlider;
class ToggleSwitch;

namespace Platform {
class DefaultsStore;
}

// The Capture page: what happens after each capture and how captures are taken and saved.
// Every control writes its key at once. The save folder is what the save service reads; a
// chosen folder that cannot be used or remembered is not taken, and the page says why. A
// template that makes names longer than the save folder's file system takes is said to be
// shortened, as saving does.
class CaptureSettings : public QWidget {
    Q_OBJECT
public:
    explicit CaptureSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // "auto" while the automatic choice is on, else the stored format's raw value.
    static QString formatSelection(const Platform::DefaultsStore& defaults);
    // "auto" keeps the stored format for when the user leaves the automatic choice.
    static void setFormatSelection(Platform::DefaultsStore& defaults, const QString& selection);
    // Whether every bit of the action is set in "afterCaptureActions".
    static bool action(const Platform::DefaultsStore& defaults, AfterCaptureActions action);
    // Sets or clears the action's bits, the others untouched; always writes the integer back.
    static void setAction(Platform::DefaultsStore& defaults, AfterCaptureActions action, bool on);
    // While the automatic choice is on, or for JPEG and HEIC.
    static bool showsQualitySlider(const Platform::DefaultsStore& defaults);
    // The quality in whole per cent, truncated, and "%".
    static QString qualityLabel(double quality);
    // The self-timer section's footer, naming the self-timer chord in use.
    static QString selfTimerFooter(const Platform::DefaultsStore& defaults);
    // What the page says under the template: nothing while its names fit in `nameLimit` bytes.
    static QString templateNote(const QString& templ, qsizetype nameLimit);

    void chooseFolder();
    QString saveFolder() const { return m_saveFolder; }

    ToggleSwitch& actionSwitch(AfterCaptureActions action) const;
    PopUpButton& formatMenu() const { return *m_format; }
    PopUpButton& selfTimerMenu() const { return *m_selfTimer; }
    QWidget& qualityRow() const { return *m_qualityRow; }
    ThemeSlider& qualitySlider() const { return *m_quality; }
    QLabel& qualityText() const { return *m_qualityText; }
    FormTextField& templateField() const { return *m_template; }
    QLabel& templateNote() const { return *m_templateNote; }
    QAbstractButton& folderButton() const { return *m_folderButton; }
    QLabel& folderProblem() const { return *m_folderProblem; }
    QLabel& selfTimerFooterText() const { return *m_selfTimerFooter; }

private:
    void refresh();
    void showFolder();

    SettingsEnvironment m_env;
    QString m_saveFolder;
    ToggleSwitch* m_copy;
    ToggleSwitch* m_editor;
    ToggleSwitch* m_save;
    PopUpButton* m_format;
    PopUpButton* m_selfTimer;
    QWidget* m_qualityRow;
    ThemeSlider* m_quality;
    QLabel* m_qualityText;
    FormTextField* m_template;
    QWidget* m_templateNoteRow;
    QLabel* m_templateNote;
    QAbstractButton* m_folderButton;
    QWidget* m_folderProblemRow;
    QLabel* m_folderProblem;
    QLabel* m_selfTimerFooter = nullptr;
    std::vector<std::pair<ToggleSwitch*, QString>> m_switches; // the switches bound to a key each
    bool m_refreshing = false;
};
