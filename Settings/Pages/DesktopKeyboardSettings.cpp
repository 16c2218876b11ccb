#include "Settings/Pages/DesktopKeyboardSettings.h"

#include <QProcess>
#include <QStandardPaths>

DesktopKeyboardSettings::DesktopKeyboardSettings(Finder find, Starter start) : m_find(std::move(find)), m_start(std::move(start)) {}

DesktopKeyboardSettings DesktopKeyboardSettings::system()
{
    return DesktopKeyboardSettings([](const QString& name) { return QStandardPaths::findExecutable(name); },
                                   [](const QString& program, const QStringList& arguments) {
                                       return QProcess::startDetached(program, arguments);
                                   });
}

std::vector<DesktopKeyboardSettings::Launch> DesktopKeyboardSettings::launches() const
{
    const struct {
        const char* name;
        const char* argument;
    } candidates[] = {{"gnome-control-center", "keyboard"}, {"systemsettings", "kcm_keys"}};
    std::vector<Launch> found;
    for (const auto& candidate : candidates) {
        const QString program = m_find ? m_find(QString::fromLatin1(candidate.name)) : QString();
        if (!program.isEmpty())
            found.push_back(Launch{program, {QString::fromLatin1(candidate.argument)}});
    }
    return found;
}

bool DesktopKeyboardSettings::open() const
{
    if (!m_start)
        return false;
    for (const Launch& launch : launches()) {
        if (m_start(launch.program, launch.arguments))
            return true;
    }
    return false;
}
