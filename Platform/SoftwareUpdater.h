#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace Platform {

// The feed-based updater: checks the update feed, keeps its own two automatic settings and
// has a user interface of its own for the checks the user asks for. Main thread only.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    // The updater's questions about updates found by its own scheduled checks.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual bool supportsGentleScheduledUpdateReminders() = 0;
        virtual bool shouldShowScheduledUpdate() = 0;
    };

    // What the standard user interface shows after a check the user asked for.
    class UserDriver {
    public:
        virtual ~UserDriver() = default;
        virtual void showUpdateFound(const QString& displayVersion, const QUrl& page) = 0;
        virtual void showUpToDate() = 0;
        virtual void showUpdateError(const QString& message) = 0;
    };

    using QObject::QObject;

    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    void setUserDriver(UserDriver* driver) { m_userDriver = driver; }

    virtual void start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Why canCheckForUpdates() is false, in a few words for the user (no full stop); empty
    // while it can check.
    virtual QString whyCannotCheck() const { return {}; }
    // A check of any kind (scheduled, the user's, a probe) is reading the feed now; its reports
    // follow.
    virtual bool isChecking() const { return false; }
    // The build names a feed to check: without one no check is ever made.
    virtual bool hasFeed() const { return true; }
    // Reads the feed without any user interface.
    virtual void checkForUpdateInformation() = 0;
    // The user's check, answered by the user interface.
    virtual void checkForUpdates() = 0;
    // When the feed was last read, by any kind of check; nothing before the first one.
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;

signals:
    void didFindValidUpdate(const QString& displayVersion);
    void didNotFindUpdate();
    // `error` is empty when the cycle ended well.
    void didFinishUpdateCycle(const QString& error);
    void willInstallUpdate();
    void willRelaunchApplication();
    void didAbortWithError(const QString& error);

protected:
    Delegate* delegate() const { return m_delegate; }
    UserDriver* userDriver() const { return m_userDriver; }

private:
    Delegate* m_delegate = nullptr;
    UserDriver* m_userDriver = nullptr;
};

} // namespace Platform
