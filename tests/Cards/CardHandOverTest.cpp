// Show in Folder, Open With and Mail: which file goes out, and to which applications.

#include "CardTestSupport.h"

#include "Platform/Fake/FakeWorkspace.h"
#include "common/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPromise>
#include <QTemporaryDir>

namespace {

using Application = Platform::Workspace::Application;

// The folder is a real one on disk, because several tests delete the saved file and expect the
// card's actions to notice that it is gone.
struct CardHandOverTest : CardControllerTest {
    QTemporaryDir folder;

    void SetUp() override
    {
        rig.reduceMotion = true;
        CardControllerTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(folder.isValid());
    }
    // Belongs to the platform services and not to the fixture. Tests set the applications listed
    // per image type on it and read back what was opened or mailed.
    static Platform::Fake::FakeWorkspace& workspace() { return Platform::services().get<Platform::Fake::FakeWorkspace>(); }
    static Application app(const QString& name, const QString& id, bool isDefault = false)
    {
        // The id comes first here, while the function takes the name first.
        return {id, name, QStringLiteral("image-viewer"), isDefault};
    }
    // A file standing for the card's saved capture.
    QString savedFile(const QUuid& id, const QString& name)
    {
        const QString path = folder.filePath(name);
        // The content is no picture, so a test that expects JPEG for shot.jpg depends on the
        // name's ending.
        TestSupport::writeFile(path, "image");
        controller->hostForCard(id)->pile().setSavedURL(path, id);
        return path;
    }
    // Asks the card again on each call, so the items reflect whether its file exists at that
    // moment.
    QMenu* menuOf(const QUuid& id) { return card(id)->actions.contextMenu(); }
    // Matches the whole title. ADD_FAILURE records the missing item and lets the function still
    // return a value, which a fatal assertion could not do here.
    static QAction* find(const QList<QAction*>& actions, const QString& title)
    {
        for (QAction* a : actions) {
            if (a->text() == title)
                return a;
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
    QMenu* openWith(const QUuid& id) { return find(menuOf(id)->actions(), QStringLiteral("Open With"))->menu(); }
    // Separators become "|", so one comparison covers the order of the items and the place of the
    // separator.
    static QStringList titles(const QMenu& menu)
    {
        QStringList t;
        for (const QAction* a : menu.actions())
            t.append(a->isSeparator() ? QStringLiteral("|") : a->text());
        return t;
    }
    // Triggers the item as a click on it would, without showing the menu.
    void choose(const QUuid& id, const QString& title) { find(menuOf(id)->actions(), title)->trigger(); }
};

TEST_F(CardHandOverTest, OpenWithListsTheDefaultFirstThenTheOthersOnceByNameWithoutMorvex)
{
    const auto viewer = app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop"), true);
    // Nine entries go in and six come out. Identity goes by id and not by name: the second
    // draw.desktop is dropped, while org.other.Draw.desktop stays although it is also called Draw.
    // The second Viewer is dropped too, as the default already stands for it, and so is Morvex
    // itself.
    workspace().setApplications(
        QStringLiteral("image/png"),
        {app(QStringLiteral("zeta Paint"), QStringLiteral("zeta.desktop")), viewer,
         app(QStringLiteral("Morvex"), QStringLiteral("morvex.desktop")), app(QStringLiteral("Draw"), QStringLiteral("draw.desktop")),
         app(QStringLiteral("Draw"), QStringLiteral("draw.desktop")), // reported twice
         app(QStringLiteral("Draw"), QStringLiteral("org.other.Draw.desktop")),
         app(QStringLiteral("app 10"), QStringLiteral("a10.desktop")), app(QStringLiteral("app 9"), QStringLiteral("a9.desktop")),
         app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop"))});
    const QUuid id = show();
    QMenu* sub = openWith(id);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), QStringLiteral("Open With"));
    // The order ignores case and reads digits as numbers: app 9 comes before app 10, and both
    // before Draw, although a plain comparison would put the capital D first.
    EXPECT_EQ(titles(*sub), (QStringList{"Viewer (default)", "|", "app 9", "app 10", "Draw", "Draw", "zeta Paint"}));
    for (const QAction* a : sub->actions())
        EXPECT_TRUE(a->isSeparator() || a->isEnabled());

    // Read before the choice to show afterwards that handing the picture over leaves the card's
    // deadline unchanged.
    const std::optional<QDateTime> before = deadline(id);
    find(sub->actions(), QStringLiteral("zeta Paint"))->trigger();
    EXPECT_EQ(workspace().openedWith(), QStringList{"zeta.desktop /tmp/drag/1.png"})
        << "an unsaved card hands over its temporary copy";
    ASSERT_NE(card(id), nullptr) << "the card stays";
    EXPECT_EQ(deadline(id), before);
}

TEST_F(CardHandOverTest, OpenWithDefaultAndSeparatorRules)
{
    const auto morvex = app(QStringLiteral("Morvex"), QStringLiteral("morvex.desktop"), true);
    const auto viewer = app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop"), true);
    const auto paint = app(QStringLiteral("Paint"), QStringLiteral("paint.desktop"));
    // The separator stands between the default and the others, so a list with only one of the two
    // has none. When Morvex is the default it is left out, and no other application takes over the
    // mark.
    struct Case {
        const char* what;
        QList<Application> listed;
        QStringList titles;
    } cases[] = {
        {"only a default", {viewer}, {"Viewer (default)"}},
        {"Morvex is the default", {morvex, paint}, {"Paint"}},
        {"no application", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        workspace().setApplications(QStringLiteral("image/png"), c.listed);
        const QUuid id = show();
        QMenu* sub = openWith(id);
        EXPECT_EQ(titles(*sub), c.titles);
        // With nothing to list, the Open With item itself is disabled.
        EXPECT_EQ(sub->menuAction()->isEnabled(), !c.titles.isEmpty());
        controller->remove(id);
    }
}

TEST_F(CardHandOverTest, TheTypeOfASavedFileOrElseOfANewSave)
{
    // One viewer for each type, so the title in the submenu tells which type was looked up.
    workspace().setApplications(QStringLiteral("image/png"), {app(QStringLiteral("PNG viewer"), QStringLiteral("png.desktop"))});
    workspace().setApplications(QStringLiteral("image/jpeg"), {app(QStringLiteral("JPEG viewer"), QStringLiteral("jpeg.desktop"))});
    const QUuid id = show();
    EXPECT_EQ(titles(*openWith(id)), QStringList{"PNG viewer"}) << "unsaved: the format a save would use";
    const QString jpeg = savedFile(id, QStringLiteral("shot.jpg"));
    EXPECT_EQ(titles(*openWith(id)), QStringList{"JPEG viewer"});
    // The card still names this file. The type falls back to PNG only because the file's existence
    // is checked when the menu is asked for.
    QFile::remove(jpeg);
    EXPECT_EQ(titles(*openWith(id)), QStringList{"PNG viewer"}) << "a file that is gone does not count";
}

TEST_F(CardHandOverTest, MailAndOpenWithHandOverTheSavedFileWhileItIsThereElseTheTemporaryCopy)
{
    workspace().setApplications(QStringLiteral("image/png"), {app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop"), true)});
    const QUuid id = show();
    const QString saved = savedFile(id, QStringLiteral("shot.png"));
    choose(id, QStringLiteral("Open in Mail\u2026"));
    find(openWith(id)->actions(), QStringLiteral("Viewer (default)"))->trigger();
    // From here the card names a file that no longer exists. Mail is chosen once before and once
    // after, which gives the two attachments below; Open With ran only before.
    QFile::remove(saved);
    choose(id, QStringLiteral("Open in Mail\u2026"));
    EXPECT_EQ(workspace().attachedMails(), (QStringList{saved, QStringLiteral("/tmp/drag/1.png")}));
    EXPECT_EQ(workspace().openedWith(), QStringList{"viewer.desktop " + saved});
    EXPECT_EQ(card(id)->savedURL, saved) << "the card's file is left as it was";
    // The fallback copy goes to the temporary place, so the number of saves stays at 0.
    EXPECT_EQ(rig.saves, 0) << "nothing is written into the save folder";
}

TEST_F(CardHandOverTest, ShowInFolderRevealsTheSavedFileOrWritesOneQuietly)
{
    const QUuid id = show();
    const QString saved = savedFile(id, QStringLiteral("shot.png"));
    choose(id, QStringLiteral("Show in Folder"));
    EXPECT_EQ(rig.revealed, std::vector{saved});

    // The stale path must not be revealed; the card saves again and takes the new path as its own.
    QFile::remove(saved); // deleted meanwhile
    choose(id, QStringLiteral("Show in Folder"));
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(rig.revealed.back(), QStringLiteral("/saves/1.png"));
    EXPECT_EQ(card(id)->savedURL, QStringLiteral("/saves/1.png"));
    EXPECT_TRUE(rig.savedToasts.empty()) << "quietly";
    ASSERT_NE(card(id), nullptr);

    // An outcome without a path but with an error text is a failed save.
    rig.saveOutcome = [] { return CaptureCard::SaveOutcome{std::nullopt, QStringLiteral("full")}; };
    // A card that has never been saved, so Show in Folder has to write a file and meets the
    // failure.
    const QUuid unsaved = show();
    choose(unsaved, QStringLiteral("Show in Folder"));
    // The two entries are those of the first card, so the failed write added none. It raises no
    // failure message either.
    EXPECT_EQ(rig.revealed.size(), 2u) << "a failed write shows nothing";
    EXPECT_TRUE(rig.failedToasts.empty());
}

TEST_F(CardHandOverTest, ShowInFolderWaitsForTheCapturesOwnSave)
{
    for (const bool captureSaveWorks : {true, false}) {
        SCOPED_TRACE(captureSaveWorks ? "the capture's save wrote a file" : "the capture's save failed");
        rig.saves = 0;
        rig.revealed.clear();
        // The capture's save ends with the path it wrote, or with an empty optional when it
        // failed.
        QPromise<std::optional<QString>> pending;
        pending.start();
        const QUuid id = show();
        controller->attachCaptureSave(pending.future(), id);
        choose(id, QStringLiteral("Show in Folder"));
        choose(id, QStringLiteral("Open in Mail\u2026"));
        // Both rounds write a temporary copy, so the file number is taken from the rig's counter
        // instead of being fixed at 1.
        EXPECT_EQ(workspace().attachedMails().back(), QStringLiteral("/tmp/drag/%1.png").arg(rig.tempWrites))
            << "mail does not wait";
        // The click is held while the capture's save is open, since revealing or saving now could
        // produce a second file for the same capture.
        EXPECT_TRUE(rig.revealed.empty());
        pending.addResult(captureSaveWorks ? std::optional(QStringLiteral("/saves/capture.png")) : std::nullopt);
        pending.finish();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.revealed.empty(); }));
        const QString expected = captureSaveWorks ? QStringLiteral("/saves/capture.png") : QStringLiteral("/saves/1.png");
        EXPECT_EQ(rig.revealed, std::vector{expected});
        EXPECT_EQ(card(id)->savedURL, expected);
        // If the capture's save gave a path, that file is shown and nothing more is written. If it
        // failed, the waiting click makes the one save itself.
        EXPECT_EQ(rig.saves, captureSaveWorks ? 0 : 1);
    }
}

} // namespace
