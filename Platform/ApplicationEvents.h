#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace Platform {

// What one start of the program asks for: started by the login autostart entry, and the
// files given on the command line (already absolute file URLs; other URLs are left out).
struct LaunchRequest {
    bool atLogin = false;
    QList<QUrl> files;

    static inline const QString autostartFlag = QStringLiteral("--autostart");
    // From the program's arguments (the program name first), relative paths resolved against
    // `workingDirectory`. Options are left out, Qt's own with their values, so the raw
    // command line gives the same request as the one Qt has read.
    static LaunchRequest fromArguments(const QStringList& arguments, const QString& workingDirectory);
};

// The application-level events of the desktop: one running instance per user (a later start
// hands its request to it and ends), and the end of the session.
class ApplicationEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum class Role {
        primary,   // this process serves the user from now on
        handedOver, // another instance runs and took the request
        unanswered, // another instance runs but did not take the request
    };

    // Becomes the user's one instance, or hands `request` to the running one.
    virtual Role claimInstance(const LaunchRequest& request) = 0;

signals:
    // Another start without files.
    void reopenRequested();
    // Another start with files.
    void openFilesRequested(const QList<QUrl>& files);
    // The session manager ends the session (log-out, restart, shut-down).
    void sessionEnding();
};

} // namespace Platform
