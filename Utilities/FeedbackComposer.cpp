/*
 * Gathers the support address, the program's version and the system's, forms a mailto URL from
 * them and hands it to the workspace. open() runs the whole chain. body(), mailURL(),
 * supportAddress() and fromOsRelease() work on their arguments alone, while systemVersion() reads
 * the os-release files and the kernel version.
 */
#include "Utilities/FeedbackComposer.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/PreferenceKeys.h"
#include "Utilities/BundleInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVersionNumber>

namespace {

void setVersion(FeedbackComposer::SystemVersion& system, const QString& text)
{
    // Only the leading numbers count and missing parts read 0: "24.04" becomes 24, 4, 0 and
    // "6.8.0-45-generic" becomes 6, 8, 0. Leading zeros are lost, so the mail shows 24.4.0.
    const QVersionNumber number = QVersionNumber::fromString(text.trimmed());
    system.major = number.majorVersion();
    system.minor = number.minorVersion();
    system.patch = number.microVersion();
}

// os-release values may be quoted with single or double quotes.
QString unquoted(QString value)
{
    value = value.trimmed();
    // The length test keeps a lone quote from serving as both its opening and its closing one.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

void FeedbackComposer::open()
{
    const auto defaults = Platform::services().find<Platform::DefaultsStore>();
    const QString address = supportAddress(defaults ? defaults->string(PreferenceKeys::supportEmailAddress) : std::nullopt);
    const QUrl url = mailURL(address, body(BundleInfo::shortVersion(), BundleInfo::buildNumber(), systemVersion()));
    const auto workspace = Platform::services().find<Platform::Workspace>();
    if (url.isValid() && workspace)
        workspace->composeMail(url);
}

QString FeedbackComposer::body(const std::optional<QString>& version, const std::optional<QString>& build,
                               const SystemVersion& system)
{
    return QStringLiteral("\n\n\nMorvex ") + version.value_or(QStringLiteral("1.0")) + QStringLiteral(" (")
        + build.value_or(QStringLiteral("0")) + QStringLiteral(") \u00B7 ") + system.name + QLatin1Char(' ')
        + QString::number(system.major) + QLatin1Char('.') + QString::number(system.minor) + QLatin1Char('.')
        + QString::number(system.patch);
}

QUrl FeedbackComposer::mailURL(const QString& address, const QString& body)
{
    // An empty path would still make a mailto URL, only one without a recipient.
    if (address.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Every character but the unreserved ones is percent-encoded, line feeds included.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(QString::fromLatin1(subject)) + "&body="
        + QUrl::toPercentEncoding(body);
    // The texts are already encoded, so an "&" or "#" in them cannot start another field or end
    // the query.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString FeedbackComposer::supportAddress(const std::optional<QString>& stored)
{
    // One "@" with text on both sides and no spaces, list separators or URL delimiters, so a
    // comma-separated pair of addresses fails and the built-in one is used.
    static const QRegularExpression single(QStringLiteral("^[^@\\s?#&/,;:<>\"]+@[^@\\s?#&/,;:<>\"]+$"));
    if (stored) {
        const QString address = stored->trimmed();
        if (single.match(address).hasMatch())
            return address;
    }
    return QString::fromLatin1(builtInAddress);
}

FeedbackComposer::SystemVersion FeedbackComposer::systemVersion()
{
    // The first file that opens and holds a NAME wins; one that opens without it does not end the
    // search.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const auto system = fromOsRelease(QString::fromUtf8(file.readAll())))
            return *system;
    }
    SystemVersion kernel;
    kernel.name = QStringLiteral("Linux");
    setVersion(kernel, QSysInfo::kernelVersion());
    return kernel;
}

std::optional<FeedbackComposer::SystemVersion> FeedbackComposer::fromOsRelease(const QString& text)
{
    SystemVersion system;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and those with nothing before it. The split is at the first "=",
        // so a value may contain more of them.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The whole key is compared, so PRETTY_NAME is not taken for NAME. When a key occurs
        // twice, the later line wins.
        if (key == QLatin1String("NAME"))
            system.name = unquoted(line.mid(equals + 1));
        else if (key == QLatin1String("VERSION_ID"))
            setVersion(system, unquoted(line.mid(equals + 1)));
    }
    // A missing VERSION_ID is accepted and leaves the version at 0.0.0.
    if (system.name.isEmpty())
        return std::nullopt;
    return system;
}
