#include "Platform/Linux/LinuxWorkspace.h"

#include "Platform/Linux/GioApplicationDatabase.h"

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
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        startXdgOpen(folder);
        return;
    }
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

std::optional<WorkspaceApplication> LinuxWorkspace::defaultApplication(const QString& mimeType)
{
    return GioApplicationDatabase::defaultFor(mimeType);
}

std::vector<WorkspaceApplication> LinuxWorkspace::applications(const QString& mimeType)
{
    return GioApplicationDatabase::allFor(mimeType);
}

bool LinuxWorkspace::openFile(const QString& filePath, const QString& applicationId)
{
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile())
        return false;
    return GioApplicationDatabase::launch(applicationId, filePath);
}

bool LinuxWorkspace::canComposeMailWithAttachment()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

bool LinuxWorkspace::composeMailWithAttachment(const QString& filePath)
{
    if (!QFileInfo(filePath).isAbsolute() || !QFileInfo(filePath).isFile())
        return false;
    // An argument list, never a shell; the path is absolute, so it never reads as an option.
    return QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), filePath});
}

} // namespace Platform::Linux
