#include "Settings/Pages/CaptureSettings.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/SettingsForm.h"

#include <QVBoxLayout>

namespace K = PreferenceKeys;

CaptureSettings::CaptureSettings(const SettingsEnvironment& environment, QWidget* parent) : QWidget(parent), m_env(environment)
{
    setObjectName(QStringLiteral("captureSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsForm);
}

QString CaptureSettings::formatSelection(const Platform::DefaultsStore& defaults)
{
    if (defaults.boolValue(K::saveFormatAuto))
        return QStringLiteral("auto");
    return defaults.string(K::imageFormat).value_or(QStringLiteral("png"));
}

void CaptureSettings::setFormatSelection(Platform::DefaultsStore& defaults, const QString& selection)
{
    if (selection == QLatin1String("auto")) {
        defaults.set(K::saveFormatAuto, true);
        return;
    }
    defaults.set(K::saveFormatAuto, false);
    defaults.set(K::imageFormat, selection);
}

bool CaptureSettings::action(const Platform::DefaultsStore& defaults, AfterCaptureActions action)
{
    return AfterCaptureActions(defaults.integer(K::afterCaptureActions)).contains(action);
}

void CaptureSettings::setAction(Platform::DefaultsStore& defaults, AfterCaptureActions action, bool on)
{
    AfterCaptureActions actions(defaults.integer(K::afterCaptureActions));
    if (on)
        actions.insert(action);
    else
        actions.remove(action);
    defaults.set(K::afterCaptureActions, qint64(actions.rawValue()));
}
