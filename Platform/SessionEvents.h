#pragma once

#include <QObject>

namespace Platform {

// Moments after which system-wide key grabs may need renewing. This class is also the fake:
// tests emit the signals themselves; the Linux back end emits them from the login manager.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void didWake();
    void sessionDidBecomeActive();
};

} // namespace Platform
