/*
 * Turns the updater's signals into one status with an optional failure reason, and emits a change
 * only when either differs. Checks run only after start(), which also copies the updater's two
 * automatic settings here. From then on the setters pass changes the other way, to the updater.
 */
#include "App/Services/UpdateManager.h"

#include "Platform/Services.h"

#include <QCoreApplication>
#include <QPointer>

UpdateManager::UpdateManager(Platform::SoftwareUpdater& updater, QObject* parent)
    : QObject(parent), m_updater(updater), m_hasFeed(updater.hasFeed())
{
    m_updater.setDelegate(this);
    connect(&m_updater, &Platform::SoftwareUpdater::didFindValidUpdate, this,
            [this](const QString& version) { setStatus(Status::available(version)); });
    connect(&m_updater, &Platform::SoftwareUpdater::didNotFindUpdate, this, [this] { setStatus({Status::Kind::upToDate, {}}); });
    connect(&m_updater, &Platform::SoftwareUpdater::didFinishUpdateCycle, this, [this](const QString& error) {
        // An error counts only while the status is still checking. If an answer such as upToDate
        // came first, an error at the end of the cycle does not overwrite it.
        if (!error.isEmpty() && m_status.kind == Status::Kind::checking)
            setStatus({Status::Kind::failed, {}}, QStringLiteral("verify your connection and try again (") + error + QLatin1Char(')'));
    });
    // Installing and relaunching both raise the flag; only an abort lowers it again.
    connect(&m_updater, &Platform::SoftwareUpdater::willInstallUpdate, this, [this] { m_isInstallingUpdate = true; });
    connect(&m_updater, &Platform::SoftwareUpdater::willRelaunchApplication, this, [this] { m_isInstallingUpdate = true; });
    connect(&m_updater, &Platform::SoftwareUpdater::didAbortWithError, this, [this] { m_isInstallingUpdate = false; });
}

UpdateManager& UpdateManager::shared()
{
    static QPointer<UpdateManager> instance;
    if (!instance)
        instance = new UpdateManager(Platform::services().get<Platform::SoftwareUpdater>(), QCoreApplication::instance());
    return *instance;
}

void UpdateManager::start()
{
    if (m_started)
        return;
    m_started = true;
    m_updater.start();
    m_hasFeed = m_updater.hasFeed();
    // While the flag is up, the setters update the mirror and emit their signal but do not write
    // the values just read back to the updater. The settings must be copied before the test below,
    // which depends on one of them.
    m_syncingFromUpdater = true;
    setAutomaticallyChecksForUpdates(m_updater.automaticallyChecksForUpdates());
    setAutomaticallyDownloadsUpdates(m_updater.automaticallyDownloadsUpdates());
    m_syncingFromUpdater = false;
    if (m_automaticallyChecks)
        checkForUpdatesInBackground();
}

void UpdateManager::checkForUpdatesInBackground()
{
    if (!m_started || !m_updater.canCheckForUpdates())
        return;
    // Set before the request, so an answer that arrives during the call is not overwritten by
    // checking, and an early error still finds the status it needs.
    setStatus({Status::Kind::checking, {}});
    m_updater.checkForUpdateInformation();
}

void UpdateManager::checkNow()
{
    // A second click during a check does not start another.
    if (m_status.kind == Status::Kind::checking)
        return;
    if (!m_started) {
        setStatus({Status::Kind::failed, {}}, QStringLiteral("updates have not started yet"));
        return;
    }
    if (m_updater.isChecking()) {
        // A scheduled check or the user's own from the menu is under way: its answer is this
        // one's, and its reports move the status on from checking.
        setStatus({Status::Kind::checking, {}});
        return;
    }
    if (!m_updater.canCheckForUpdates()) {
        setStatus({Status::Kind::failed, {}}, m_updater.whyCannotCheck());
        return;
    }
    checkForUpdatesInBackground();
}

// Leaves the status alone; it changes when the updater's signals arrive. Does nothing before
// start().
void UpdateManager::checkForUpdates()
{
    if (m_started)
        m_updater.checkForUpdates();
}

std::optional<QDateTime> UpdateManager::lastUpdateCheckDate() const
{
    return m_started ? m_updater.lastUpdateCheckDate() : std::nullopt;
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on)
{
    m_automaticallyChecks = on;
    emit automaticSettingsChanged();
    // Skipped during start(), when the value came from the updater itself.
    if (!m_syncingFromUpdater)
        m_updater.setAutomaticallyChecksForUpdates(on);
}

void UpdateManager::setAutomaticallyDownloadsUpdates(bool on)
{
    m_automaticallyDownloads = on;
    emit automaticSettingsChanged();
    if (!m_syncingFromUpdater)
        m_updater.setAutomaticallyDownloadsUpdates(on);
}

// The reason defaults to empty, so moving to any status without one clears the old text. The same
// status with a new reason still notifies.
void UpdateManager::setStatus(const Status& status, const QString& failureReason)
{
    if (m_status == status && m_failureReason == failureReason)
        return;
    m_status = status;
    m_failureReason = failureReason;
    emit statusChanged();
}
