#include "Settings/Pages/AppearanceSettings.h"

#include "DesignSystem/ColorHex.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/SettingsForm.h"

#include <QVBoxLayout>

namespace K = PreferenceKeys;

AppearanceSettings::AppearanceSettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment)
{
    setObjectName(QStringLiteral("appearanceSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsForm);
}

QColor AppearanceSettings::backdropColor(const Platform::DefaultsStore& defaults)
{
    return ColorHex::viewColor(defaults.string(K::windowBackdropColorHex).value_or(QStringLiteral("#FFFFFF")));
}

void AppearanceSettings::setBackdropColor(Platform::DefaultsStore& defaults, const QColor& color)
{
    defaults.set(K::windowBackdropColorHex, ColorHex::toHex(color));
}
