#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The addresses of the product's web pages.
class AuthConfig {
public:
    AuthConfig() = delete;

    static constexpr const char* builtInSite = "https://morvex.app";

    // The site's root: the one stored under "productWebsiteURL", read once on first use.
    static const QUrl& productionURL();

    // A stored root when it is an absolute https address with a host, else the built-in one.
    static QUrl siteRoot(const std::optional<QString>& stored);

    // The page's address on the site; `path` begins with "/".
    static QUrl webPage(const QString& path);
    static QUrl webPage(const QUrl& root, const QString& path);

    // Hands the page's address to the desktop's browser.
    static bool openWebPage(const QString& path);
};
