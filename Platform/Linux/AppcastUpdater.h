#pragma once

#include "Platform/SoftwareUpdater.h"

#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Platform {
class DefaultsStore;
}

namespace Platform::Linux {

// Reads an RSS appcast over HTTP(S): the newest item whose version is above the running
// build is the update, shown by its display version and its release page. Nothing is
// downloaded or installed; the package manager does that. The feed address and the two
// automatic settings are defaults keys; scheduled checks run once a day while automatic
// checks are on.
class AppcastUpdater : public SoftwareUpdater {
    Q_OBJECT
public:
    AppcastUpdater(DefaultsStore& defaults, QString currentBuild, QObject* parent = nullptr);
    ~AppcastUpdater() override;

    void start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool on) override;
    bool canCheckForUpdates() const override;
    QString whyCannotCheck() const override;
    bool isChecking() const override;
    bool hasFeed() const override;
    void checkForUpdateInformation() override;
    void checkForUpdates() override;
    std::optional<QDateTime> lastUpdateCheckDate() const override;

    static inline const QString feedURLKey = QStringLiteral("updateFeedURL");
    static inline const QString automaticChecksKey = QStringLiteral("updateAutomaticallyChecks");
    static inline const QString automaticDownloadsKey = QStringLiteral("updateAutomaticallyDownloads");
    static inline const QString lastCheckDateKey = QStringLiteral("updateLastCheckDate");
    static constexpr int scheduledIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;

    struct Item {
        QString version;        // compared with the build
        QString displayVersion; // shown to the user
        QUrl page;
    };
    // The newest item of the feed; nothing for a feed without a usable item, `error` set
    // when the document is not a feed.
    static std::optional<Item> newestItem(const QByteArray& feed, QString* error);
    static bool isNewer(const QString& version, const QString& than);

private:
    enum class Kind { probe, interactive, scheduled };
    void check(Kind kind);
    void finished(Kind kind);
    void updateSchedule();

    DefaultsStore& m_defaults;
    const QString m_build;
    QNetworkAccessManager* m_network;
    QTimer* m_schedule;
    QPointer<QNetworkReply> m_reply;
    bool m_started = false;
};

} // namespace Platform::Linux
