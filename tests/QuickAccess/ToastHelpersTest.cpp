/*
 * Checks the ToastController helpers that need no controller object: which payloads earn an "Open
 * link" button, the texts for copied QR codes, and the shortening of paths under the home folder.
 * They are called directly with literal input and compared with the exact result. Only the link
 * button's handler reaches outside, through the workspace service, so that test installs a fake
 * one first.
 */
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastController.h"

#include <gtest/gtest.h>

namespace {

// Only http and https payloads get a button, whatever the case of the scheme. The payload is
// judged exactly as it was read, so a blank in front or inside is enough to lose the button.
TEST(ToastLinkTest, OnlyWebLinksGetAButton)
{
    struct Case {
        const char* payload;
        bool button;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c", true},
        {"HTTP://EXAMPLE.COM", true},
        {"http://example.com/path with space", false}, // strict parsing refuses the blank
        {" https://example.com", false},               // used unchanged: no trimming
        {"mailto:someone@example.com", false},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"example.com", false},
        {"just some text", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<ToastAction> action = ToastController::openLink(QString::fromUtf8(c.payload));
        EXPECT_EQ(action.has_value(), c.button) << c.payload;
        if (action) {
            EXPECT_EQ(action->title, QStringLiteral("Open link"));
        }
    }
}

TEST(ToastLinkTest, ButtonOpensTheLinkThroughTheWorkspace)
{
    auto workspace = std::make_shared<Platform::Fake::FakeWorkspace>();
    // Installed before the action is created and run, so the handler finds the fake. The test
    // keeps its own pointer to read back which addresses were opened.
    Platform::services().install<Platform::Workspace>(workspace);
    const std::optional<ToastAction> action = ToastController::openLink(QStringLiteral("https://example.com/x"));
    ASSERT_TRUE(action);
    action->handler();
    EXPECT_EQ(workspace->openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/x"))});
}

TEST(ToastQRTextTest, MessageAndDetail)
{
    // Zero is worded like one, so the number appears only from two codes on, as the case of three
    // shows.
    EXPECT_EQ(ToastController::qrMessage(0), QStringLiteral("QR code copied"));
    EXPECT_EQ(ToastController::qrMessage(1), QStringLiteral("QR code copied"));
    EXPECT_EQ(ToastController::qrMessage(3), QStringLiteral("3 QR codes copied"));
    EXPECT_EQ(ToastController::qrDetail({}), std::nullopt);
    EXPECT_EQ(ToastController::qrDetail({QStringLiteral("one")}), QStringLiteral("one"));
    // Only the first text is quoted and the rest are counted: three texts give 3 - 1 = 2 more.
    EXPECT_EQ(ToastController::qrDetail({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
              QStringLiteral("a  (+2 more)"));
}

TEST(ToastHomeTest, HomeFolderBecomesATilde)
{
    const QString home = QStringLiteral("/home/ada");
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/home/ada/Pictures/a.png"), home),
              QStringLiteral("~/Pictures/a.png"));
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/home/ada"), home), QStringLiteral("~"));
    // A trailing slash on the home folder makes no difference; the result still has exactly one
    // slash after the tilde.
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/home/ada/x"), QStringLiteral("/home/ada/")),
              QStringLiteral("~/x"));
    // "/home/adam" begins with the same letters as "/home/ada", so a bare prefix test would give
    // "~m/a.png". The match has to end at a path separator.
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/home/adam/a.png"), home),
              QStringLiteral("/home/adam/a.png"));
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/tmp/a.png"), home), QStringLiteral("/tmp/a.png"));
    // With the root as home, every absolute path would match, so nothing is shortened.
    EXPECT_EQ(ToastController::abbreviatingHome(QStringLiteral("/a.png"), QStringLiteral("/")),
              QStringLiteral("/a.png"));
}

} // namespace
