#include "Platform/Linux/DisplayReach.h"

#include "Platform/X11/XcbSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>

#include <algorithm>

namespace Platform::Linux::DisplayReach {

namespace {

// The value of Qt's option `name` ("-name value" or "--name value"; the last one counts), or
// nothing when it is not given.
std::optional<QString> optionValue(const QStringList& arguments, const QString& name)
{
    std::optional<QString> value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1Char('-') + name || argument == QStringLiteral("--") + name)
            value = arguments[++i];
    }
    return value;
}

// The platform names the installed plugins answer to, lower case, read from their metadata
// without loading them, in the folders Qt looks in.
QSet<QString> installedPlatforms(const QStringList& arguments)
{
    QStringList folders;
    if (const auto given = optionValue(arguments, QStringLiteral("platformpluginpath")))
        folders << *given;
    if (const QString given = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !given.isEmpty())
        folders << given;
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");

    QSet<QString> keys;
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            for (const QJsonValue& key : meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
                keys.insert(key.toString().toLower());
        }
    }
    return keys;
}

// The root's depth where Qt's xcb cannot draw on the display: it paints into images laid out as
// the root visual is, true or direct colour of 15 bits or more, and on a colour-mapped display
// its windows get no paint engine at all. Nothing where it can draw.
std::optional<int> undrawableDepth(const xcb_screen_t& screen)
{
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen.root_visual)
                continue;
            const bool colour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
            if (colour && d.data->depth >= 15)
                return std::nullopt;
            return d.data->depth;
        }
    }
    return screen.root_depth;
}

// What keeps Morvex off the X display `display`; nothing when it can show its windows there.
std::optional<QString> xDisplayProblem(const QString& display)
{
    const auto connection = X11::connectToScreen(display.toLocal8Bit());
    if (!connection)
        return QStringLiteral("the X display \"%1\" cannot be reached").arg(display);
    const std::optional<int> depth = undrawableDepth(*connection->info);
    xcb_disconnect(connection->connection);
    if (depth)
        return QStringLiteral("the X display \"%1\" is %2-bit, and Morvex needs a 24- or 32-bit display").arg(display).arg(*depth);
    return std::nullopt;
}

} // namespace

std::optional<QString> problem(const QStringList& arguments)
{
    // Qt takes its default, xcb, only when no platform is asked for: an empty -platform names none.
    const std::optional<QString> option = optionValue(arguments, QStringLiteral("platform"));
    QString asked = option.value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!option && asked.isEmpty())
        asked = QStringLiteral("xcb");
    const QSet<QString> installed = installedPlatforms(arguments);

    // Qt tries each of a list "a;b", each name perhaps with options ("xcb:option").
    QStringList problems;
    bool unknownPlatform = false;
    for (const QString& candidate : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = candidate.section(QLatin1Char(':'), 0, 0).toLower();
        if (name.isEmpty())
            continue;
        // Plugins found nowhere we know of may still be where Qt finds them: Qt decides.
        if (!installed.isEmpty() && !installed.contains(name)) {
            problems << QStringLiteral("there is no window system platform \"%1\"").arg(name);
            unknownPlatform = true;
            continue;
        }
        if (name == QLatin1String("xcb")) {
            const QString display = optionValue(arguments, QStringLiteral("display")).value_or(qEnvironmentVariable("DISPLAY"));
            if (display.isEmpty()) {
                problems << QStringLiteral("it needs an X display and DISPLAY is not set");
                continue;
            }
            if (const auto problem = xDisplayProblem(display)) {
                problems << *problem;
                continue;
            }
        }
        return std::nullopt;
    }
    if (problems.isEmpty())
        return QStringLiteral("Morvex cannot start: no window system platform is named in \"%1\".").arg(asked);
    QString message = QStringLiteral("Morvex cannot start: ") + problems.join(QStringLiteral("; "));
    if (unknownPlatform) {
        QStringList names = installed.values();
        std::sort(names.begin(), names.end());
        message += QStringLiteral(" (installed: ") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return message + QLatin1Char('.');
}

} // namespace Platform::Linux::DisplayReach
