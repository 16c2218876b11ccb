// The desktop-entry back ends against the private XDG folders of the test run.

#include "Platform/ApplicationEvents.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "Platform/Linux/XdgMimeDefaultOpener.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using Platform::LoginItemService;

using TestSupport::readFile;
using TestSupport::writeFile;

// The program path holds both a space and double quotes, so this covers the entry file's quoting
// as well as the register, hide, re-register and unregister cycle. The steps share one file, and
// each one starts from the state the previous one left.
TEST(XdgAutostartLoginItem, RoundTripWithAQuotedProgramAndTheAutostartFlag)
{
    Platform::Linux::XdgAutostartLoginItem item(QStringLiteral("/opt/my \"tools\"/morvex"));
    const QString path = Platform::Linux::XdgAutostartLoginItem::entryPath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/")));
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);

    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled);
    // Two levels of escaping meet here: quoting the Exec argument puts one backslash before each
    // inner quote, and the escaping of string values in a desktop entry doubles it. The raw string
    // therefore expects two backslashes in the file.
    EXPECT_TRUE(readFile(path).contains(R"(Exec="/opt/my \\"tools\\"/morvex" --autostart)")) << readFile(path).constData();

    // Switched off by the user in the desktop's own settings.
    writeFile(path, readFile(path) + "Hidden=true\n");
    // The file still exists at this point, so status() has to read its content and not just test
    // for its presence. Registering again must also drop the Hidden line, or the next check would
    // fail.
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemService::Status::enabled) << "written afresh";

    ASSERT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(item.status(), LoginItemService::Status::notRegistered);
    EXPECT_EQ(item.unregisterItem(), std::nullopt) << "nothing to remove is no failure";
}

TEST(XdgMimeDefaultOpener, MakesAnInstalledApplicationTheDefaultThroughXdgMime)
{
    // Setting a default goes through the xdg-mime program, so without it the callback could not
    // report success.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed (scripts/deps installs xdg-utils)";
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=M\nExec=true %F\nMimeType=image/png;image/jpeg;\n";
    // Both entries have the same content and claim image/png, so only their file names tell them
    // apart.
    writeFile(apps + QStringLiteral("/morvex.desktop"), entry);
    writeFile(apps + QStringLiteral("/viewer.desktop"), entry);

    Platform::Linux::XdgMimeDefaultOpener opener;
    EXPECT_TRUE(opener.isInstalled(QStringLiteral("viewer.desktop")));
    EXPECT_FALSE(opener.isInstalled(QStringLiteral("absent.desktop")));
    // This relative path leads back to the viewer.desktop written above, so a plain file lookup
    // would find it. An id that contains a path must be refused even then.
    EXPECT_FALSE(opener.isInstalled(QStringLiteral("../applications/viewer.desktop")));
    EXPECT_NE(opener.systemImageViewer(), std::optional<QString>(opener.ownApplication()));

    // The second pass starts with viewer.desktop as the default, which shows that an existing
    // choice is replaced and not just filled in.
    for (const QString& app : {QStringLiteral("viewer.desktop"), opener.ownApplication()}) {
        // The outer optional tells whether the callback has run, the inner one carries its error.
        // A success is thus an outer value holding nullopt, distinct from no answer yet.
        std::optional<std::optional<QString>> answer;
        opener.setDefaultApplication(app, QStringLiteral("image/png"), [&](const std::optional<QString>& error) { answer = error; });
        // The wait must be an ASSERT, because the next line dereferences the answer.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, std::nullopt);
        EXPECT_EQ(opener.defaultApplication(QStringLiteral("image/png")), app);
    }
}

TEST(LaunchRequest, ReadsTheAutostartFlagAndFilesFromTheArguments)
{
    const struct {
        const char* name;
        QStringList arguments;
        bool atLogin;
        QList<QUrl> files;
    } cases[] = {
        {"nothing", {QStringLiteral("morvex")}, false, {}},
        {"login", {QStringLiteral("morvex"), QStringLiteral("--autostart")}, true, {}},
        {"relative and absolute paths", {QStringLiteral("morvex"), QStringLiteral("a/../b.png"), QStringLiteral("/x/c.jpg")}, false,
         {QUrl::fromLocalFile(QStringLiteral("/work/b.png")), QUrl::fromLocalFile(QStringLiteral("/x/c.jpg"))}},
        {"file URLs kept, others dropped",
         {QStringLiteral("morvex"), QStringLiteral("file:///x/d%20e.png"), QStringLiteral("https://example.com/f.png"),
          QStringLiteral("--unknown")},
         false, {QUrl::fromLocalFile(QStringLiteral("/x/d e.png"))}},
        {"Qt's own options with their values",
         {QStringLiteral("morvex"), QStringLiteral("-platform"), QStringLiteral("x"), QStringLiteral("--display"),
          QStringLiteral(":1"), QStringLiteral("-style=fusion"), QStringLiteral("-reverse"), QStringLiteral("a.png")},
         false, {QUrl::fromLocalFile(QStringLiteral("/work/a.png"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Relative paths resolve against the given folder: a/../b.png with /work becomes
        // /work/b.png. The program name in front is not a file, and neither is the x after
        // -platform, while -reverse takes no value and leaves a.png as a file.
        const auto request = Platform::LaunchRequest::fromArguments(c.arguments, QStringLiteral("/work"));
        EXPECT_EQ(request.atLogin, c.atLogin);
        EXPECT_EQ(request.files, c.files);
    }
}

} // namespace
