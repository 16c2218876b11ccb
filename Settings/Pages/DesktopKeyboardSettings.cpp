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

std::optional<DesktopKeyboardSettings::Launch> DesktopKeyboardSettings::launch() const
{
    const struct {
        const char* name;
        const char* argument;
    } candidates[] = {{"gnome-control-center", "keyboard"}, {"systemsettings", "kcm_keys"}};
    for (const auto& candidate : candidates) {
        const QString program = m_find ? m_find(QString::fromLatin1(candidate.name)) : QString();
        if (!program.isEmpty())
            return Launch{program, {QString::fromLatin1(candidate.argument)}};
    }
    return std::nullopt;
}

bool DesktopKeyboardSettings::open() const
{
    const std::optional<Launch> found = launch();
    return found && m_start && m_start(found->program, found->arguments);
}
