#include "Platform/ApplicationEvents.h"

#include <QDir>

namespace Platform {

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
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        if (url.isValid() && url.scheme().size() > 1) { // "C:" style schemes do not exist here
            if (url.isLocalFile())
                request.files.append(url);
            continue;
        }
        request.files.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return request;
}

} // namespace Platform
