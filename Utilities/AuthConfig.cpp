/*
 * Builds web page addresses from one site root and opens them through the desktop. The root comes
 * from the stored setting if siteRoot accepts it, and is fixed for the life of the process, so a
 * later change to the setting shows only after a restart.
 */
#include "Utilities/AuthConfig.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/PreferenceKeys.h"

QUrl AuthConfig::siteRoot(const std::optional<QString>& stored)
{
    if (stored) {
        const QUrl url(stored->trimmed(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            return url;
    }
    return QUrl(QString::fromLatin1(builtInSite));
}

const QUrl& AuthConfig::productionURL()
{
    static const QUrl root = [] {
        const auto defaults = Platform::services().find<Platform::DefaultsStore>();
        return siteRoot(defaults ? defaults->string(PreferenceKeys::productWebsiteURL) : std::nullopt);
    }();
    return root;
}

QUrl AuthConfig::webPage(const QString& path) { return webPage(productionURL(), path); }

QUrl AuthConfig::webPage(const QUrl& root, const QString& path)
{
    if (!root.isValid())
        return root;
    QUrl page = root;
    QString base = root.path();
    // A root path of "/app/" and a page "/help" give "/app/help"; without the cut the slash would
    // be doubled.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1); // one only
    page.setPath(base + path);
    return page.isValid() ? page : root;
}

bool AuthConfig::openWebPage(const QString& path)
{
    const auto workspace = Platform::services().find<Platform::Workspace>();
    return workspace && workspace->openUrl(webPage(path));
}
