/*
 * Looks up a fixed list of settings programs through the injected finder, then starts them in turn
 * through the injected starter until one reports success. The attempts form a chain of callbacks,
 * not a loop, because an outcome may arrive after the call that asked for it.
 */
#include "Settings/Pages/DesktopKeyboardSettings.h"

#include "Platform/Linux/ProgramStart.h"

#include <QStandardPaths>

#include <memory>

DesktopKeyboardSettings::DesktopKeyboardSettings(Finder find, Starter start) : m_find(std::move(find)), m_start(std::move(start)) {}

DesktopKeyboardSettings DesktopKeyboardSettings::system(int settleMs)
{
    return DesktopKeyboardSettings([](const QString& name) { return QStandardPaths::findExecutable(name); },
                                   [settleMs](const QString& program, const QStringList& arguments, std::function<void(bool)> outcome) {
                                       Platform::Linux::ProgramStart::start(program, arguments, settleMs, std::move(outcome));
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
        // With no finder set, nothing is found; calling an empty std::function would throw.
        const QString program = m_find ? m_find(QString::fromLatin1(candidate.name)) : QString();
        if (!program.isEmpty())
            found.push_back(Launch{program, {QString::fromLatin1(candidate.argument)}});
    }
    return found;
}

namespace {

// Starts launches[next] and, when it does not come up, the one after it.
void tryFrom(std::shared_ptr<const std::vector<DesktopKeyboardSettings::Launch>> launches, std::size_t next,
             DesktopKeyboardSettings::Starter start, std::function<void(bool)> done)
{
    // Running past the end is how the chain reports failure. An empty list lands here at once with
    // next at 0.
    if (next >= launches->size()) {
        done(false);
        return;
    }
    const DesktopKeyboardSettings::Launch& launch = (*launches)[next];
    // The callback shares ownership of the list, so a late outcome can still read it after open
    // has returned. With two programs, a failure at 0 starts 1, and a failure there reaches 2 and
    // reports false.
    start(launch.program, launch.arguments, [launches, next, start, done](bool started) {
        if (started)
            done(true);
        else
            tryFrom(launches, next + 1, start, done);
    });
}

} // namespace

void DesktopKeyboardSettings::open(std::function<void(bool opened)> done) const
{
    // Without a starter the list is left empty, so tryFrom never calls the empty function.
    auto launches = std::make_shared<const std::vector<Launch>>(m_start ? this->launches() : std::vector<Launch>{});
    tryFrom(std::move(launches), 0, m_start, std::move(done));
}
