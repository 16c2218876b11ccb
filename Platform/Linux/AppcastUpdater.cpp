/*
 * Fetches an XML feed over the network, picks its newest item and compares that with the running
 * build. Timer, silent probe and user request all go through check() and end in finished(), which
 * reports by signals and, depending on who asked, through the user driver. m_reply marks a check
 * in progress, so one runs at a time. No check runs before start(), and the feed address, the
 * switches and the last check date live in the defaults store.
 */
#include "Platform/Linux/AppcastUpdater.h"

#include "Platform/DefaultsStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace Platform::Linux {

namespace {

constexpr int transferTimeoutMs = 30000;

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

AppcastUpdater::AppcastUpdater(DefaultsStore& defaults, QString currentBuild, QObject* parent)
    : SoftwareUpdater(parent), m_defaults(defaults), m_build(std::move(currentBuild)),
      m_network(new QNetworkAccessManager(this)), m_schedule(new QTimer(this))
{
    m_defaults.registerDefaults({{automaticChecksKey, true}, {automaticDownloadsKey, false}});
    // Redirects are followed, but not from https down to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_schedule->setInterval(scheduledIntervalMs);
    connect(m_schedule, &QTimer::timeout, this, [this] {
        // A tick that finds a check running is dropped; the next one comes a full interval later.
        if (canCheckForUpdates())
            check(Kind::scheduled);
    });
}

AppcastUpdater::~AppcastUpdater()
{
    if (m_reply)
        m_reply->abort();
}

void AppcastUpdater::start()
{
    m_started = true;
    updateSchedule();
}

bool AppcastUpdater::automaticallyChecksForUpdates() const { return m_defaults.boolValue(automaticChecksKey); }

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    // Store first: updateSchedule() reads the setting back to decide.
    m_defaults.set(automaticChecksKey, on);
    updateSchedule();
}

bool AppcastUpdater::automaticallyDownloadsUpdates() const { return m_defaults.boolValue(automaticDownloadsKey); }

void AppcastUpdater::setAutomaticallyDownloadsUpdates(bool on) { m_defaults.set(automaticDownloadsKey, on); }

bool AppcastUpdater::canCheckForUpdates() const
{
    // whyCannotCheck() tests the same three conditions; a change to one must be made in both.
    return m_started && !m_reply && hasFeed();
}

QString AppcastUpdater::whyCannotCheck() const
{
    if (!m_started)
        return QStringLiteral("updates have not started yet");
    if (m_reply)
        return QStringLiteral("a check is already running");
    if (!hasFeed())
        return QStringLiteral("no update feed is set up for this build");
    return {};
}

bool AppcastUpdater::isChecking() const { return !m_reply.isNull(); }

bool AppcastUpdater::hasFeed() const
{
    return isWebAddress(QUrl(m_defaults.string(feedURLKey).value_or(QString())));
}

void AppcastUpdater::checkForUpdateInformation()
{
    if (canCheckForUpdates())
        check(Kind::probe);
}

void AppcastUpdater::checkForUpdates()
{
    if (canCheckForUpdates()) {
        check(Kind::interactive);
    } else if (userDriver()) {
        // Only a user's own request explains why nothing happens: "a check is already running" is
        // shown as "A check is already running."
        QString why = whyCannotCheck();
        if (!why.isEmpty())
            why[0] = why[0].toUpper();
        userDriver()->showUpdateError(why + QLatin1Char('.'));
    }
}

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const
{
    // The format must match the one finished() writes, or the date reads as none.
    const QDateTime date = QDateTime::fromString(m_defaults.string(lastCheckDateKey).value_or(QString()), Qt::ISODateWithMs);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

void AppcastUpdater::updateSchedule()
{
    // Starting a running timer begins its interval anew, so the first scheduled check comes one
    // whole interval after start() or after the setting is turned on.
    if (m_started && automaticallyChecksForUpdates())
        m_schedule->start();
    else
        m_schedule->stop();
}

// Callers test canCheckForUpdates() first; a second call during a check would replace m_reply and
// lose track of the first reply.
void AppcastUpdater::check(Kind kind)
{
    QNetworkRequest request(QUrl(m_defaults.string(feedURLKey).value_or(QString())));
    request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Morvex/") + m_build);
    m_reply = m_network->get(request);
    // A feed over the limit is cut off while it loads and reaches finished() as a network error.
    // The reply is its own context, so the captured pointer can't outlive it.
    connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [reply = m_reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this, kind] { finished(kind); });
}

void AppcastUpdater::finished(Kind kind)
{
    QNetworkReply* reply = m_reply;
    // Cleared before any signal goes out, so that a receiver sees the check as over and may start
    // another.
    m_reply = nullptr;
    if (!reply)
        return;
    // Deleted later, since this runs inside the reply's own signal.
    reply->deleteLater();
    // Failed checks set the date too.
    m_defaults.set(lastCheckDateKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));

    QString error;
    std::optional<Item> item;
    if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else
        item = newestItem(reply->readAll(), &error);

    if (error.isEmpty()) {
        const bool found = item && isNewer(item->version, m_build);
        if (found)
            emit didFindValidUpdate(item->displayVersion);
        else
            emit didNotFindUpdate();
        // A user's request shows either outcome, a scheduled check only a find that the delegate
        // agrees to show, and a probe nothing but its signals.
        const bool show = kind == Kind::interactive
            || (kind == Kind::scheduled && found && delegate() && delegate()->shouldShowScheduledUpdate());
        if (show && userDriver()) {
            if (found)
                userDriver()->showUpdateFound(item->displayVersion, item->page);
            else
                userDriver()->showUpToDate();
        }
    } else if (kind == Kind::interactive && userDriver()) {
        userDriver()->showUpdateError(error);
    }
    // Closes every cycle, with an empty string on success; errors of scheduled checks and probes
    // are told here alone.
    emit didFinishUpdateCycle(error);
}

bool AppcastUpdater::isNewer(const QString& version, const QString& than)
{
    qsizetype endA = 0;
    qsizetype endB = 0;
    const QVersionNumber a = QVersionNumber::fromString(version, &endA);
    const QVersionNumber b = QVersionNumber::fromString(than, &endB);
    // Compared number by number, so 1.10 is newer than 1.9, and text after the numbers is ignored.
    // If either has no leading number, any other non-empty version counts as newer.
    if (!a.isNull() && !b.isNull())
        return QVersionNumber::compare(a, b) > 0;
    return !version.isEmpty() && version != than;
}

std::optional<AppcastUpdater::Item> AppcastUpdater::newestItem(const QByteArray& feed, QString* error)
{
    QXmlStreamReader xml(feed);
    std::optional<Item> newest;
    std::optional<Item> current;
    bool sawChannel = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("channel")) {
                sawChannel = true;
            } else if (name == QLatin1String("item")) {
                current = Item{};
            } else if (current && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                for (const QXmlStreamAttribute& attribute : attributes) {
                    // Attributes fill only what is still empty, while the elements below
                    // overwrite, so an element wins whichever comes first. Names are matched
                    // without their namespace prefix.
                    if (attribute.name() == QLatin1String("version") && current->version.isEmpty())
                        current->version = attribute.value().toString().trimmed();
                    else if (attribute.name() == QLatin1String("shortVersionString") && current->displayVersion.isEmpty())
                        current->displayVersion = attribute.value().toString().trimmed();
                }
            } else if (current && name == QLatin1String("version")) {
                current->version = xml.readElementText().trimmed();
            } else if (current && name == QLatin1String("shortVersionString")) {
                current->displayVersion = xml.readElementText().trimmed();
            } else if (current && name == QLatin1String("link")) {
                const QUrl page(xml.readElementText().trimmed());
                if (isWebAddress(page)) // a feed never makes us open anything but a web page
                    current->page = page;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item") && current) {
            if (current->displayVersion.isEmpty())
                current->displayVersion = current->version;
            // Items without a version are passed over. The feed's order doesn't matter, and of two
            // equal versions the first stays.
            if (!current->version.isEmpty() && (!newest || isNewer(current->version, newest->version)))
                newest = current;
            // Outside an item nothing is current, which keeps the channel's own link from being
            // taken for an item's page.
            current.reset();
        }
    }
    // A feed broken off midway is rejected whole, even if items were read; a channel without items
    // is no error and means no update.
    if (xml.hasError() || !sawChannel) {
        *error = xml.hasError() ? QStringLiteral("The update feed could not be read: ") + xml.errorString()
                                : QStringLiteral("The update feed holds no channel.");
        return std::nullopt;
    }
    return newest;
}

} // namespace Platform::Linux
