// The floating surfaces as a user meets them on a desktop: the built morvex program on a private
// X server with the openbox window manager and the tint2 panel, whose tray holds Morvex. The
// history strip and its peek, the preview cards' tooltips and a pin, read back from the screen
// and from what the window manager and the panel see.

#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "StripGeometry.h"
#include "TestWindow.h"

#include "DesignSystem/Theme.h"
#include "History/Strip/HistoryWindowController.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace X11Tools;

namespace {

const QRgb kBackground = qRgb(0x50, 0x50, 0x58);
const QSize kScreen(1280, 800);
constexpr int kCaptures = 7; // more than the strip shows at once on this screen

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class DesktopSessionX11Test : public testing::Test {
protected:
    // One desktop and one morvex for the whole suite: they take long to come up.
    static void SetUpTestSuite()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        QString missing;
        if (!toolsInstalled({"Xvfb", "openbox", "tint2", "xdotool", "xprop"}, &missing)) {
            s_missing = missing;
            return;
        }
        s_server = std::make_unique<DesktopProgram>(
            QStringLiteral("Xvfb"), QStringList{"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                                "-noreset", "+extension", "RANDR"});
        const QByteArray number = s_server->firstLine();
        ASSERT_FALSE(number.isEmpty()) << "the private X server did not come up";
        s_savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + number); // for the tools and the programs started from here on
        s_conn = xcb_connect((":" + number).constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(s_conn));

        s_windowManager = std::make_unique<DesktopProgram>(QStringLiteral("openbox"), QStringList{"--sm-disable"});
        ASSERT_TRUE(s_windowManager->started());
        ASSERT_TRUE(TestSupport::waitUntil([] { return !windows(root(), "_NET_SUPPORTING_WM_CHECK").empty(); }, 20000))
            << "openbox did not take the screen";
        s_panel = std::make_unique<DesktopProgram>(QStringLiteral("tint2"), QStringList{"-c", "/etc/xdg/tint2/tint2rc"});
        ASSERT_TRUE(s_panel->started());
        // Ready once its tray is there and the window manager keeps its room at the bottom.
        ASSERT_TRUE(TestSupport::waitUntil([] { return selectionOwner("_NET_SYSTEM_TRAY_S0") != 0 && workArea().height() < kScreen.height(); },
                                           20000))
            << "tint2 did not come up";

        // A desk under everything but the panel: a desktop window, which the window manager keeps
        // below every other (an unmanaged one would cover what it maps).
        const QRect deskArea(QPoint(0, 0), QSize(kScreen.width(), workArea().bottom() + 1));
        s_desk = std::make_unique<TestWindow>(s_conn, deskArea, kBackground, false);
        const xcb_atom_t desktopType = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(s_conn, XCB_PROP_MODE_REPLACE, s_desk->id(), atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &desktopType);
        // Where it asks to be (user position and size).
        const quint32 hints[18] = {1 | 2, 0, 0, quint32(deskArea.width()), quint32(deskArea.height())};
        xcb_change_property(s_conn, XCB_PROP_MODE_REPLACE, s_desk->id(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            18, hints);
        s_desk->map();
        s_desk->sync();
        ASSERT_TRUE(TestSupport::waitUntil([] {
            const std::vector<quint32> managed = windows(root(), "_NET_CLIENT_LIST");
            return std::find(managed.begin(), managed.end(), s_desk->id()) != managed.end() && near(pixel({30, 60}), kBackground, 8);
        }, 20000)) << "the desk did not show";

        // The program shares this run's data folder: captures of earlier checks are not ours.
        ASSERT_TRUE(QDir(historyFolder()).removeRecursively());
        s_program = std::make_unique<MorvexProgram>();
        ASSERT_NO_FATAL_FAILURE(s_program->start({{PreferenceKeys::afterCaptureActions, 0},
                                                  {PreferenceKeys::previewDurationSeconds, 10}}));
        // Its icon sits in the panel's tray.
        ASSERT_TRUE(TestSupport::waitUntil([] { return trayHoldsMorvex(); }, 20000)) << log().toStdString();
        for (int i = 1; i <= kCaptures; ++i) {
            xdotool({"mousemove", "640", "300"});
            xdotool({"key", "ctrl+shift+3"});
            ASSERT_TRUE(TestSupport::waitUntil([&] { return thumbnails() >= i; }, 20000)) << "capture " << i << ": " << log().toStdString();
        }
        // Their cards have gone by themselves.
        ASSERT_TRUE(TestSupport::waitUntil([] { return managedMorvexWindows().empty(); }, 60000)) << shownPanels().join(", ").toStdString();
    }

    static void TearDownTestSuite()
    {
        if (s_program)
            s_program->stop();
        s_program.reset();
        s_desk.reset();
        if (s_conn)
            xcb_disconnect(s_conn);
        s_conn = nullptr;
        s_panel.reset();
        s_windowManager.reset();
        s_server.reset();
        if (s_savedDisplay)
            qputenv("DISPLAY", *s_savedDisplay);
    }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
        if (!s_missing.isEmpty())
            GTEST_SKIP() << s_missing.toStdString() << " is not installed (scripts/packages.txt lists it)";
        ASSERT_TRUE(s_program && s_program->isRunning()) << "the desktop did not come up";
    }

    void TearDown() override
    {
        // Each check leaves the desktop as it found it.
        xdotool({"keyup", "space"});
        if (stripShows()) {
            xdotool({"key", "Escape"});
            TestSupport::waitUntil([] { return !stripShows(); }, 5000);
        }
    }

    // --- the X server as the desktop's programs see it ---

    static xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(s_conn)).data->root; }

    static xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(s_conn, xcb_intern_atom(s_conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // A property holding a list of 32-bit values (windows, atoms, cardinals).
    static std::vector<quint32> windows(xcb_window_t window, const char* property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            s_conn, xcb_get_property(s_conn, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::vector<quint32> values;
        if (reply && reply->format == 32) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
            values.assign(v, v + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    static xcb_window_t selectionOwner(const char* selection)
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(s_conn, xcb_get_selection_owner(s_conn, atom(selection)), nullptr);
        const xcb_window_t owner = reply ? reply->owner : 0;
        std::free(reply);
        return owner;
    }

    static QRect workArea()
    {
        const std::vector<quint32> area = windows(root(), "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect(QPoint(0, 0), kScreen);
    }

    static QString windowName(xcb_window_t window)
    {
        for (const auto& [property, type] : {std::pair("_NET_WM_NAME", "UTF8_STRING"), std::pair("WM_NAME", "STRING")}) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                s_conn, xcb_get_property(s_conn, 0, window, atom(property), atom(type), 0, 256), nullptr);
            QString name;
            if (reply && reply->format == 8)
                name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
            std::free(reply);
            if (!name.isEmpty())
                return name;
        }
        return {};
    }

    // The viewable windows of morvex, wherever they are in the tree (a window manager's frame, the
    // panel's tray), read by the test itself: what comes and goes meanwhile is only left out.
    static std::vector<xcb_window_t> shownMorvexWindows(xcb_window_t under = 0)
    {
        std::vector<xcb_window_t> shown;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(s_conn, xcb_query_tree(s_conn, under ? under : root()), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> below(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (const xcb_window_t w : below) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(s_conn, xcb_get_window_attributes(s_conn, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!viewable)
                continue;
            const std::vector<quint32> pid = windows(w, "_NET_WM_PID");
            if (!pid.empty() && qint64(pid.front()) == s_program->pid())
                shown.push_back(w);
            const std::vector<xcb_window_t> deeper = shownMorvexWindows(w);
            shown.insert(shown.end(), deeper.begin(), deeper.end());
        }
        return shown;
    }

    // Those named exactly `name`.
    static std::vector<xcb_window_t> named(const QString& name)
    {
        std::vector<xcb_window_t> found;
        for (const xcb_window_t w : shownMorvexWindows()) {
            if (windowName(w) == name)
                found.push_back(w);
        }
        return found;
    }

    // The windows of morvex the window manager manages (those the panel could list).
    static std::vector<xcb_window_t> managedMorvexWindows()
    {
        std::vector<xcb_window_t> ours;
        for (const quint32 w : windows(root(), "_NET_CLIENT_LIST")) {
            const std::vector<quint32> pid = windows(w, "_NET_WM_PID");
            if (!pid.empty() && qint64(pid.front()) == s_program->pid())
                ours.push_back(w);
        }
        return ours;
    }

    // Those of them the panel lists: without skip-taskbar in their _NET_WM_STATE.
    static QStringList onTheTaskbar()
    {
        QStringList listed;
        const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
        for (const xcb_window_t w : managedMorvexWindows()) {
            const std::vector<quint32> states = windows(w, "_NET_WM_STATE");
            if (std::find(states.begin(), states.end(), skip) == states.end())
                listed << QStringLiteral("\"%1\"").arg(windowName(w));
        }
        return listed;
    }

    // Whether a window lies inside the panel (in its tray).
    static bool insidePanel(xcb_window_t window)
    {
        for (xcb_window_t w = window; w && w != root();) {
            if (windowName(w) == QLatin1String("tint2"))
                return true;
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(s_conn, xcb_query_tree(s_conn, w), nullptr);
            w = tree ? tree->parent : 0;
            std::free(tree);
        }
        return false;
    }

    // Whether a window of morvex lies in the subtree of `window`.
    static bool holdsMorvex(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(s_conn, xcb_query_tree(s_conn, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> below(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        return std::any_of(below.begin(), below.end(), [](xcb_window_t child) {
            const std::vector<quint32> pid = windows(child, "_NET_WM_PID");
            return (!pid.empty() && qint64(pid.front()) == s_program->pid()) || holdsMorvex(child);
        });
    }

    // Whether the panel's tray holds Morvex's icon.
    static bool trayHoldsMorvex()
    {
        if (!selectionOwner("_NET_SYSTEM_TRAY_S0"))
            return false;
        const std::vector<quint32> managed = windows(root(), "_NET_CLIENT_LIST");
        return std::any_of(managed.begin(), managed.end(),
                           [](quint32 w) { return windowName(w) == QLatin1String("tint2") && holdsMorvex(w); });
    }

    // The visible windows of morvex but its tray icon.
    static QStringList shownPanels()
    {
        QStringList shown;
        for (const xcb_window_t w : shownMorvexWindows()) {
            if (!insidePanel(w))
                shown << windowName(w);
        }
        return shown;
    }

    static QString historyFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvex/History");
    }
    static int thumbnails()
    {
        return int(QDir(historyFolder()).entryList({QStringLiteral("*_thumb.jpg")}, QDir::Files).size());
    }

    // Everything the program has written so far.
    static const QByteArray& log()
    {
        s_log += s_program->output();
        return s_log;
    }

    static QRgb pixel(QPoint at) { return rootPixel(s_conn, at); }

    // --- the strip ---

    static QRect strip()
    {
        const QRect visible = workArea();
        return HistoryWindowController::stripFrame({1, QRect(QPoint(0, 0), kScreen), visible});
    }
    static bool stripShows() { return !named(QStringLiteral("Recent Captures")).empty(); }
    static void openStrip()
    {
        xdotool({"mousemove", "640", "200"});
        xdotool({"key", "super+alt+r"});
    }

    // A part of the screen as it shows.
    static QImage grab(const QRect& area)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            s_conn, xcb_get_image(s_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), qint16(area.x()), qint16(area.y()),
                                  quint16(area.width()), quint16(area.height()), ~0u),
            nullptr);
        QImage image;
        if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
            image = QImage(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }

    // Near-white pixels in a box: the paging arrow's chevron.
    static int whiteIn(const QRect& box)
    {
        const QImage image = grab(box);
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
        }
        return white;
    }

    // Rests the pointer on a point, coming from a little way off so the move is seen.
    static void pointTo(QPoint p)
    {
        xdotool({"mousemove", QString::number(p.x() - 8), QString::number(p.y() - 8)});
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }

    static QRect geometryOf(xcb_window_t id)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(s_conn, xcb_get_geometry(s_conn, id), nullptr);
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            s_conn, xcb_translate_coordinates(s_conn, id, root(), 0, 0), nullptr);
        const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
        std::free(g);
        std::free(t);
        return r;
    }

    inline static std::unique_ptr<DesktopProgram> s_server, s_windowManager, s_panel;
    inline static std::optional<QByteArray> s_savedDisplay;
    inline static xcb_connection_t* s_conn = nullptr;
    inline static std::unique_ptr<TestWindow> s_desk;
    inline static std::unique_ptr<MorvexProgram> s_program;
    inline static QByteArray s_log;
    inline static QString s_missing;
};

TEST_F(DesktopSessionX11Test, OnItsFirstOpeningTheStripsArrowStandsAtTheRowsEndAndItKeepsOffTheTaskbar)
{
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([] { return stripShows(); }, 15000)) << log().toStdString();
    const QRect row = StripGeometry::row(strip());
    // "›" at the right end, halfway down the row; nothing at the left, the row's start.
    const QRect older(row.right() - 21 - 12, row.center().y() - 12, 24, 24);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return whiteIn(older) >= 6; }, 5000)) << "no \"›\" at the row's end";
    EXPECT_EQ(whiteIn(QRect(row.left(), row.top(), 120, row.height())), 0) << "an arrow at the row's start";

    EXPECT_FALSE(managedMorvexWindows().empty()) << "the window manager keeps the strip";
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
}

TEST_F(DesktopSessionX11Test, SpaceOverAStripCardShowsItsPeekAndTheStripStays)
{
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([] { return stripShows(); }, 15000)) << log().toStdString();
    const QRect card = StripGeometry::thumbnail(strip(), 1);
    const QPoint restore = StripGeometry::restorePill(strip(), 1);
    const QRgb accent = Theme::Colors::accent().current().rgb();
    pointTo(card.center());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return near(pixel(restore), accent, 40); }, 5000)) << "the card's bar did not show";

    // The strip holds the keyboard (its arrows page the row), as a user finds it.
    const auto focusInStrip = [] {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(s_conn, xcb_get_input_focus(s_conn), nullptr);
        const xcb_window_t window = focus ? focus->focus : 0;
        std::free(focus);
        const std::vector<xcb_window_t> strip = named(QStringLiteral("Recent Captures"));
        return std::find(strip.begin(), strip.end(), window) != strip.end();
    };
    ASSERT_TRUE(TestSupport::waitUntil(focusInStrip, 5000)) << "the strip never took the keyboard";

    // The peek dims the screen beside the enlarged capture.
    const QPoint aside(30, 60);
    ASSERT_TRUE(near(pixel(aside), kBackground, 8));
    xdotool({"keydown", "space"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return qGray(pixel(aside)) < qGray(kBackground) * 3 / 4; }, 5000))
        << "no peek; " << log().toStdString();
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
    // Held on: the strip outlasts the keyboard grab of the held key.
    QElapsedTimer held;
    held.start();
    TestSupport::waitUntil([&] { return !stripShows() || held.elapsed() > 1500; }, 10000);
    EXPECT_TRUE(stripShows()) << "the peek closed the strip";
    xdotool({"keyup", "space"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return near(pixel(aside), kBackground, 8); }, 5000)) << "the peek stayed";
    EXPECT_TRUE(stripShows()) << "the strip closed with the peek";

    // The card's own controls have tooltips of Morvex's: Copy is the bar's first disc.
    pointTo(StripGeometry::disc(strip(), 1, 0));
    EXPECT_TRUE(TestSupport::waitUntil([] { return !named(QStringLiteral("Copy")).empty(); }, 5000)) << "no \"Copy\" tooltip";
}

TEST_F(DesktopSessionX11Test, ACardsDiscsShowTheirTooltipsAfterTheDelayAndAPinKeepsOffTheTaskbar)
{
    xdotool({"mousemove", "640", "200"});
    xdotool({"key", "ctrl+shift+3"});
    // Its pile's panel, which has no name of its own.
    ASSERT_TRUE(TestSupport::waitUntil([] { return !managedMorvexWindows().empty(); }, 15000)) << log().toStdString();
    // One card at the work area's bottom right: its panel 12 in from the corner, the card 24 further.
    const QRect area = workArea();
    const QRect card(area.right() + 1 - 12 - 248 + 24, area.bottom() + 1 - 12 - 240 + 24, 200, 142);
    const auto controlsShow = [&] { return near(pixel(QPoint(card.center().x() - 20, card.top() + 56)), qRgb(242, 242, 242), 16); };
    // Rested on its face, beside the pills, until its controls show (it may still be making its entrance).
    int nudge = 0;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        pointTo(QPoint(card.left() + 40 + nudge++ % 2, card.center().y()));
        return controlsShow();
    }, 10000)) << "the card's controls did not show";
    // Its panel has shown and gone for every capture before: still off the taskbar.
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
    // Away until the controls have gone and the tooltips have cooled down (0.6 s off the card).
    xdotool({"mousemove", "640", "200"});
    QElapsedTimer away;
    away.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !controlsShow() && away.elapsed() > 1000; }, 10000));

    struct Disc {
        const char* label;
        QPoint centre;
    };
    const double inset = 18.5; // the padded disc keeps to its corner
    const Disc discs[] = {
        {"Close", QPoint(int(card.left() + inset), int(card.top() + inset))},
        {"Pin to screen", QPoint(int(card.right() + 1 - inset), int(card.top() + inset))},
        {"Edit", QPoint(int(card.left() + inset), int(card.bottom() + 1 - inset))},
    };
    // Onto the card by its face again, and on to the first disc: the pointer rests on the card
    // before the first tooltip shows.
    QElapsedTimer since;
    since.start();
    pointTo(QPoint(card.left() + 40, card.center().y()));
    bool first = true;
    for (const Disc& disc : discs) {
        SCOPED_TRACE(disc.label);
        pointTo(disc.centre);
        std::vector<xcb_window_t> tip;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !(tip = named(QString::fromLatin1(disc.label))).empty(); }, 5000))
            << "shown: " << shownPanels().join(", ").toStdString();
        if (first) {
            EXPECT_GE(since.elapsed(), 250) << "the first tooltip came before the pointer rested";
        }
        first = false;
        // Beside its disc, not somewhere else on the screen.
        const QRect bubble = geometryOf(tip.front());
        EXPECT_LT(std::abs(bubble.center().x() - disc.centre.x()), 60) << bubble.x() << "," << bubble.y();
        EXPECT_LT(std::abs(bubble.center().y() - disc.centre.y()), 60) << bubble.x() << "," << bubble.y();
    }

    // Pinned: the pin floats off the taskbar too.
    pointTo(discs[1].centre);
    xdotool({"click", "1"});
    ASSERT_TRUE(TestSupport::waitUntil([] { return !named(QStringLiteral("Pinned")).empty(); }, 10000)) << log().toStdString();
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
    const QRect pin = geometryOf(named(QStringLiteral("Pinned")).front());
    pointTo(QPoint(pin.left() + 20, pin.top() + 17)); // its close dot
    xdotool({"click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return named(QStringLiteral("Pinned")).empty(); }, 10000));
}

TEST_F(DesktopSessionX11Test, AChordTheWindowManagerHoldsIsReportedOnceAndTheSelectionStillWorks)
{
    // Two area selections; openbox holds a chord of theirs (Alt+Esc).
    const int before = thumbnails();
    for (int i = 1; i <= 2; ++i) {
        dragArea(s_program->pid(), QPoint(210, 160), QPoint(270, 200));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return thumbnails() == before + i; }, 20000)) << log().toStdString();
    }
    const QString output = QString::fromUtf8(log());
    QRegularExpression line(QStringLiteral("selection failed to register key (\\d+\\+\\d+)"));
    QHash<QString, int> seen;
    for (auto it = line.globalMatch(output); it.hasNext();)
        ++seen[it.next().captured(1)];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "key " << it.key().toStdString() << " reported " << it.value() << " times";
}

} // namespace
