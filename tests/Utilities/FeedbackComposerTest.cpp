/*
 * Checks the pieces of a feedback mail and then the whole path. A system version can be read from
 * os-release text; it goes into the body with the version and build, and the body goes with an
 * address into a mailto URL. Those steps get their input as arguments. open gathers it itself, so
 * the last test stores an address and reads the composed mail back from the fake workspace.
 */
#include "Utilities/FeedbackComposer.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/PreferenceKeys.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Fixed, so that the expected texts do not depend on the machine running the tests.
const FeedbackComposer::SystemVersion debian{QStringLiteral("Debian GNU/Linux"), 12, 4, 0};

TEST(FeedbackComposer, BodyNamesVersionBuildAndSystemAfterThreeEmptyLines)
{
    // A missing version becomes 1.0 and a missing build 0, so the line keeps its shape.
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        const char* expected;
    } cases[] = {
        {"2.1", "57", "\n\n\nMorvex 2.1 (57) \u00B7 Debian GNU/Linux 12.4.0"},
        {"2.1", std::nullopt, "\n\n\nMorvex 2.1 (0) \u00B7 Debian GNU/Linux 12.4.0"},
        {std::nullopt, "57", "\n\n\nMorvex 1.0 (57) \u00B7 Debian GNU/Linux 12.4.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackComposer::body(c.version, c.build, debian), QString::fromUtf8(c.expected));
}

TEST(FeedbackComposer, MailUrlCarriesSubjectThenBodyPercentEncoded)
{
    const QString body = FeedbackComposer::body("2.1", "57", debian);
    const QUrl url = FeedbackComposer::mailURL(QStringLiteral("help@example.org"), body);
    ASSERT_TRUE(url.isValid());
    // In the fully encoded form a line break is %0A and the middle dot its two UTF-8 bytes,
    // %C2%B7. Parentheses and the slash are encoded too.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "mailto:help@example.org?subject=Morvex%20Feedback&body=%0A%0A%0AMorvex%202.1%20%2857%29%20%C2%B7%20"
              "Debian%20GNU%2FLinux%2012.4.0");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Morvex Feedback");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), body);

    // Without a recipient the URL is invalid, so a caller can tell that there is nothing to open.
    EXPECT_FALSE(FeedbackComposer::mailURL(QString(), body).isValid());
}

TEST(FeedbackComposer, OnlyASingleStoredAddressReplacesTheBuiltInOne)
{
    // Spaces around an address are trimmed. A query part, a comma or a missing at sign rules the
    // whole value out, and the built-in address is used.
    const struct {
        std::optional<QString> stored;
        const char* expected;
    } cases[] = {
        {std::nullopt, "support@morvex.app"},
        {"", "support@morvex.app"},
        {" help@example.org ", "help@example.org"},
        {"help@example.org?cc=other@example.org", "support@morvex.app"},
        {"one@example.org, two@example.org", "support@morvex.app"},
        {"no-at-sign", "support@morvex.app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackComposer::supportAddress(c.stored), QString::fromUtf8(c.expected))
            << c.stored.value_or("(none)").toStdString();
}

TEST(FeedbackComposer, SystemVersionComesFromOsRelease)
{
    // Values may stand in double quotes, single quotes or none. 22.04 gives major 22 and minor 4;
    // missing parts become 0, as does a missing VERSION_ID. Without NAME there is no result.
    const struct {
        const char* text;
        std::optional<std::tuple<const char*, int, int, int>> expected;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         std::tuple{"Debian GNU/Linux", 12, 0, 0}},
        {"NAME='Ubuntu'\nVERSION_ID=22.04\n", std::tuple{"Ubuntu", 22, 4, 0}},
        {"NAME=Arch Linux\nBUILD_ID=rolling\n", std::tuple{"Arch Linux", 0, 0, 0}},
        {"VERSION_ID=1.2.3\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto system = FeedbackComposer::fromOsRelease(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, since the code below reads both optionals.
        ASSERT_EQ(system.has_value(), c.expected.has_value());
        if (!system)
            continue;
        const auto& [name, major, minor, patch] = *c.expected;
        EXPECT_EQ(system->name, QString::fromUtf8(name));
        EXPECT_EQ(std::tuple(system->major, system->minor, system->patch), std::tuple(major, minor, patch));
    }
}

TEST(FeedbackComposer, OpenHandsOneMessageToTheMailApplication)
{
    // Stored before the call, because open takes the address from the defaults store.
    Platform::services().get<Platform::DefaultsStore>().set(PreferenceKeys::supportEmailAddress,
                                                             QStringLiteral("help@example.org"));
    FeedbackComposer::open();
    const auto workspace =
        std::dynamic_pointer_cast<Platform::Fake::FakeWorkspace>(Platform::services().find<Platform::Workspace>());
    const QList<QUrl> mails = workspace->composedMails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.front().path(), "help@example.org");
    const QString body = QUrlQuery(mails.front()).queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("\n\n\nMorvex ")) << body.toStdString();
    // The message goes out as a composed mail only, not as an opened address as well.
    EXPECT_TRUE(workspace->openedUrls().isEmpty());
}

} // namespace
