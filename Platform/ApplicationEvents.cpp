/*
 * Turns a raw command line into a launch request in one pass from left to right, sorting each
 * argument as the login flag, an option to drop or a file to open.
 */
#include "Platform/ApplicationEvents.h"

#include <QDir>

namespace Platform {

namespace {

// Qt's own options that take the next argument as their value ("-platform xcb").
bool takesQtValue(const QString& argument)
{
    static const QStringList options{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),     QStringLiteral("display"),            QStringLiteral("name"),
        QStringLiteral("visual"),   QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("session"),
    };
    // Expects an argument with a leading dash and drops one or two of them. "-platform" takes the
    // next argument, while "-platform=xcb" carries its value and takes none.
    QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return !option.contains(QLatin1Char('=')) && options.contains(option);
}

} // namespace

LaunchRequest LaunchRequest::fromArguments(const QStringList& arguments, const QString& workingDirectory)
{
    LaunchRequest request;
    const QDir base(workingDirectory);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == autostartFlag) {
            request.atLogin = true;
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')) && takesQtValue(argument)) {
            // Steps over the value so it isn't read as a file. If the option comes last, the index
            // passes the end and the loop stops.
            ++i;
            continue;
        }
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        if (url.isValid() && url.scheme().size() > 1) { // "C:" style schemes do not exist here
            if (url.isLocalFile())
                request.files.append(url);
            continue;
        }
        // From "/home/u", "shots/../a.png" becomes "/home/u/a.png". Whether the file exists isn't
        // checked here.
        request.files.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return request;
}

} // namespace Platform
