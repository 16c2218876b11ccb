#pragma once

#include "Platform/SoftwareUpdater.h"

#include <QObject>
#include <QString>

// Morvex's one link to the updater: starts it, mirrors its two automatic settings for the
// settings page, probes the feed once silently at start, offers the user's check, and turns
// the updater's reports into a status and the flag the quit decision reads. Main thread only.
class UpdateManager : public QObject, public Platform::SoftwareUpdater::Delegate {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { available, unknown, checking, upToDate, failed };
        Kind kind = Kind::unknown;
        QString version; // of an available update

        static Status available(const QString& version) { return {Kind::available, version}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    // Over the given updater (not owned; it outlives the manager).
    explicit UpdateManager(Platform::SoftwareUpdater& updater, QObject* parent = nullptr);

    // Over the installed updater, made on first use.
    static UpdateManager& shared();

    void start();
    void checkForUpdatesInBackground();
    void checkForUpdates();
    // The settings row's quiet check: like checkForUpdatesInBackground(), but when no check
    // can start the status says so (failed, with the reason) instead of staying as it was, and
    // while another check runs the status is checking until that one reports.
    void checkNow();

    Status status() const { return m_status; }
    // Why the status is failed, in a few words for the user; empty when nothing said why.
    const QString& failureReason() const { return m_failureReason; }
    bool isInstallingUpdate() const { return m_isInstallingUpdate; }
    // The build names a feed: without one nothing is ever checked (nor installed). As the
    // updater said when the manager was made, and again at start().
    bool hasUpdateFeed() const { return m_hasFeed; }
    bool isStarted() const { return m_started; }
    // The updater's last check; nothing before start() or before its first check.
    std::optional<QDateTime> lastUpdateCheckDate() const;

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on);

    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool shouldShowScheduledUpdate() override { return false; }

signals:
    void statusChanged();
    void automaticSettingsChanged();

private:
    void setStatus(const Status& status, const QString& failureReason = {});

    Platform::SoftwareUpdater& m_updater;
    Status m_status;
    QString m_failureReason;
    bool m_isInstallingUpdate = false;
    bool m_automaticallyChecks = true;
    bool m_automaticallyDownloads = false;
    bool m_started = false;
    bool m_hasFeed = true;
    bool m_syncingFromUpdater = false;
};
