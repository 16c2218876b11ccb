/*
 * Checks how page addresses are built from a site root, how a stored root is accepted or refused,
 * and how a page reaches the browser. The first two are table tests on functions that take their
 * input as arguments. The last goes through the service registry, where the fake workspace records
 * the addresses it was given.
 */
#include "Utilities/AuthConfig.h"

#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

namespace {

TEST(AuthConfig, PagePathsFollowTheRootPathWithoutDoublingOneSlash)
{
    // One trailing slash of the root path goes before the page path is appended, so /morvex//
    // keeps one and gives /morvex//terms. Port and query stay, with the query ending up behind the
    // new path.
    const struct {
        const char* root;
        const char* page;
        const char* expected;
    } cases[] = {
        {"https://morvex.app", "/features", "https://morvex.app/features"},
        {"https://morvex.app/", "/privacy", "https://morvex.app/privacy"},
        {"https://example.org/morvex", "/terms", "https://example.org/morvex/terms"},
        {"https://example.org/morvex/", "/terms", "https://example.org/morvex/terms"},
        {"https://example.org/morvex//", "/terms", "https://example.org/morvex//terms"}, // one slash only
        {"https://example.org:8443/?ref=app", "/features", "https://example.org:8443/features?ref=app"},
    };
    for (const auto& c : cases) {
        const QUrl page = AuthConfig::webPage(QUrl(c.root), QString::fromLatin1(c.page));
        EXPECT_EQ(page.toString(), QString::fromLatin1(c.expected)) << c.root;
    }
}

TEST(AuthConfig, OnlyASecureStoredRootReplacesTheBuiltInSite)
{
    // Surrounding spaces are trimmed first. A root that is missing, empty, not https or without a
    // host falls back to the built-in one.
    const struct {
        std::optional<QString> stored;
        const char* expected;
    } cases[] = {
        {std::nullopt, "https://morvex.app"},
        {"https://help.example.org/morvex", "https://help.example.org/morvex"},
        {"  https://help.example.org  ", "https://help.example.org"},
        {"http://help.example.org", "https://morvex.app"},
        {"https:///no-host", "https://morvex.app"},
        {"not a web address", "https://morvex.app"},
        {"", "https://morvex.app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthConfig::siteRoot(c.stored).toString(), QString::fromLatin1(c.expected))
            << c.stored.value_or("(none)").toStdString();
}

TEST(AuthConfig, OpensPagesOfTheProductSiteInTheBrowser)
{
    EXPECT_EQ(AuthConfig::productionURL(), QUrl("https://morvex.app"));
    EXPECT_TRUE(AuthConfig::openWebPage(QStringLiteral("/features")));
    const auto workspace =
        std::dynamic_pointer_cast<Platform::Fake::FakeWorkspace>(Platform::services().find<Platform::Workspace>());
    EXPECT_EQ(workspace->openedUrls(), QList<QUrl>{QUrl("https://morvex.app/features")});
}

} // namespace
