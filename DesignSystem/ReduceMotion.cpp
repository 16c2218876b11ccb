/*
 * Settles the setting from the first source that answers: the environment variable, then the
 * output of gsettings. The parsing functions are separate from the reading, and an empty optional
 * means that a source has no say.
 */
#include "DesignSystem/ReduceMotion.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

constexpr int gsettingsTimeoutMs = 2000;

} // namespace

bool ReduceMotion::enabled()
{
    // The first call may block while gsettings runs; later calls reuse the result, so a change
    // made meanwhile is not noticed.
    static const bool value = [] {
        if (const std::optional<bool> fromEnv = fromEnvironment(qgetenv("MORVEX_REDUCE_MOTION")))
            return *fromEnv;
        const std::optional<QString> output = readGnomeEnableAnimations();
        // Without an answer from the desktop, motion stays on.
        return output && fromGnomeEnableAnimations(*output);
    }();
    return value;
}

std::optional<bool> ReduceMotion::fromEnvironment(const QByteArray& value)
{
    const QByteArray word = value.trimmed().toLower();
    if (word.isEmpty())
        return std::nullopt;
    return word == "1" || word == "true" || word == "yes" || word == "on";
}

bool ReduceMotion::fromGnomeEnableAnimations(const QString& output)
{
    return output.trimmed() == u"false";
}

std::optional<QString> ReduceMotion::readGnomeEnableAnimations()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations")});
    // Also false when the program could not be started.
    if (!process.waitForFinished(gsettingsTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}
