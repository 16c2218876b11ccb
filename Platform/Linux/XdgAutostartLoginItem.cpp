/*
 * Keeps the login item as a desktop entry in the user's autostart folder. The file is the only
 * record of the state: status() reads it, registerItem() replaces it whole and unregisterItem()
 * deletes it. Nothing is cached, so a change made by the desktop's own settings shows at the next
 * status() call.
 */
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include "Platform/ApplicationEvents.h"
#include "Platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform::Linux {

namespace {

// Quoted as the desktop entry format wants it for the Exec key.
QString quotedForExec(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // These four characters are special inside the quotes and get a backslash. The replacement
        // after the loop doubles every backslash, so a dollar sign ends up behind two of them and
        // a single backslash becomes four. Doubling first would leave the backslashes added here
        // single.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    // The escape rule of string values applies on top.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

bool isSwitchedOff(const QByteArray& entry)
{
    for (const QByteArray& raw : entry.split('\n')) {
        // Dropping the spaces lets "Hidden = true" match as well, and trimming removes a carriage
        // return at the line's end.
        const QByteArray line = raw.trimmed().replace(' ', "");
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return true;
    }
    return false;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString program) : m_program(std::move(program)) {}

QString XdgAutostartLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/morvex.desktop");
}

LoginItemService::Status XdgAutostartLoginItem::status() const
{
    QFile file(entryPath());
    // An entry that is absent or cannot be read counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    return isSwitchedOff(file.readAll()) ? Status::notRegistered : Status::enabled;
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    const QString path = entryPath();
    // The autostart folder may not exist yet; mkpath also succeeds when it is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of ") + path;
    // Both values go in through one arg() call, so a "%2" within the program's path is not taken
    // for a placeholder.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Morvex\n"
                                         "Comment=Screenshot tool in the tray\n"
                                         "Exec=%1 %2\n"
                                         "Icon=morvex\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedForExec(m_program), LaunchRequest::autostartFlag);
    const auto result = AtomicFileWriter::replace(path, entry.toUtf8());
    if (!result.path)
        return result.error;
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    // An absent entry is already the wanted result and counts as success.
    if (file.exists() && !file.remove())
        return file.errorString();
    return std::nullopt;
}

} // namespace Platform::Linux
