#pragma once

#include "Models/WindowBackdropStyle.h"
#include "Settings/Pages/SettingsEnvironment.h"

#include <QColor>
#include <QWidget>

#include <array>

class AutoCloseCard;
class BackdropStyleCard;
class ColorWell;
class HelpMark;
class PreviewPlacementPicker;
class SegmentedPicker;

namespace Platform {
class DefaultsStore;
}

// The Appearance page: where previews pile and how long they stay, the background of window
// shots with a card per style and the solid colour, the ruler's unit.
class AppearanceSettings : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // "windowBackdropColorHex" as a colour; text that does not parse is opaque black.
    static QColor backdropColor(const Platform::DefaultsStore& defaults);
    // Stored as "#RRGGBB": alpha is dropped.
    static void setBackdropColor(Platform::DefaultsStore& defaults, const QColor& color);
    // The stored style; anything else counts as the wallpaper.
    static WindowBackdropStyle backdropStyle(const Platform::DefaultsStore& defaults);
    // The window-background help, naming the window-capture chord in use.
    static QString backgroundHelp(const Platform::DefaultsStore& defaults);

    BackdropStyleCard& card(WindowBackdropStyle style) const;
    QWidget& colorRow() const { return *m_colorRow; }
    ColorWell& colorWell() const { return *m_well; }
    SegmentedPicker& unitPicker() const { return *m_units; }
    HelpMark& backgroundHelpMark() const { return *m_backgroundHelp; }
    PreviewPlacementPicker& placementPicker() const { return *m_placement; }
    AutoCloseCard& autoCloseCard() const { return *m_autoClose; }

private:
    void refresh();
    void replaceBackgroundHelp();

    SettingsEnvironment m_env;
    PreviewPlacementPicker* m_placement;
    AutoCloseCard* m_autoClose;
    std::array<BackdropStyleCard*, 4> m_cards{};
    QWidget* m_colorRow;
    ColorWell* m_well;
    SegmentedPicker* m_units;
    HelpMark* m_backgroundHelp = nullptr;
    QWidget* m_backgroundTitle = nullptr;
};
