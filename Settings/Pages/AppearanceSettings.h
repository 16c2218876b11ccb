#pragma once

#include "Settings/Pages/SettingsEnvironment.h"

#include <QColor>
#include <QWidget>

namespace Platform {
class DefaultsStore;
}

// The Appearance page: where previews pile and how long they stay, the background of window
// shots, the ruler's unit. Its colour binding is static so it can be read without a page.
class AppearanceSettings : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // "windowBackdropColorHex" as a colour; text that does not parse is opaque black.
    static QColor backdropColor(const Platform::DefaultsStore& defaults);
    // Stored as "#RRGGBB": alpha is dropped.
    static void setBackdropColor(Platform::DefaultsStore& defaults, const QColor& color);

private:
    SettingsEnvironment m_env;
};
