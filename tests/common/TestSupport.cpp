#include "common/TestSupport.h"

#include <QThread>

namespace TestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString dataPath(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("MORVEX_TEST_DATA")) + QLatin1Char('/') + name;
}

} // namespace TestSupport
