#pragma once

#include "Models/AfterCaptureActions.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QString>
#include <QWidget>

namespace Platform {
class DefaultsStore;
}

// The Capture page: what happens after each capture and how captures are taken and saved.
// Its bindings over the defaults are static so they can be read without a page.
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

private:
    SettingsEnvironment m_env;
};
