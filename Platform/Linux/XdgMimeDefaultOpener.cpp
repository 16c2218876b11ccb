/*
 * Asks for and changes default applications by running xdg-mime, and reads the desktop's list
 * files directly to find an image viewer. defaultApplication() blocks its caller until the tool
 * ends or times out, while setDefaultApplication() does not wait and answers through its callback.
 * systemImageViewer() gathers candidates in order of precedence and returns the first that is
 * installed and is not Morvex itself.
 */
#include "Platform/Linux/XdgMimeDefaultOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace Platform::Linux {

namespace {

constexpr int queryTimeoutMs = 10000;
const QString tool = QStringLiteral("xdg-mime");

// The entries listed for `mimeType` under `group` of a desktop-entry list file.
QStringList listedApplications(const QString& path, const QString& group, const QString& mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    const QString prefix = mimeType + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header switches reading on or off, so the same type listed under another group
            // is passed over.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        // For image/png, the line "image/png=a.desktop;b.desktop;" gives a.desktop and b.desktop;
        // the empty part after the last semicolon is skipped. The "=" in the prefix keeps a longer
        // type name from matching. The first matching line ends the search.
        if (inGroup && line.startsWith(prefix))
            return line.mid(prefix.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

QString XdgMimeDefaultOpener::ownApplication() const { return QStringLiteral("morvex.desktop"); }

std::optional<QString> XdgMimeDefaultOpener::defaultApplication(const QString& mimeType) const
{
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The wait also returns false when the tool could not be started, so a missing xdg-mime, a
    // timeout and a failed run all give no answer. After a timeout the destructor of `query` kills
    // the tool.
    if (!query.waitForFinished(queryTimeoutMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    const QString answer = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

bool XdgMimeDefaultOpener::isInstalled(const QString& application) const
{
    // An application is named by its file name alone. Refusing a slash keeps locate() from
    // following a relative path such as "../x.desktop" out of the applications folders.
    return !application.contains(QLatin1Char('/'))
        && !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, application).isEmpty();
}

std::optional<QString> XdgMimeDefaultOpener::systemImageViewer() const
{
    const QString type = QStringLiteral("image/png");
    const auto usable = [&](const QString& app) { return app != ownApplication() && isInstalled(app); };

    QStringList candidates;
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The user's own list is left out because it holds the user's choice, which may be Morvex;
    // wanted here is the default that the system brings.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (folder != userConfig)
            candidates += listedApplications(folder + QStringLiteral("/mimeapps.list"), QStringLiteral("Default Applications"), type);
    }
    const QString userApps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QStringList appFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : appFolders) {
        if (folder == userApps)
            continue;
        candidates += listedApplications(folder + QStringLiteral("/mimeapps.list"), QStringLiteral("Default Applications"), type);
        candidates += listedApplications(folder + QStringLiteral("/defaults.list"), QStringLiteral("Default Applications"), type);
    }
    // The caches come last since they list the applications that declare the type, without naming
    // a preferred one. The user's folder is included this time, so a viewer installed only for
    // this user can still be found.
    for (const QString& folder : appFolders)
        candidates += listedApplications(folder + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), type);
    for (const QString& app : candidates) {
        if (usable(app))
            return app;
    }
    return std::nullopt;
}

void XdgMimeDefaultOpener::setDefaultApplication(const QString& application, const QString& mimeType,
                                                 std::function<void(const std::optional<QString>&)> done)
{
    auto* change = new QProcess(QCoreApplication::instance()); // deletes itself when answered
    QObject::connect(change, &QProcess::finished, change, [change, done](int exitCode, QProcess::ExitStatus status) {
        change->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0) {
            done(std::nullopt);
            return;
        }
        const QString why = QString::fromUtf8(change->readAllStandardError()).trimmed();
        done(why.isEmpty() ? QStringLiteral("xdg-mime ended with status %1").arg(exitCode) : why);
    });
    QObject::connect(change, &QProcess::errorOccurred, change, [change, done](QProcess::ProcessError error) {
        // A crash raises both signals and is left to the finished handler. A failed start never
        // raises finished, so it is answered here, and `done` is called from just one of the two
        // handlers.
        if (error != QProcess::FailedToStart)
            return;
        change->deleteLater();
        done(QStringLiteral("xdg-mime could not be started: ") + change->errorString());
    });
    // Started only after both handlers are connected, so that a failure raised during start() is
    // not missed.
    change->start(tool, {QStringLiteral("default"), application, mimeType});
}

} // namespace Platform::Linux
