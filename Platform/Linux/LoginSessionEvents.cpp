/*
 * Turns two D-Bus signals of logind into didWake and sessionDidBecomeActive. The constructor makes
 * both subscriptions and Qt then calls the two slots. It returns early when the bus or the session
 * lookup fails, and whatever was subscribed before that point keeps working.
 */
#include "Platform/Linux/LoginSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace Platform::Linux {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

} // namespace

LoginSessionEvents::LoginSessionEvents(QObject* parent)
    : SessionEvents(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));

    QDBusInterface manager(kService, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"), bus);
    const QDBusReply<QDBusObjectPath> session = manager.call(QStringLiteral("GetSessionByPID"), quint32(::getpid()));
    // A process that belongs to no login session ends here: the wake subscription above stays,
    // only activation goes unreported.
    if (!session.isValid())
        return;
    bus.connect(kService, session.value().path(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this, SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LoginSessionEvents::prepareForSleep(bool starting)
{
    // logind sends true before the sleep and false after it, so only false is a wake.
    if (!starting)
        emit didWake();
}

void LoginSessionEvents::sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList&)
{
    if (interfaceName != kSessionInterface || !changed.contains(QStringLiteral("Active")))
        return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    // Only the step from inactive to active is announced: m_active starts true, so a first report
    // of true emits nothing, while false and then true emits once.
    if (active && !m_active)
        emit sessionDidBecomeActive();
    m_active = active;
}

} // namespace Platform::Linux
