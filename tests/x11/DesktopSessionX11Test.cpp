// The floating surfaces as a user meets them on a desktop: the built morvex program on a private
// X server with the openbox window manager and the tint2 panel, whose tray holds Morvex, once
// without a compositor and once with xcompmgr. The history strip and its peek, the preview
// cards and their tooltips, a pin, typing into another window while the pointer rests on a
// card, and a compositor that comes and goes, read back from the screen and from what the
// window manager and the panel see.

#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "StripGeometry.h"
#include "TestWindow.h"

#include "DesignSystem/Theme.h"
#include "Editor/Window/FloatingTooltip.h"
#include "History/Strip/HistoryWindowController.h"
#include "QuickAccess/Pins/PinPanel.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QDateTime>
#include <QHash>
#include <QMargins>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace X11Tools;

namespace {

const QRgb kBackground = qRgb(0x50, 0x50, 0x58);
const QSize kScreen(1280, 800);
// Where the window the user types into stands: out of the way of the cards, the pins and the strip.
const QRect kTypist(20, 300, 160, 60);
constexpr int kCaptures = 7; // more than the strip shows at once on this screen

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Reads the states of each window of a program as the window manager maps it, on a connection
// and a thread of its own, as soon as the server reports the map: the states the window manager
// took it with, before the program hears of the map.
class StatesAtEachMap {
public:
    StatesAtEachMap(qint64 pid, QList<xcb_atom_t> wanted, xcb_atom_t normal)
        : m_pid(pid), m_wanted(std::move(wanted)), m_normal(normal), m_conn(xcb_connect(qgetenv("DISPLAY").constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        // The windows there now, and those inside the window manager's frames.
        for (const xcb_window_t top : children(m_root)) {
            watch(top);
            for (const xcb_window_t inner : children(top))
                watch(inner);
        }
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        m_reader = std::thread([this] { read(); });
    }
    ~StatesAtEachMap()
    {
        m_stop = true;
        m_reader.join();
        xcb_disconnect(m_conn);
    }
    StatesAtEachMap(const StatesAtEachMap&) = delete;
    StatesAtEachMap& operator=(const StatesAtEachMap&) = delete;

    // Those mapped by the window manager without every wanted state, and how many maps were read.
    QStringList without() const
    {
        std::lock_guard lock(m_mutex);
        return m_without;
    }
    int maps() const
    {
        std::lock_guard lock(m_mutex);
        return m_maps;
    }

private:
    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr);
        std::vector<xcb_window_t> found;
        if (tree)
            found.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
        return found;
    }
    void watch(xcb_window_t window)
    {
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
    }
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    void read()
    {
        while (!m_stop) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_conn);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY)
                watch(reinterpret_cast<xcb_create_notify_event_t*>(e)->window);
            if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (map->event == map->window)
                    mapped(map->window);
            }
            std::free(e);
        }
    }
    // A window of the program inside a frame of the window manager, other than a normal window.
    void mapped(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr);
        const bool managed = tree && tree->parent != m_root;
        std::free(tree);
        const std::vector<quint32> pid = values32(m_conn, window, atom("_NET_WM_PID"));
        const std::vector<quint32> types = values32(m_conn, window, atom("_NET_WM_WINDOW_TYPE"));
        // The first type is the one meant; Qt lists the normal type after it as a fallback.
        if (!managed || pid.empty() || qint64(pid.front()) != m_pid || (!types.empty() && types.front() == m_normal))
            return;
        const std::vector<quint32> states = values32(m_conn, window, atom("_NET_WM_STATE"));
        const bool all = std::all_of(m_wanted.begin(), m_wanted.end(),
                                     [&](xcb_atom_t a) { return std::find(states.begin(), states.end(), a) != states.end(); });
        std::lock_guard lock(m_mutex);
        ++m_maps;
        if (!all)
            m_without << QStringLiteral("0x%1").arg(window, 0, 16);
    }

    const qint64 m_pid;
    const QList<xcb_atom_t> m_wanted;
    const xcb_atom_t m_normal;
    xcb_connection_t* m_conn;
    xcb_window_t m_root = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_without;
    int m_maps = 0;
    std::thread m_reader;
};

class DesktopSessionX11Test : public testing::TestWithParam<bool> {
protected:
    // Whether this instantiation runs xcompmgr from the start.
    static bool composited()
    {
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        return suite && QByteArray(suite->name()).startsWith("Composited");
    }

    // One desktop and one morvex for each instantiation: they take long to come up.
    static void SetUpTestSuite()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        QString missing;
        if (!toolsInstalled({"Xvfb", "openbox", "tint2", "xcompmgr", "xdotool", "xprop"}, &missing)) {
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
        if (composited()) {
            s_compositor = std::make_unique<DesktopProgram>(QStringLiteral("xcompmgr"));
            ASSERT_TRUE(s_compositor->started() && s_compositor->owns("_NET_WM_CM_S0")) << "xcompmgr did not come up";
        }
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

        s_log.clear(); // what an earlier instantiation's program wrote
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
        ASSERT_TRUE(TestSupport::waitUntil([] { return cardsGone(); }, 60000)) << shownPanels().join(", ").toStdString();
        // A window the user types into, managed by the window manager like any other; on a
        // connection of its own, which reads its keys.
        s_typistConn = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(s_typistConn));
        s_typist = std::make_unique<TestWindow>(s_typistConn, kTypist, qRgb(0x30, 0x60, 0x90), false);
        s_typist->setTitle("typist");
        s_typist->watchKeys();
        {
            const quint32 hints[18] = {1 | 2, quint32(kTypist.x()), quint32(kTypist.y()), quint32(kTypist.width()),
                                       quint32(kTypist.height())};
            xcb_change_property(s_typistConn, XCB_PROP_MODE_REPLACE, s_typist->id(), XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        s_typist->map();
    }

    static void TearDownTestSuite()
    {
        if (s_program)
            s_program->stop();
        s_program.reset();
        s_desk.reset();
        s_typist.reset();
        if (s_typistConn)
            xcb_disconnect(s_typistConn);
        s_typistConn = nullptr;
        if (s_conn)
            xcb_disconnect(s_conn);
        s_conn = nullptr;
        s_panel.reset();
        s_compositor.reset();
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
        if (menuShows()) {
            xdotool({"key", "Escape"});
            TestSupport::waitUntil([] { return !menuShows(); }, 5000);
        }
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
        return values32(s_conn, window, atom(property));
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

    // Those that show but pins: a spare card window kept mapped, all but clear, under a
    // compositor does not.
    static std::vector<xcb_window_t> showingMorvexWindows()
    {
        std::vector<xcb_window_t> showing;
        for (const xcb_window_t w : managedMorvexWindows()) {
            if (windowName(w) == QLatin1String("Pinned"))
                continue; // a pin an earlier check left stays until closed
            const std::vector<quint32> opacity = windows(w, "_NET_WM_WINDOW_OPACITY");
            if (opacity.empty() || opacity.front() > 0x7fffffffu)
                showing.push_back(w);
        }
        return showing;
    }
    static bool cardsGone() { return showingMorvexWindows().empty(); }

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
    // Shown and done sliding in: the middle dot of its "⋯" stands in its place and the header
    // has not changed for a while. A control that slides in under a resting pointer is not
    // hovered, and its tooltip goes while its panel moves.
    static bool stripAtRest()
    {
        if (!stripShows()) {
            s_lastHeader = QImage();
            return false;
        }
        const QRect frame = strip();
        const QPoint dot(frame.right() + 1 - 16 - 14, frame.top() + 12 + 14);
        const QImage header = grab(QRect(frame.left(), frame.top(), frame.width(), 48));
        if (header.isNull() || header != s_lastHeader) {
            s_lastHeader = header;
            s_headerSince.start();
            return false;
        }
        return whiteIn(QRect(dot - QPoint(2, 2), QSize(5, 5))) > 0 && s_headerSince.elapsed() > 300;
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

    // Rests the pointer on a control until its tooltip shows, nudging it by a pixel meanwhile: a
    // control that slides in under a still pointer is not hovered. The bubble's window, or 0.
    static xcb_window_t restUntilTooltip(QPoint control, const QString& tooltip)
    {
        int nudge = 0;
        std::vector<xcb_window_t> tip;
        TestSupport::waitUntil([&] {
            pointTo(control + QPoint(nudge++ % 2, 0));
            return !(tip = named(tooltip)).empty();
        }, 10000);
        return tip.empty() ? 0 : tip.front();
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


    // --- cards and pins ---

    // The one card of a pile at the work area's bottom right: its panel 12 in from the corner,
    // the card 24 further.
    static QRect firstCard()
    {
        const QRect area = workArea();
        return QRect(area.right() + 1 - 12 - 248 + 24, area.bottom() + 1 - 12 - 240 + 24, 200, 142);
    }
    static bool controlsShow(const QRect& card)
    {
        return near(pixel(QPoint(card.center().x() - 20, card.top() + 56)), qRgb(242, 242, 242), 16);
    }
    // A capture of the screen, and the pointer resting on its card's face (beside the pills)
    // until the card's controls show: it may still be making its entrance.
    static testing::AssertionResult restOnANewCard()
    {
        if (!TestSupport::waitUntil([] { return cardsGone(); }, 30000))
            return testing::AssertionFailure() << "the cards of an earlier check stayed";
        xdotool({"mousemove", "640", "200"});
        xdotool({"key", "ctrl+shift+3"});
        if (!TestSupport::waitUntil([] { return !cardsGone(); }, 15000))
            return testing::AssertionFailure() << "no card: " << log().toStdString();
        const QRect card = firstCard();
        int nudge = 0;
        if (!TestSupport::waitUntil([&] {
                pointTo(QPoint(card.left() + 40 + nudge++ % 2, card.center().y()));
                return controlsShow(card);
            }, 10000))
            return testing::AssertionFailure() << "the card's controls did not show";
        return testing::AssertionSuccess();
    }
    static QPoint closeDisc(const QRect& card) { return QPoint(card.left() + 18, card.top() + 18); }
    static QPoint pinDisc(const QRect& card) { return QPoint(card.right() + 1 - 18, card.top() + 18); }

    // The pin itself on the screen, without the room its window keeps for a shadow.
    static QRect pinOf(xcb_window_t window)
    {
        const QMargins room = composited() ? PinPanel::shadowRoom() : QMargins();
        return geometryOf(window).marginsRemoved(room);
    }

    static bool mapped(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(s_conn, xcb_get_window_attributes(s_conn, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    static xcb_window_t inputFocus()
    {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(s_conn, xcb_get_input_focus(s_conn), nullptr);
        const xcb_window_t window = focus ? focus->focus : 0;
        std::free(focus);
        return window;
    }
    // The typist's window has the keyboard, as the window manager gives it on a click.
    static testing::AssertionResult focusTypist()
    {
        xdotool({"windowactivate", "--sync", QString::number(s_typist->id())});
        if (!TestSupport::waitUntil([] { return inputFocus() == s_typist->id(); }, 10000))
            return testing::AssertionFailure() << "the typist's window never got the keyboard";
        s_typist->typed(); // what came before
        s_typedBefore = s_typist->typed();
        return testing::AssertionSuccess();
    }
    static QByteArray typedSinceFocus() { return s_typist->typed().mid(s_typedBefore.size()); }

    // Whether a menu of morvex is open: a window past the window manager that is no tooltip.
    static bool menuShows()
    {
        const xcb_atom_t tooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
        for (const xcb_window_t w : shownMorvexWindows()) {
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(s_conn, xcb_get_window_attributes(s_conn, w), nullptr);
            const bool unmanaged = a && a->override_redirect;
            std::free(a);
            const std::vector<quint32> types = windows(w, "_NET_WM_WINDOW_TYPE");
            if (unmanaged && !insidePanel(w) && std::find(types.begin(), types.end(), tooltip) == types.end())
                return true;
        }
        return false;
    }

    // Whether the peek dims the screen beside the cards.
    static bool peekShows() { return qGray(pixel(QPoint(30, 60))) < qGray(kBackground) * 3 / 4; }

    // Every window of morvex the window manager manages but its normal ones (settings, first
    // run, editors): each must be off the taskbar and the pager whenever it is mapped, however
    // it came to be mapped (a card window kept for the next capture, say). Called often; notes
    // a window that has been managed without those states for a second on end (a window being
    // let go of loses them for a moment).
    static void checkRolesOfMappedWindows()
    {
        const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        const xcb_atom_t taskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
        const xcb_atom_t pager = atom("_NET_WM_STATE_SKIP_PAGER");
        const std::vector<xcb_window_t> managed = managedMorvexWindows();
        for (auto it = s_withoutSince.begin(); it != s_withoutSince.end();) {
            if (std::find(managed.begin(), managed.end(), it.key()) == managed.end())
                it = s_withoutSince.erase(it); // withdrawn: its next map is checked anew
            else
                ++it;
        }
        for (const xcb_window_t w : managed) {
            // The first type is the one meant; Qt lists the normal type after it as a fallback.
            const std::vector<quint32> types = windows(w, "_NET_WM_WINDOW_TYPE");
            if (!types.empty() && types.front() == normal)
                continue;
            const std::vector<quint32> states = windows(w, "_NET_WM_STATE");
            const bool roles = std::find(states.begin(), states.end(), taskbar) != states.end()
                && std::find(states.begin(), states.end(), pager) != states.end();
            if (roles) {
                s_withoutSince.remove(w);
                continue;
            }
            if (!s_withoutSince.contains(w))
                s_withoutSince.insert(w, QDateTime::currentMSecsSinceEpoch());
            if (QDateTime::currentMSecsSinceEpoch() - s_withoutSince.value(w) > 1000)
                s_withoutRoles.insert(QStringLiteral("\"%1\" (0x%2)").arg(windowName(w)).arg(w, 0, 16));
        }
    }

    inline static std::unique_ptr<DesktopProgram> s_server, s_windowManager, s_panel, s_compositor;
    inline static QByteArray s_typedBefore;
    inline static QImage s_lastHeader;
    inline static QElapsedTimer s_headerSince;
    inline static QHash<xcb_window_t, qint64> s_withoutSince;
    inline static QSet<QString> s_withoutRoles;
    inline static xcb_connection_t* s_typistConn = nullptr;
    inline static std::unique_ptr<TestWindow> s_typist;
    inline static std::optional<QByteArray> s_savedDisplay;
    inline static xcb_connection_t* s_conn = nullptr;
    inline static std::unique_ptr<TestWindow> s_desk;
    inline static std::unique_ptr<MorvexProgram> s_program;
    inline static QByteArray s_log;
    inline static QString s_missing;
};

TEST_P(DesktopSessionX11Test, OnItsFirstOpeningTheStripsArrowStandsAtTheRowsEndAndItKeepsOffTheTaskbar)
{
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([] { return stripShows(); }, 15000)) << log().toStdString();
    const QRect row = StripGeometry::row(strip());
    // "›" at the right end, halfway down the row; nothing at the left, the row's start.
    const QRect older(row.right() - 21 - 12, row.center().y() - 12, 24, 24);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return whiteIn(older) >= 6; }, 5000)) << "no \"›\" at the row's end";
    // A card shows a plain white placeholder until its thumbnail has been read, which takes a
    // while on a busy machine: the row's start is read once it shows thumbnails.
    const QRect start(row.left(), row.top(), 120, row.height());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return whiteIn(start) < start.width() * start.height() / 4; }, 10000))
        << "the cards at the row's start never showed their thumbnails";
    EXPECT_EQ(whiteIn(start), 0) << "an arrow at the row's start";

    EXPECT_FALSE(managedMorvexWindows().empty()) << "the window manager keeps the strip";
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
}

TEST_P(DesktopSessionX11Test, SpaceOverAStripCardShowsItsPeekAndTheStripStays)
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

TEST_P(DesktopSessionX11Test, ACardsDiscsShowTheirTooltipsAfterTheDelayAndAPinKeepsOffTheTaskbar)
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
    const QRect pin = pinOf(named(QStringLiteral("Pinned")).front());
    pointTo(QPoint(pin.left() + 20, pin.top() + 17)); // its close dot
    xdotool({"click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return named(QStringLiteral("Pinned")).empty(); }, 10000));
}

TEST_P(DesktopSessionX11Test, AChordTheWindowManagerHoldsIsReportedOnceAndTheSelectionStillWorks)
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

// Pins are not in the taskbar and Close All leaves them: a pin that flew off on its first drag
// was lost until Morvex quit.
TEST_P(DesktopSessionX11Test, APinFollowsThePointerOnItsFirstDrag)
{
    ASSERT_TRUE(restOnANewCard());
    pointTo(pinDisc(firstCard()));
    xdotool({"click", "1"});
    std::vector<xcb_window_t> pins;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(pins = named(QStringLiteral("Pinned"))).empty(); }, 10000)) << log().toStdString();
    const xcb_window_t window = pins.front();
    QRect before;
    // Where it opened, once the window manager has placed it.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const QRect now = pinOf(window);
        const bool settled = now == before && now.isValid();
        before = now;
        return settled;
    }, 10000));

    // Pressed 20 points down its title bar (below the thin band that resizes) and dragged.
    const QPoint from(before.center().x(), before.top() + 20);
    const QPoint by(-300, 200);
    pointTo(from);
    dragFrom(from, from + by);
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const QRect now = pinOf(window);
        return std::abs(now.x() - (before.x() + by.x())) <= 4 && std::abs(now.y() - (before.y() + by.y())) <= 4;
    }, 10000)) << "opened at " << before.x() << "," << before.y() << ", now at " << pinOf(window).x() << ","
               << pinOf(window).y();
    EXPECT_EQ(pinOf(window).size(), before.size()) << "the drag resized it";

    const QRect pin = pinOf(window);
    pointTo(QPoint(pin.left() + 20, pin.top() + 17)); // its close dot
    xdotool({"click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return named(QStringLiteral("Pinned")).empty(); }, 10000));
}

// Space is Morvex's only while a held Space may peek: typed into the window that has the
// keyboard while the pointer rests on a card, every character arrives there in its order, and a
// tap flashes no peek.
TEST_P(DesktopSessionX11Test, TextTypedIntoAnotherWindowOverACardArrivesWholeAndOnlyAHeldSpacePeeks)
{
    ASSERT_TRUE(focusTypist());
    ASSERT_TRUE(restOnANewCard());
    ASSERT_EQ(inputFocus(), s_typist->id()) << "the card took the keyboard";
    s_typedBefore = s_typist->typed(); // the capture chord's modifiers reached it

    const QByteArray text("echo one two three a b c d");
    bool peeked = false;
    xdotool({"type", "--delay", "40", QString::fromLatin1(text)});
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        peeked = peeked || peekShows();
        return typedSinceFocus().size() >= text.size();
    }, 20000)) << typedSinceFocus().constData();
    EXPECT_EQ(typedSinceFocus(), text);
    EXPECT_FALSE(peeked) << "a tap of Space showed the peek";
    EXPECT_TRUE(controlsShow(firstCard())) << "the pointer no longer rests on the card";

    // Held, Space is the peek's; the typist gets none of it.
    xdotool({"keydown", "space"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return peekShows(); }, 5000)) << "no peek for a held Space";
    xdotool({"keyup", "space"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return !peekShows(); }, 5000)) << "the peek stayed";
    EXPECT_EQ(typedSinceFocus(), text);

    pointTo(closeDisc(firstCard()));
    xdotool({"click", "1"});
}

// The strip's question takes the keyboard; once it is answered the strip has it again.
TEST_P(DesktopSessionX11Test, AfterItsClearQuestionIsCancelledEscClosesTheStrip)
{
    ASSERT_TRUE(focusTypist()); // the window the keyboard goes back to
    const int kept = thumbnails();
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([] { return stripShows(); }, 15000)) << log().toStdString();
    const auto stripHasKeyboard = [] {
        const std::vector<xcb_window_t> strip = named(QStringLiteral("Recent Captures"));
        return std::find(strip.begin(), strip.end(), inputFocus()) != strip.end();
    };
    ASSERT_TRUE(TestSupport::waitUntil(stripHasKeyboard, 5000)) << "the strip never took the keyboard";
    ASSERT_TRUE(TestSupport::waitUntil(stripAtRest, 10000)) << "the strip never came to rest";

    // "⋯" at the header's right end, then its last item, "Clear History…".
    const QRect frame = strip();
    const QPoint options(frame.right() + 1 - 16 - 14, frame.top() + 12 + 14);
    ASSERT_NE(restUntilTooltip(options, QStringLiteral("Options")), 0u) << "no \"Options\" tooltip";
    xdotool({"mousedown", "1"}); // the menu opens on the press
    ASSERT_TRUE(TestSupport::waitUntil([] { return menuShows(); }, 10000)) << "no menu: " << shownPanels().join(", ").toStdString();
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(menuShows()) << "the menu closed on the release";
    xdotool({"key", "Up", "Return"});
    const QString question = QStringLiteral("Clear all capture history?");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !named(question).empty(); }, 10000)) << "no question: " << shownPanels().join(", ").toStdString();
    xdotool({"key", "Escape"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return named(question).empty(); }, 10000)) << "the question stayed";
    ASSERT_TRUE(stripShows()) << "cancelling closed the strip";
    EXPECT_EQ(thumbnails(), kept) << "cancelled, yet the history went";

    EXPECT_TRUE(TestSupport::waitUntil(stripHasKeyboard, 5000)) << "the strip did not get the keyboard back";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return !stripShows(); }, 5000)) << "Esc did not close the strip";
}

// The tooltip never takes the pointer from its card: mapped once, it stays so while the
// pointer rests, also where its window's shadow room covers the control under a compositor;
// and a click that closes the card ends it at once, before the card has gone.
TEST_P(DesktopSessionX11Test, ACardsTooltipStaysWithoutFlickerAndGoesWithItsCard)
{
    ASSERT_TRUE(restOnANewCard());
    const QRect card = firstCard();
    // Close's lower band: still Close (its corner square is 36 points), and just above the
    // bubble, which stands below the disc.
    const QPoint band(card.left() + 18, card.top() + 32);
    pointTo(band);
    std::vector<xcb_window_t> tip;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(tip = named(QStringLiteral("Close"))).empty(); }, 5000))
        << "shown: " << shownPanels().join(", ").toStdString();
    const xcb_window_t bubble = tip.front();
    if (composited()) {
        EXPECT_TRUE(geometryOf(bubble).contains(band)) << "the bubble's window does not reach over the control here: "
                                                       << geometryOf(bubble).y() << " below " << band.y();
    }

    // Maps of the bubble from here on, as the server reports them to a client watching the root,
    // and the pointer leaving the card's window.
    const std::vector<xcb_window_t> before = managedMorvexWindows();
    const std::vector<xcb_window_t> cardWindow = showingMorvexWindows();
    ASSERT_EQ(cardWindow.size(), 1u) << "the card's window";
    xcb_connection_t* watch = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watch));
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch, xcb_setup_roots_iterator(xcb_get_setup(watch)).data->root, XCB_CW_EVENT_MASK, &mask);
    const quint32 leaving = XCB_EVENT_MASK_LEAVE_WINDOW;
    xcb_change_window_attributes(watch, cardWindow.front(), XCB_CW_EVENT_MASK, &leaving);
    std::free(xcb_get_input_focus_reply(watch, xcb_get_input_focus(watch), nullptr));
    int maps = 0, unmaps = 0, left = 0;
    const auto drain = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(watch)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t*>(e)->window == bubble)
                ++maps;
            if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window == bubble)
                ++unmaps;
            left += type == XCB_LEAVE_NOTIFY;
            std::free(e);
        }
    };
    // Resting 2 s, and under a compositor until the spare window the program prepares once a
    // card has taken the last one has mapped too (without one it stays unmapped).
    const auto spareMapped = [&] {
        for (const xcb_window_t w : managedMorvexWindows()) {
            if (std::find(before.begin(), before.end(), w) == before.end())
                return true;
        }
        return false;
    };
    QElapsedTimer resting;
    resting.start();
    const bool rested = TestSupport::waitUntil([&] {
        drain();
        return resting.elapsed() > 2000 && (!composited() || spareMapped());
    }, 10000);
    drain();
    EXPECT_TRUE(rested) << "no spare window mapped";
    EXPECT_EQ(left, 0) << "the pointer left the card's window " << left << " times while it rested";
    EXPECT_TRUE(mapped(bubble)) << "the tooltip went while the pointer rested; shown: " << shownPanels().join(", ").toStdString()
                                << "; card controls " << controlsShow(card) << "; " << log().toStdString();
    EXPECT_EQ(maps, 0) << "mapped again " << maps << " times";
    EXPECT_EQ(unmaps, 0) << "unmapped " << unmaps << " times";

    // Clicked: the card slides away; its tooltip is gone first.
    xdotool({"click", "1"});
    bool cardWentFirst = false;
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        const bool cardShows = controlsShow(card) || !cardsGone();
        const bool tipShows = mapped(bubble);
        cardWentFirst = cardWentFirst || (!cardShows && tipShows);
        return !tipShows;
    }, 5000)) << "the tooltip stayed";
    EXPECT_FALSE(cardWentFirst) << "the tooltip outlived its card";
    xcb_disconnect(watch);
}

// Floating windows of morvex carry their roles at every map, cards' windows kept for the next
// capture and used again included.
TEST_P(DesktopSessionX11Test, EveryFloatingWindowIsOffTheTaskbarAndPagerAtEachMap)
{
    s_withoutSince.clear();
    s_withoutRoles.clear();
    const StatesAtEachMap atMap(s_program->pid(), {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")},
                                atom("_NET_WM_WINDOW_TYPE_NORMAL"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TestSupport::waitUntil([] {
            checkRolesOfMappedWindows();
            return cardsGone();
        }, 30000));
        xdotool({"mousemove", "640", "200"});
        xdotool({"key", "ctrl+shift+3"});
        ASSERT_TRUE(TestSupport::waitUntil([] {
            checkRolesOfMappedWindows();
            return !cardsGone();
        }, 15000)) << log().toStdString();
        // Shown a while, then closed: its window waits, hidden or all but clear, for the next.
        QElapsedTimer shown;
        shown.start();
        TestSupport::waitUntil([&] {
            checkRolesOfMappedWindows();
            return shown.elapsed() > 1500;
        }, 10000);
        if (i == 0) {
            // A capture while the card shows: its window is kept out of the capture and back.
            const int taken = thumbnails();
            xdotool({"key", "ctrl+shift+3"});
            ASSERT_TRUE(TestSupport::waitUntil([&] {
                checkRolesOfMappedWindows();
                return thumbnails() > taken;
            }, 20000)) << log().toStdString();
        }
        const QRect card = firstCard();
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            checkRolesOfMappedWindows();
            pointTo(QPoint(card.left() + 40, card.center().y()));
            return controlsShow(card);
        }, 10000));
        pointTo(closeDisc(card));
        xdotool({"click", "1"});
        if (i == 0)
            xdotool({"mousemove", "640", "200"}); // off the other card, whose time then runs out
    }
    TestSupport::waitUntil([] {
        checkRolesOfMappedWindows();
        return false;
    }, 2000);
    EXPECT_GT(atMap.maps(), 0) << "no map of a floating window was seen";
    EXPECT_TRUE(atMap.without().isEmpty()) << "managed at its map without skip-taskbar and skip-pager: "
                                           << atMap.without().join(", ").toStdString() << " of " << atMap.maps() << " maps";
    EXPECT_TRUE(s_withoutRoles.isEmpty()) << "mapped without skip-taskbar and skip-pager: "
                                          << QStringList(s_withoutRoles.values()).join(", ").toStdString();
    EXPECT_TRUE(onTheTaskbar().isEmpty()) << "on the panel's taskbar: " << onTheTaskbar().join(", ").toStdString();
}

// A compositor that starts and stops while Morvex runs: the strip and the tooltips follow it at
// once, clear where they are clear under one, opaque without one (never black).
TEST_P(DesktopSessionX11Test, TheStripAndTooltipsFollowACompositorThatStartsAndStops)
{
    if (composited())
        GTEST_SKIP() << "the instantiation without a compositor starts and stops one itself";
    openStrip();
    ASSERT_TRUE(TestSupport::waitUntil([] { return stripShows(); }, 15000)) << log().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil(stripAtRest, 10000)) << "the strip never came to rest";
    const QRect frame = strip();
    // Inside the sheet's rounded top-left corner: the desk under a compositor, the strip's own
    // dark fill without one.
    const QPoint corner = frame.topLeft() + QPoint(2, 2);
    const QRgb fill = qRgb(22, 22, 24);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return near(pixel(corner), fill, 10); }, 5000)) << std::hex << pixel(corner);
    // A button of the strip with a tooltip: its "⋯", whose bubble stands below it.
    const QPoint options(frame.right() + 1 - 16 - 14, frame.top() + 12 + 14);
    const auto tooltipShown = [&] {
        // Onto the button from the sheet, as a user's pointer comes, and resting there.
        pointTo(QPoint(frame.center().x(), frame.top() + 26));
        // The bubble of the last rest has gone: the next rest shows it again.
        if (!TestSupport::waitUntil([] { return named(QStringLiteral("Options")).empty(); }, 10000))
            return 0u;
        return restUntilTooltip(options, QStringLiteral("Options"));
    };
    // The bubble's window as it shows: its corner pixel is the bubble's margin or edge, never black.
    const auto tooltipCornerNotBlack = [](xcb_window_t tip) {
        const QRect g = geometryOf(tip);
        const QRgb c = pixel(g.topLeft() + QPoint(1, 1));
        return qRed(c) + qGreen(c) + qBlue(c) > 30;
    };

    {
        DesktopProgram compositor(QStringLiteral("xcompmgr"));
        ASSERT_TRUE(compositor.started() && compositor.owns("_NET_WM_CM_S0")) << "xcompmgr did not come up";
        EXPECT_TRUE(TestSupport::waitUntil([&] { return near(pixel(corner), kBackground, 16); }, 5000))
            << "the strip's corner under a compositor: " << std::hex << pixel(corner);
        const xcb_window_t tip = tooltipShown();
        ASSERT_NE(tip, 0u) << "no tooltip under the compositor";
        EXPECT_TRUE(TestSupport::waitUntil([&] { return tooltipCornerNotBlack(tip); }, 5000)) << "a black frame round the tooltip";
        pointTo(QPoint(frame.center().x(), frame.top() + 26)); // off the button
    }
    ASSERT_TRUE(TestSupport::waitUntil([] { return selectionOwner("_NET_WM_CM_S0") == 0; }, 10000));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return near(pixel(corner), fill, 10); }, 5000))
        << "the strip's corner without a compositor: " << std::hex << pixel(corner);
    const xcb_window_t tip = tooltipShown();
    ASSERT_NE(tip, 0u) << "no tooltip without the compositor";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return tooltipCornerNotBlack(tip); }, 5000)) << "a black frame round the tooltip";
}

INSTANTIATE_TEST_SUITE_P(Plain, DesktopSessionX11Test, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Composited, DesktopSessionX11Test, testing::Values(true));

} // namespace
