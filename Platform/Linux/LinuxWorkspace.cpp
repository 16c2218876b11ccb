/*
 * Carries out desktop requests by handing them to helper programs, the session bus or GIO. Opening
 * and mailing start a detached process and return at once, so their result tells only whether the
 * helper started. Revealing a file is queued to the main thread and falls back to opening the
 * folder, while reading the desktop picture waits for its child process and parses what it
 * printed.
 */
#include "Platform/Linux/LinuxWorkspace.h"

#include "Platform/Linux/GioApplications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

namespace Platform::Linux {

namespace {

bool startXdgOpen(const QUrl& url)
{
    // An argument list, never a shell: the URL cannot become a command.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

void showItems(const QString& filePath)
{
    const QUrl file = QUrl::fromLocalFile(filePath);
    // Worked out before the call because both fallbacks need it: for /home/a/x.png it is /home/a.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and then a startup id, so both arguments are sent, in this
    // order.
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        startXdgOpen(folder);
        return;
    }
    // The reply comes after this function has returned, so the watcher is owned by qApp and the
    // lambda copies the folder. The watcher deletes itself once the reply or error is handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (watcher->isError())
            startXdgOpen(folder);
        watcher->deleteLater();
    });
}

} // namespace

bool LinuxWorkspace::openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return startXdgOpen(url);
}

bool LinuxWorkspace::revealInFileManager(const QString& filePath)
{
    if (filePath.isEmpty() || !qApp)
        return false;
    // D-Bus replies arrive on the main thread's loop, so the call is made there.
    QMetaObject::invokeMethod(qApp, [filePath] { showItems(filePath); }, Qt::QueuedConnection);
    // True means the request was queued; a later failure on the bus is not reported to the caller.
    return true;
}

std::optional<QString> LinuxWorkspace::fileFromSettingValue(const QString& printed)
{
    QString value = printed.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\''))
        value = value.mid(1, value.size() - 2);
    const QUrl url(value);
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return url.toLocalFile();
}

std::optional<QString> LinuxWorkspace::desktopPictureFile()
{
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri")});
    // Blocks the caller for up to two seconds. A program that cannot be started, a time-out, a
    // crash and a non-zero exit all end here, and the kill with its short wait ends a child still
    // running before the QProcess is destroyed.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(500);
        return std::nullopt;
    }
    return fileFromSettingValue(QString::fromUtf8(process.readAllStandardOutput()));
}

bool LinuxWorkspace::composeMail(const QUrl& mailto)
{
    if (!mailto.isValid() || mailto.scheme() != QLatin1String("mailto"))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-email"), {mailto.toString(QUrl::FullyEncoded)});
}

QList<Workspace::Application> LinuxWorkspace::applicationsFor(const QString& mimeType)
{
    return GioApplications::forType(mimeType);
}

bool LinuxWorkspace::openWith(const QString& applicationId, const QString& filePath)
{
    return GioApplications::launch(applicationId, filePath);
}

bool LinuxWorkspace::canComposeMailWithAttachment()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

bool LinuxWorkspace::composeMailWithAttachment(const QString& filePath)
{
    const QFileInfo file(filePath);
    // isFile() turns away folders and missing paths, and the lookup of xdg-email is repeated here,
    // so callers need not have asked first.
    if (!file.isFile() || !canComposeMailWithAttachment())
        return false;
    // An argument list, never a shell; an absolute path cannot be read as an option.
    return QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), file.absoluteFilePath()});
}

} // namespace Platform::Linux
