// The preview cards end to end: the built morvex program on the X server, driven through
// xdotool, its card read back from the screen.

#include "ColourDesk.h"
#include "ColourTiles.h"
#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "TestWindow.h"

#include "QuickAccess/Pins/PinPanel.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace X11Tools;

namespace {

// The work area the test sets: a 30-point bar at the top and a 40-point dock at the bottom.
const QRect kWorkArea(0, 30, 1280, 730);
// One card at the bottom right: its panel 12 points in from the work area's corner, the card 24
// further in, above the 28-point bar and its gap.
const QRect kCard(1280 - 12 - 248 + 24, 760 - 12 - 240 + 24, 200, 142);
const QRgb kBackground = qRgb(0x50, 0x50, 0x58);

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class CardsX11Test : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
        QString missing;
        if (!toolsInstalled({QStringLiteral("xdotool"), QStringLiteral("xclip")}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/packages.txt lists it)";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        if (GetParam()) {
            compositor = std::make_unique<DesktopProgram>(QStringLiteral("xcompmgr"));
            if (!compositor->started())
                GTEST_SKIP() << "xcompmgr is not installed (scripts/packages.txt lists it)";
            ASSERT_TRUE(compositor->owns("_NET_WM_CM_S0")) << "xcompmgr did not take the screen over";
        }
        setWorkArea(kWorkArea);
        desk = std::make_unique<ColourDesk>(conn, kBackground);
        desk->background->watchPresses();
    }

    void TearDown() override
    {
        program.stop();
        desk.reset();
        if (conn) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
            xcb_delete_property(conn, screen->root, atom("_NET_WORKAREA"));
            std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
            xcb_disconnect(conn);
        }
        compositor.reset();
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    void setWorkArea(const QRect& r)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        const quint32 values[] = {quint32(r.x()), quint32(r.y()), quint32(r.width()), quint32(r.height())};
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4,
                            values);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }

    // Whether the card shows the area (230, 170)–(330, 210): red over green, cut to the card's
    // proportions, the tiles' edge in its middle.
    bool cardShowsTheArea()
    {
        const int y = kCard.center().y();
        return near(rootPixel(conn, QPoint(kCard.left() + 50, y)), ColourTiles::kColours[0])
            && near(rootPixel(conn, QPoint(kCard.right() - 50, y)), ColourTiles::kColours[1]);
    }

    // The panels the program builds ahead of time stay as it left them; its home window goes.
    static bool keepPanels(const QString& name) { return name != QLatin1String("Morvex Settings"); }

    xcb_connection_t* conn = nullptr;
    std::unique_ptr<DesktopProgram> compositor;
    std::unique_ptr<ColourDesk> desk;
    MorvexProgram program;
};

TEST_P(CardsX11Test, AnAreaShowsItsCardAtTheWorkAreasCornerLetsClicksPastAndGoesAfterItsCountdown)
{
    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::previewDurationSeconds, 4}}, {}, keepPanels));
    X11Tools::dragArea(program.pid(), QPoint(230, 170), QPoint(330, 210));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 5000)) << program.output().toStdString();
    RecordProperty("cardShownAfterMs", int(shown.elapsed()));

    // In the panel beside the card, the click reaches the window below.
    desk->background->forgetPresses();
    xdotool({"mousemove", QString::number(kCard.left() - 12), QString::number(kCard.center().y()), "click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return desk->background->pressed(); }, 3000));
    xdotool({"mousemove", "640", "700"});

    // The countdown ends and the card goes; what was below shows again (looked for off the
    // middle, where the "Copied" pop is as dark as the window below).
    const QPoint face = kCard.topLeft() + QPoint(30, 30);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, face), kBackground, 8); }, 10000))
        << program.output().toStdString();
    EXPECT_GT(shown.elapsed(), 3000) << "not before its countdown";
}

// The files under a folder, its sub-folders' too.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Each card writes its drag file ahead; one nobody dragged goes with its card, and nothing of
// Morvex's is left in the temporary folder after quit, nor, after a kill, once it starts again.
TEST_P(CardsX11Test, CardsLeaveNoFileInTheTemporaryFolderOnceTheyCloseNorAfterQuit)
{
    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::previewDurationSeconds, 2}, {PreferenceKeys::afterCaptureActions, 0}},
                                          {}, keepPanels));
    const QString temporary = program.temporaryFolder();
    const QPoint face = kCard.topLeft() + QPoint(30, 30);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        X11Tools::dragArea(program.pid(), QPoint(230, 170), QPoint(330, 210));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 5000)) << program.output().toStdString();
        xdotool({"mousemove", "640", "700"});
        EXPECT_TRUE(TestSupport::waitUntil([&] { return filesUnder(temporary).size() == 1; }, 5000))
            << "the drag file is written ahead";
        ASSERT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, face), kBackground, 8); }, 10000))
            << program.output().toStdString();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return filesUnder(temporary).isEmpty(); }, 5000))
            << filesUnder(temporary).join(QLatin1Char(' ')).toStdString();
    }

    // A card still up at quit.
    X11Tools::dragArea(program.pid(), QPoint(230, 170), QPoint(330, 210));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filesUnder(temporary).size() == 1; }, 5000));
    program.stop();
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
        << "nothing at all is left";

    // Killed with a card up, its drag file stays until the next start.
    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::previewDurationSeconds, 60}, {PreferenceKeys::afterCaptureActions, 0}},
                                          {}, keepPanels));
    X11Tools::dragArea(program.pid(), QPoint(230, 170), QPoint(330, 210));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return filesUnder(temporary).size() == 1; }, 5000));
    ::kill(pid_t(program.pid()), SIGKILL);
    program.waitForExit();
    ASSERT_EQ(filesUnder(temporary).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(program.start({}, {}, keepPanels));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return filesUnder(temporary).isEmpty(); }, 10000))
        << filesUnder(temporary).join(QLatin1Char(' ')).toStdString();
}

// A window of another application that takes dropped files.
class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowFlag(Qt::X11BypassWindowManagerHint);
        setGeometry(100, 400, 300, 200);
        setAutoFillBackground(true);
    }
    QList<QUrl> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        dropped = event->mimeData()->urls();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

// The card of one area capture, worked by hand: no countdown, nothing copied or saved by itself.
class CardByHandX11Test : public CardsX11Test {
protected:
    void showCard(QJsonObject defaults = {})
    {
        defaults.insert(PreferenceKeys::previewDurationSeconds, 60);
        if (!defaults.contains(PreferenceKeys::afterCaptureActions))
            defaults.insert(PreferenceKeys::afterCaptureActions, 0);
        ASSERT_NO_FATAL_FAILURE(program.start(defaults, {}, keepPanels));
        X11Tools::dragArea(program.pid(), QPoint(230, 170), QPoint(330, 210));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 5000)) << program.output().toStdString();
    }

    // Over the card, and long enough for it to notice (its chrome shows).
    void hoverCard(QPoint at)
    {
        xdotool({"mousemove", QString::number(at.x() - 2), QString::number(at.y() - 2)});
        QThread::msleep(100);
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        TestSupport::waitUntil([] { return false; }, 700);
    }

    static QPoint copyPill() { return kCard.center() - QPoint(0, 15); }

    // Saves go into the folder as PNG files at full size.
    static QJsonObject savingInto(const QTemporaryDir& folder)
    {
        return {
            {PreferenceKeys::saveLocationBookmark,
             QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(Preferences::saveFolderBookmark(folder.path()).toBase64())}}},
            {PreferenceKeys::saveFormatAuto, false},
            {PreferenceKeys::retinaDownscale, false},
        };
    }

    // Whether a toast's dark card covers part of the top right of the work area.
    bool toastShows()
    {
        int dark = 0;
        for (int x = 700; x < 1270; x += 20) {
            for (int y = kWorkArea.top() + 8; y < kWorkArea.top() + 90; y += 10)
                dark += near(rootPixel(conn, QPoint(x, y)), qRgb(30, 30, 33), 14) ? 1 : 0;
        }
        return dark >= 20;
    }
    static QPoint savePill() { return kCard.center() + QPoint(0, 16); }

    // The area (230, 170)–(330, 210): red on the left half, green on the right.
    static ::testing::AssertionResult isTheArea(const QImage& image)
    {
        if (image.size() != QSize(100, 40))
            return ::testing::AssertionFailure() << "size " << image.width() << "×" << image.height();
        if (!near(image.pixel(25, 20), ColourTiles::kColours[0], 2) || !near(image.pixel(75, 20), ColourTiles::kColours[1], 2))
            return ::testing::AssertionFailure() << "not the area's pixels";
        return ::testing::AssertionSuccess();
    }
};

TEST_P(CardByHandX11Test, CopyOnTheCardPutsTheCaptureOnTheClipboardAsPNG)
{
    ASSERT_NO_FATAL_FAILURE(showCard());
    hoverCard(copyPill());
    xdotool({"click", "1"});
    QImage copied;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(copied = QImage::fromData(clipboardData(QStringLiteral("image/png")), "PNG")).isNull(); }, 5000))
        << "targets " << clipboardTargets().toStdString() << "; " << program.output().toStdString();
    EXPECT_TRUE(isTheArea(copied));
    // The copy is confirmed on the pill, then the card closes.
    xdotool({"mousemove", "640", "700"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !cardShowsTheArea(); }, 5000));
}

TEST_P(CardByHandX11Test, SaveOnTheCardWritesAPNGAndSaysSaved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_NO_FATAL_FAILURE(showCard(savingInto(folder)));
    ASSERT_FALSE(toastShows());
    hoverCard(savePill());
    xdotool({"click", "1"});
    QStringList saved;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !(saved = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files)).isEmpty(); }, 5000))
        << program.output().toStdString();
    EXPECT_TRUE(isTheArea(QImage(folder.filePath(saved.front()))));
    // The "Saved" toast: a dark card at the top right of the work area.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return toastShows(); }, 5000)) << program.output().toStdString();
}

TEST_P(CardByHandX11Test, DraggingTheCardOntoAnotherApplicationHandsItAReadablePNG)
{
    DropTarget target;
    target.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); }));
    ASSERT_NO_FATAL_FAILURE(showCard());
    const QPoint start = kCard.topLeft() + QPoint(50, 40);
    hoverCard(start);
    xdotool({"mousedown", "1"});
    QThread::msleep(150);
    const QPoint end = target.geometry().center();
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = start + (end - start) * i / 12;
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        TestSupport::waitUntil([] { return false; }, 60);
    }
    TestSupport::waitUntil([] { return false; }, 300);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !target.dropped.isEmpty(); }, 5000)) << program.output().toStdString();
    const QUrl url = target.dropped.front();
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    EXPECT_TRUE(isTheArea(QImage(url.toLocalFile(), "PNG"))) << url.toLocalFile().toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(url.toLocalFile()).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions()) << "the drag file's folder is private";
    // Dropped with the copy operation: the card closes. The file stays for the application that
    // took it, until quit.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !cardShowsTheArea(); }, 5000));
    TestSupport::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(isTheArea(QImage(url.toLocalFile(), "PNG")));
    program.stop();
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));
}

TEST_P(CardByHandX11Test, ScrollingTowardsTheEdgeTucksThePileBehindAPillThatBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(showCard());
    hoverCard(kCard.center());
    xdotool({"click", "4"}); // a bottom corner: the wheel away from the user moves the content down
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !cardShowsTheArea(); }, 3000)) << program.output().toStdString();
    // The pill at the bottom edge of the work area, centred on the column.
    const QPoint pill(1280 - 12 - 124, 760 - 14);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !near(rootPixel(conn, pill), kBackground, 8); }, 3000))
        << "no restore pill";
    hoverCard(pill);
    xdotool({"click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 3000));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, pill), kBackground, 8); }, 3000))
        << "the pill stayed";
}

// A light menu pixel (the desktop's menu colour), not the card's face or the background.
bool isMenu(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }

TEST_P(CardByHandX11Test, RightClickOpensTheMenuAtThePointerAndRotateRightTurnsTheCardAndItsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QJsonObject defaults = savingInto(folder);
    defaults.insert(PreferenceKeys::afterCaptureActions, 4); // saved as it is taken
    ASSERT_NO_FATAL_FAILURE(showCard(defaults));
    QString file;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const QStringList saved = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        file = saved.isEmpty() ? QString() : folder.filePath(saved.front());
        return !file.isEmpty() && isTheArea(QImage(file));
    }, 5000)) << QDir(folder.path()).entryList().join(QLatin1Char(' ')).toStdString() << "; " << program.output().toStdString();

    const QPoint at = kCard.center() - QPoint(60, 0);
    // The menu opens with a corner at the pointer, on whichever side fits on the screen.
    const QPoint corners[] = {at + QPoint(20, 20), at + QPoint(20, -20), at + QPoint(-20, 20), at + QPoint(-20, -20)};
    const auto menuAtPointer = [&] {
        for (const QPoint& p : corners) {
            if (isMenu(rootPixel(conn, p)))
                return true;
        }
        return false;
    };
    ASSERT_FALSE(menuAtPointer());
    hoverCard(at);
    xdotool({"click", "3"});
    ASSERT_TRUE(TestSupport::waitUntil(menuAtPointer, 3000)) << program.output().toStdString();
    EXPECT_FALSE(isMenu(rootPixel(conn, at + QPoint(-200, 20))) && isMenu(rootPixel(conn, at + QPoint(200, 20))))
        << "the menu is beside the pointer, not somewhere else";

    // Rotate Right is the fourth row; the rows are found from the menu's top edge, above the
    // pointer when the menu opened upwards (looked for in the margin left of the symbols).
    TestSupport::waitUntil([] { return false; }, 300);
    const int x = at.x() + 6;
    int menuTop = at.y() + 2;
    if (isMenu(rootPixel(conn, QPoint(x, at.y() - 20)))) {
        menuTop = at.y() - 2;
        while (menuTop > 0 && isMenu(rootPixel(conn, QPoint(x, menuTop - 1))))
            --menuTop;
    }
    xdotool({"mousemove", QString::number(x + 60), QString::number(menuTop + 10 + 3 * 22)});
    TestSupport::waitUntil([] { return false; }, 300);
    xdotool({"click", "1"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !menuAtPointer(); }, 3000));
    xdotool({"mousemove", "640", "700"});
    // Turned right, the area's red half is at the top and its green half at the bottom: down
    // one column of the card, red comes first, then green (before, the column was all red).
    const auto turnedOnScreen = [&] {
        int red = -1, green = -1;
        for (int y = kCard.top() - 20; y < kCard.bottom() + 60; ++y) {
            const QRgb c = rootPixel(conn, QPoint(kCard.left() + 30, y));
            if (red < 0 && near(c, ColourTiles::kColours[0]))
                red = y;
            if (green < 0 && near(c, ColourTiles::kColours[1]))
                green = y;
        }
        return red >= 0 && green > red;
    };
    EXPECT_TRUE(TestSupport::waitUntil(turnedOnScreen, 5000)) << program.output().toStdString();
    QImage rewritten;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (rewritten = QImage(file)).size() == QSize(40, 100); }, 5000))
        << "the saved file is rewritten";
    EXPECT_TRUE(near(rewritten.pixel(20, 25), ColourTiles::kColours[0], 2));
    EXPECT_TRUE(near(rewritten.pixel(20, 75), ColourTiles::kColours[1], 2));
}

TEST_P(CardByHandX11Test, PinOnTheCardFloatsTheCaptureAboveOtherWindowsAndResizesWithItsAspect)
{
    // The pin opens at the top right of the work area: the 100 × 40 capture in a 120 × 90 image
    // area under the 34-point bar, cropped to fill it.
    const QRect pin(1280 - 24 - 120, 30 + 24, 120, 124);
    TestWindow below(conn, pin.adjusted(-20, -20, 20, 20), qRgb(0x20, 0x60, 0xa0), true);
    below.map();
    below.sync();
    ASSERT_NO_FATAL_FAILURE(showCard());
    hoverCard(kCard.topLeft() + QPoint(200 - 12, 12)); // the pin button at the card's top right
    xdotool({"click", "1"});
    const auto pinShows = [&](const QRect& frame) {
        const int y = frame.top() + 34 + (frame.height() - 34) / 2;
        return near(rootPixel(conn, QPoint(frame.left() + 8, y)), ColourTiles::kColours[0])
            && near(rootPixel(conn, QPoint(frame.right() - 8, y)), ColourTiles::kColours[1]);
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pinShows(pin); }, 5000)) << program.output().toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !cardShowsTheArea(); }, 3000)) << "the card left for the pin";

    // The bottom-left corner 60 out and 10 down: the width wins, the image keeps 4 : 3 and the
    // right edge stays.
    const QPoint corner = pin.bottomLeft() + QPoint(7, -7); // inside the rounded corner
    hoverCard(corner);
    xdotool({"mousedown", "1"});
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = corner + QPoint(-10 * i, 10 * i / 6);
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        TestSupport::waitUntil([] { return false; }, 120);
    }
    TestSupport::waitUntil([] { return false; }, 300);
    xdotool({"mouseup", "1"});
    const QStringList windows = visibleWindows(program.pid(), QStringLiteral("^Pinned$"));
    ASSERT_EQ(windows.size(), 1);
    // Under a compositor the window keeps room around the pin for its shadow.
    const QRect window = QRect(1076, 54, 180, 169).marginsAdded(GetParam() ? PinPanel::shadowRoom() : QMargins());
    QByteArray geometry;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            geometry = runTool(QStringLiteral("xdotool"), {"getwindowgeometry", windows.front()});
            return geometry.contains(QStringLiteral("Geometry: %1x%2").arg(window.width()).arg(window.height()).toLatin1());
        },
        3000))
        << geometry.toStdString();
    EXPECT_TRUE(geometry.contains(QStringLiteral("Position: %1,%2").arg(window.x()).arg(window.y()).toLatin1()))
        << geometry.toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pinShows(QRect(1076, 54, 180, 169)); }, 3000));
}

TEST_P(CardByHandX11Test, HoldingSpaceOverTheCardPeeksAtItUntilItIsReleased)
{
    runTool(QStringLiteral("xset"), {"r", "on"}); // a held key repeats
    ASSERT_NO_FATAL_FAILURE(showCard());
    hoverCard(kCard.center());
    // The scrim dims the desktop; the capture shows three times over at the work area's middle.
    const QPoint scrim(100, 700);
    const auto peekShows = [&] {
        return near(rootPixel(conn, scrim), qRgb(45, 45, 49), 10) && near(rootPixel(conn, QPoint(560, 375)), ColourTiles::kColours[0])
            && near(rootPixel(conn, QPoint(720, 375)), ColourTiles::kColours[1]);
    };
    ASSERT_FALSE(peekShows());
    xdotool({"keydown", "space"});
    EXPECT_TRUE(TestSupport::waitUntil(peekShows, 3000)) << program.output().toStdString();
    // Held past the repeat delay: it stays, without a flicker.
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
        TestSupport::waitUntil([] { return false; }, 100);
        shown += peekShows() ? 1 : 0;
    }
    xdotool({"keyup", "space"});
    EXPECT_EQ(shown, 12);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, scrim), kBackground, 8); }, 3000))
        << "the release closes the peek";
    xdotool({"mousemove", "640", "700"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 3000)) << "the card stays";
}

INSTANTIATE_TEST_SUITE_P(Compositing, CardByHandX11Test, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "withCompositor" : "withoutCompositor");
});

INSTANTIATE_TEST_SUITE_P(Compositing, CardsX11Test, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "withCompositor" : "withoutCompositor");
});

} // namespace

