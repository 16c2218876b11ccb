#pragma once

#include "Platform/Log.h"

#include <QSet>
#include <QString>

// Parts of the product that are not built yet say so once in the log, then stay quiet.
inline void logStandInOnce(const QString& what)
{
    static QSet<QString> said;
    if (said.contains(what))
        return;
    said.insert(what);
    Platform::logFailure(QStringLiteral("Morvex: ") + what + QStringLiteral(" is not available in this build yet"));
}
