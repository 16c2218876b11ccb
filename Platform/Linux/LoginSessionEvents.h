#pragma once

#include "Platform/SessionEvents.h"

namespace Platform::Linux {

// Wake and session activation as systemd-logind reports them on the system bus. Without a
// reachable logind nothing is ever emitted.
class LoginSessionEvents : public SessionEvents {
    Q_OBJECT
public:
    explicit LoginSessionEvents(QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool starting);
    void sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    bool m_active = true;
};

} // namespace Platform::Linux
