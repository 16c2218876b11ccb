/*
 * Checks how the shared capture engine turns the window server's state into a permission, a named
 * problem or a list of content. The tests set access, displays and windows on the fake server,
 * then ask the engine, which reflects the current state at each call. A content query that cannot
 * be met reports its failure through the future, as an exception of one fixed kind.
 */
#include "Capture/CaptureEngine.h"
#include "Capture/CaptureError.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include <gtest/gtest.h>

namespace {

Platform::Fake::FakeWindowServer& server()
{
    return Platform::services().get<Platform::Fake::FakeWindowServer>();
}

void expectNoContent(QFuture<ShareableContent> future)
{
    try {
        // The failure is stored in the future and rethrown here. An exception of another type is
        // not caught and fails the calling test.
        future.waitForFinished();
        FAIL() << "the query should have failed";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error, CaptureError(CaptureError::Code::noContent));
        EXPECT_EQ(error.description(), "Couldn't read the contents of the screen.");
    }
}

} // namespace

TEST(CaptureEngine, PermissionFollowsTheServersAccessAndADisplayThatCannotBeGrabbedIsNamedAsTheProblem)
{
    EXPECT_TRUE(CaptureEngine::shared().hasPermission());
    EXPECT_EQ(CaptureEngine::shared().accessProblem(), std::nullopt);
    server().setAccess(Platform::CaptureAccess::denied);
    EXPECT_FALSE(CaptureEngine::shared().hasPermission());
    // A plain refusal has no problem text; only the unsupported display below gets one.
    EXPECT_EQ(CaptureEngine::shared().accessProblem(), std::nullopt);
    server().setAccess(Platform::CaptureAccess::unsupportedDisplay);
    EXPECT_FALSE(CaptureEngine::shared().hasPermission());
    EXPECT_EQ(CaptureEngine::shared().accessProblem(),
              QStringLiteral("Screen grabs need a 24- or 32-bit display. Morvex cannot take screenshots on this one."));
    // With a display present, the query can only fail because of the access, not for want of a
    // screen.
    server().addDisplay({7, {}, Platform::Rect(0, 0, 100, 100), {}, {}, 1, true});
    expectNoContent(CaptureEngine::shared().shareableContent());
    // Comes last, as the steps above need the server. With none installed the engine reports no
    // permission instead of failing.
    Platform::services().uninstall<Platform::WindowServer>();
    EXPECT_FALSE(CaptureEngine::shared().hasPermission());
    EXPECT_EQ(CaptureEngine::shared().accessProblem(), std::nullopt);
}

TEST(CaptureEngine, ContentListsDisplaysAndOnScreenWindowsOnly)
{
    server().addDisplay({7, {}, Platform::Rect(0, 0, 100, 100), {}, {}, 1, true});
    Platform::WindowInfo shown;
    shown.id = 1;
    shown.onScreen = true;
    Platform::WindowInfo minimised;
    minimised.id = 2;
    server().addWindow(shown, QColor(Qt::red));
    // This window leaves onScreen at its default, and that alone must keep it out of the list.
    server().addWindow(minimised, QColor(Qt::blue));

    // result() waits for the query to finish, so no event loop is needed.
    const ShareableContent content = CaptureEngine::shared().shareableContent().result();
    ASSERT_EQ(content.displays.size(), 1);
    EXPECT_EQ(content.displays[0].id, 7u);
    ASSERT_EQ(content.windows.size(), 1);
    EXPECT_EQ(content.windows[0].id, 1u);
}

TEST(CaptureEngine, QueryFailsWithNoContent)
{
    // No displays at all.
    expectNoContent(CaptureEngine::shared().shareableContent());
    // No access.
    server().addDisplay({7, {}, Platform::Rect(0, 0, 100, 100), {}, {}, 1, true});
    // The display just added rules out the first cause, leaving the refused access as the reason
    // for the same error.
    server().setAccess(Platform::CaptureAccess::denied);
    expectNoContent(CaptureEngine::shared().shareableContent());
}
