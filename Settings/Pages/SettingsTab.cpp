/*
 * Maps each settings page to its title and its glyph name with switches that have no default, so a
 * compiler can warn when a page is added without them.
 */
#include "Settings/Pages/SettingsTab.h"

QString settingsTabTitle(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("General");
    case SettingsTab::capture: return QStringLiteral("Capture");
    case SettingsTab::appearance: return QStringLiteral("Appearance");
    case SettingsTab::shortcuts: return QStringLiteral("Shortcuts");
    case SettingsTab::history: return QStringLiteral("History");
    }
    // Reached by a value outside the enumerators, such as a bad cast; the caller gets a null
    // string.
    return {};
}

QString settingsTabSymbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("gearshape");
    case SettingsTab::capture: return QStringLiteral("camera.viewfinder");
    case SettingsTab::appearance: return QStringLiteral("paintpalette");
    case SettingsTab::shortcuts: return QStringLiteral("keyboard");
    case SettingsTab::history: return QStringLiteral("clock.arrow.circlepath");
    }
    return {};
}
