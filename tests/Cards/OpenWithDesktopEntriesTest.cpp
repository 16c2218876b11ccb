// "Open With" over the desktop's own application database: desktop entries and mimeapps.list
// in private XDG folders, read by the Linux workspace, and an application really started.

#include "CardTestSupport.h"

#include "Platform/Linux/LinuxWorkspace.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The desktop entries are written once for the whole suite, while each test gets a new controller
// that reads them through the real workspace.
struct OpenWithDesktopEntriesTest : CardControllerTest {
    // Written before anything in this process asks the database: it reads its folders once.
    static inline QTemporaryDir* fixture = nullptr;
    // The bus address from before the suite, put back when it ends.
    static inline QByteArray savedBus;

    // The file in which the fixture's application leaves its arguments; its appearance proves that
    // the application really ran.
    static QString record() { return fixture->filePath(QStringLiteral("opened")); }
    static QString applications() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications"); }
    // The desktop's index of which entries open which type, as update-desktop-database keeps it.
    static inline QMap<QString, QString> mimeCache;

    // Writes one desktop entry and notes it in the index under each of its types. For
    // "image/png;image/jpeg;" the file name is added to both lists, and the empty part after the
    // last semicolon is skipped.
    static void entry(const QString& file, const QString& name, const QString& types)
    {
        QDir().mkpath(applications());
        for (const QString& type : types.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            mimeCache[type] += file + QLatin1Char(';');
        // Only %1, %2 and %3 are filled in here. The %u has no digit, so arg leaves it in the Exec
        // line as the field code for the URL to open.
        TestSupport::writeFile(applications() + QLatin1Char('/') + file,
                               QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=image-viewer\n"
                                              "Exec=%2 %u\nMimeType=%3\n")
                                   .arg(name, fixture->filePath(QStringLiteral("record")), types)
                                   .toUtf8());
    }

    static void SetUpTestSuite()
    {
        fixture = new QTemporaryDir;
        ASSERT_TRUE(fixture->isValid());
        // No system entries: only the fixture's.
        qputenv("XDG_DATA_DIRS", fixture->filePath(QStringLiteral("system")).toUtf8());
        // No session bus to tell of the launch, and none started for it.
        savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + fixture->filePath(QStringLiteral("no-bus")).toUtf8());
        const QString script = fixture->filePath(QStringLiteral("record"));
        // The script prints each argument on a line of its own into the record file.
        TestSupport::writeFile(script, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") + record().toUtf8() + "\"\n");
        // Without the owner's execute permission the Exec line could not start the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Two entries share the name Alpha Draw under different files, and both must be listed.
        // Text Editor takes no image type and must not turn up in a menu.
        entry(QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), QStringLiteral("image/png;"));
        entry(QStringLiteral("zeta-paint.desktop"), QStringLiteral("zeta Paint"), QStringLiteral("image/png;image/jpeg;"));
        entry(QStringLiteral("alpha-draw.desktop"), QStringLiteral("Alpha Draw"), QStringLiteral("image/png;"));
        entry(QStringLiteral("alpha-draw-classic.desktop"), QStringLiteral("Alpha Draw"), QStringLiteral("image/png;"));
        entry(QStringLiteral("morvex.desktop"), QStringLiteral("Morvex"), QStringLiteral("image/png;image/jpeg;"));
        entry(QStringLiteral("text-editor.desktop"), QStringLiteral("Text Editor"), QStringLiteral("text/plain;"));
        // Written after the last entry, when the lists are complete. The JPEG line, for example,
        // reads image/jpeg=zeta-paint.desktop;morvex.desktop;
        QByteArray cache = "[MIME Cache]\n";
        for (auto it = mimeCache.cbegin(); it != mimeCache.cend(); ++it)
            cache += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
        TestSupport::writeFile(applications() + QStringLiteral("/mimeinfo.cache"), cache);
        TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
                               "[Default Applications]\nimage/png=viewer.desktop\nimage/jpeg=morvex.desktop\n");
    }
    static void TearDownTestSuite()
    {
        qunsetenv("XDG_DATA_DIRS");
        // An unset variable reads as empty too, so it is removed again rather than set to an empty
        // value.
        if (savedBus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
        delete fixture;
        fixture = nullptr;
    }

    QTemporaryDir saves;

    // Does not call the base SetUp: the controller is built here from the rig's environment with
    // the workspace replaced by the real Linux one.
    void SetUp() override
    {
        rig.reduceMotion = true;
        CardEnvironment env = rig.environment();
        env.workspace = std::make_shared<Platform::Linux::LinuxWorkspace>();
        controller = std::make_unique<QuickAccessController>(env);
    }
    // A card whose capture was saved under the name.
    QUuid savedCard(const QString& name)
    {
        const QUuid id = show();
        const QString path = saves.filePath(name);
        // The bytes are the same for every name and are no image, so it is the file's suffix that
        // leads to different applications.
        TestSupport::writeFile(path, "image");
        // Set on the pile directly, which gives the card a saved file without going through a
        // save.
        controller->hostForCard(id)->pile().setSavedURL(path, id);
        return id;
    }
    // Asks the card for its context menu and returns the submenu under "Open With", or null when
    // there is no such item.
    QMenu* openWith(const QUuid& id)
    {
        for (QAction* a : card(id)->actions.contextMenu()->actions()) {
            if (a->text() == QStringLiteral("Open With"))
                return a->menu();
        }
        return nullptr;
    }
    // The texts of the menu in order, with a bar for each separator, so one comparison covers
    // names, order and grouping.
    static QStringList titles(const QMenu& menu)
    {
        QStringList t;
        for (const QAction* a : menu.actions())
            t.append(a->isSeparator() ? QStringLiteral("|") : a->text());
        return t;
    }
};

TEST_F(OpenWithDesktopEntriesTest, TheDefaultFirstThenTheOthersByNameAndMorvexNever)
{
    QMenu* png = openWith(savedCard(QStringLiteral("shot.png")));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(titles(*png), (QStringList{"Viewer (default)", "|", "Alpha Draw", "Alpha Draw", "zeta Paint"}));

    // Two entries take JPEG, zeta Paint and Morvex. With Morvex left out no default heads the
    // list, so there is nothing for a separator to divide.
    QMenu* jpeg = openWith(savedCard(QStringLiteral("shot.jpg")));
    EXPECT_EQ(titles(*jpeg), QStringList{"zeta Paint"}) << "Morvex, the default for JPEG, is left out, and no separator";

    QMenu* tiff = openWith(savedCard(QStringLiteral("shot.tiff")));
    EXPECT_TRUE(titles(*tiff).isEmpty());
    // No entry takes TIFF: the submenu is still there, but empty and disabled.
    EXPECT_FALSE(tiff->menuAction()->isEnabled());
}

TEST_F(OpenWithDesktopEntriesTest, ChoosingAnApplicationStartsItWithTheFilesURI)
{
    // A record left by an earlier launch would satisfy the wait below before this one has started.
    QFile::remove(record());
    const QUuid id = savedCard(QStringLiteral("shot.png"));
    QMenu* menu = openWith(id);
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("zeta Paint"))
            a->trigger();
    }
    // The shell creates the record file before printf writes to it, so the wait also asks for
    // contents and not just for the file.
    ASSERT_TRUE(TestSupport::waitUntil([] { return QFile::exists(record()) && !TestSupport::readFile(record()).isEmpty(); }));
    // GIO hands the URI on as its Exec line asks: here, as the file's path or URI.
    const QString argument = QString::fromUtf8(TestSupport::readFile(record()).trimmed());
    // fromUserInput takes both an absolute path and a file URI, so either form of the argument
    // leads to the same local file.
    EXPECT_EQ(QUrl::fromUserInput(argument).toLocalFile(), saves.filePath(QStringLiteral("shot.png"))) << argument.toStdString();
}

} // namespace
