/*
 * Answers questions about the X screen: its displays, its windows, the pointer, and pixels of the
 * root, a window or the wallpaper. The constructor finds out once whether pixels can be read and
 * which extensions answer; the later calls check those flags and return empty results when
 * something is lacking. Positions are read in root pixels, which the image calls also use, and are
 * converted through ScreenSpace for callers. To grab a screen without a certain window, conceal()
 * hides it and returns a record, settle() waits for that to show, and reveal() undoes it from the
 * record.
 */
#include "Platform/X11/X11WindowServer.h"

#include "Platform/X11/XcbSupport.h"
#include "Platform/X11/ZPixmapImage.h"

#include "Platform/Log.h"

#include <QFile>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace Platform::X11 {

namespace {

template <class T>
using Reply = XcbReply<T>;

// The layers only need to order windows: override-redirect above docks, docks above floating
// windows, those above the normal layer 0, and the desktop beneath.
constexpr int kOverrideRedirectLayer = 25;
constexpr int kDockLayer = 20;
constexpr int kAboveLayer = 3;
constexpr int kDesktopLayer = -1000;
// A 60 Hz frame lasts 1000 / 60 = 16.7 ms, rounded up.
constexpr auto kOneFrame = std::chrono::milliseconds(17);

// Sends the request without waiting, so that many can be under way at once; takeProperty()
// collects the answer. The limit counts 32-bit units, so 1 << 20 allows 4 MiB.
xcb_get_property_cookie_t askProperty(xcb_connection_t* c, quint32 window, quint32 property, quint32 type)
{
    return xcb_get_property(c, 0, window, property, type, 0, 1u << 20);
}

// Blocks for the reply and uses up the cookie, so it is called once per request. A missing
// property, a failed request and an empty value look the same to the caller: no bytes.
QByteArray takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QByteArray propertyBytes(xcb_connection_t* c, quint32 window, quint32 property, quint32 type)
{
    return takeProperty(c, askProperty(c, window, property, type));
}

// Copies whole 32-bit values and ignores a remainder: 10 bytes give 2 values. Callers test the
// size before indexing, since a missing property gives an empty list.
std::vector<quint32> cardinals(const QByteArray& bytes)
{
    std::vector<quint32> out(size_t(bytes.size()) / 4);
    if (!out.empty())
        std::memcpy(out.data(), bytes.constData(), out.size() * 4);
    return out;
}

// 32-bit Z pixmap rows into an image: opaque for depth 24, premultiplied alpha for depth 32.
QImage imageFromPixels(const uint8_t* data, size_t length, int width, int height, int depth)
{
    // Guards the row copies below, which trust the size: a 24 by 24 picture needs 2304 bytes.
    if (length < size_t(width) * size_t(height) * 4)
        return {};
    const bool alpha = depth == 32;
    QImage image(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto* src = reinterpret_cast<const quint32*>(data);
    for (int y = 0; y < height; ++y) {
        auto* dst = reinterpret_cast<quint32*>(image.scanLine(y));
        // Source rows follow each other without padding, while the image's own rows are found
        // through scanLine(), as QImage may pad them.
        const quint32* row = src + size_t(y) * size_t(width);
        if (alpha) {
            std::memcpy(dst, row, size_t(width) * 4);
        } else {
            for (int x = 0; x < width; ++x)
                dst[x] = row[x] | 0xff000000u;
        }
    }
    return image;
}

QString unsupportedDisplayMessage(const ZPixmapLayout& root, quint32 redMask)
{
    // The depth is named first as the simpler reason. The longer text is for a display of the
    // right depth whose pixel layout or colour order does not fit.
    if (root.depth != 24 && root.depth != 32) {
        return QStringLiteral("Morvex: screenshots are off: screen grabs need a 24- or 32-bit display, and this one is %1-bit")
            .arg(root.depth);
    }
    return QStringLiteral("Morvex: screenshots are off: this %1-bit display keeps its pixels in a form screen grabs do not read "
                          "(%2 bits a pixel, rows padded to %3 bits, red mask %4)")
        .arg(root.depth)
        .arg(root.bitsPerPixel)
        .arg(root.scanlinePad)
        .arg(redMask, 0, 16);
}

// Prefers the kernel's name for the process and falls back to the window's class when no pid is
// known or the entry cannot be opened.
QString ownerNameOf(qint64 pid, const QByteArray& wmClass)
{
    if (pid > 0) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    // WM_CLASS is "instance\0class\0".
    const QList<QByteArray> parts = wmClass.split('\0');
    // "viewer\0Viewer\0" splits into "viewer", "Viewer" and an empty part, and the second is the
    // class. An empty property splits into one part and gives no name.
    return parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
}

} // namespace

X11WindowServer::X11WindowServer(const QByteArray& displayName)
{
    const auto opened = connectToScreen(displayName);
    // Leaves m_conn null, which the public calls test before they use the connection.
    if (!opened)
        return;
    xcb_connection_t* c = opened->connection;
    const xcb_screen_t* screen = opened->info;
    m_conn = c;
    m_screenNumber = opened->screen;
    m_root = opened->root;
    m_rootDepth = screen->root_depth;

    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server states how it packs pixels per depth, and depth 24 need not mean 24 bits in
    // memory. Both depths are kept because a window may have a depth other than the root's.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth != 24 && f.data->depth != 32)
            continue;
        ZPixmapLayout& layout = f.data->depth == 24 ? m_layout24 : m_layout32;
        layout.depth = f.data->depth;
        layout.bitsPerPixel = f.data->bits_per_pixel;
        layout.scanlinePad = f.data->scanline_pad;
        layout.mostSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    }
    quint32 redMask = 0;
    // The colour masks belong to a visual, so the root's visual is looked up among those of each
    // depth.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                redMask = v.data->red_mask;
        }
    }
    ZPixmapLayout rootLayout = layoutFor(m_rootDepth);
    // layoutFor() returns a blank layout for other depths; filling in the real one lets the
    // failure message name it, 16 for example.
    rootLayout.depth = m_rootDepth;
    // Red in bits 16 to 23 is the order of QImage's 32-bit formats, so the pixels need no
    // reordering.
    m_pixelsSupported = rootLayout.isReadable() && redMask == 0xff0000u;
    if (!m_pixelsSupported)
        logFailure(unsupportedDisplayMessage(rootLayout, redMask));

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes expects a client to state its version before its other requests, so the cursor is
        // asked for only after this exchange succeeds.
        Reply<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
        m_xfixesReady = v != nullptr;
    }
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite && composite->present) {
        Reply<xcb_composite_query_version_reply_t> v(
            xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr));
        // Naming a window's pixmap came with Composite 0.2: 0.1 is refused, while 0.2 and 1.0
        // pass.
        m_compositeReady = v && (v->major_version > 0 || v->minor_version >= 2);
    }
}

X11WindowServer::~X11WindowServer()
{
    if (m_conn)
        xcb_disconnect(m_conn);
}

// An atom keeps its value as long as the server runs, so a name is looked up once and then served
// from the cache. The lock is held during the round trip as well, and methods here must not hold
// m_mutex when they call this.
quint32 X11WindowServer::atom(const char* name)
{
    std::lock_guard lock(m_mutex);
    const QByteArray key(name);
    const auto found = m_atoms.constFind(key);
    if (found != m_atoms.cend())
        return *found;
    const quint32 value = quint32(internAtom(m_conn, name));
    m_atoms.insert(key, value);
    return value;
}

CaptureAccess X11WindowServer::captureAccess()
{
    // A connection the server has dropped stays dropped: nothing can be grabbed through it.
    if (!m_conn || xcb_connection_has_error(m_conn))
        return CaptureAccess::denied;
    // The display's form is judged once, in the constructor, while a lost connection is noticed at
    // each call.
    return m_pixelsSupported ? CaptureAccess::granted : CaptureAccess::unsupportedDisplay;
}

// Steps to the screen this connection was opened on. It does not test m_conn; its callers do so
// first.
QRect X11WindowServer::rootRect() const
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; i < m_screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
}

// The output's own size (from its EDID); a monitor's size may be derived from the screen's
// resolution setting instead, which says nothing about the glass.
Size X11WindowServer::outputSize(quint32 output)
{
    Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        m_conn, xcb_randr_get_output_info(m_conn, output, XCB_CURRENT_TIME), nullptr));
    return info ? Size(info->mm_width, info->mm_height) : Size();
}

// Fills ids and physical in step with the returned rectangles, so one index fits all three, and
// returns at least one rectangle. It tries RandR monitors, then Xinerama heads, then the whole
// root.
QList<QRect> X11WindowServer::monitorRects(QList<DisplayId>* ids, int* primaryIndex, QList<Size>* physical)
{
    QList<QRect> rects;
    *primaryIndex = 0;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(m_conn, &xcb_randr_id);
    if (randr && randr->present) {
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
        // The monitor list was added in RandR 1.5; an older server goes on to the next source.
        if (v && (v->major_version > 1 || v->minor_version >= 5)) {
            Reply<xcb_randr_get_monitors_reply_t> monitors(
                xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_root, 1), nullptr));
            if (monitors) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t* m = it.data;
                    // If no monitor is marked primary, the index stays 0 and the first one counts
                    // as primary.
                    if (m->primary)
                        *primaryIndex = int(rects.size());
                    // The first output names the display; a monitor without outputs goes by its name.
                    const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(m);
                    ids->append(m->nOutput > 0 ? DisplayId(outputs[0]) : DisplayId(m->name));
                    rects.append(QRect(m->x, m->y, m->width, m->height));
                    physical->append(m->nOutput > 0 ? outputSize(outputs[0])
                                                    : Size(m->width_in_millimeters, m->height_in_millimeters));
                }
            }
        }
    }
    // One monitor may be several heads seen as a single area, so Xinerama is asked too. Its answer
    // counts only if it has more than one head.
    if (rects.size() <= 1) {
        const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(m_conn, &xcb_xinerama_id);
        if (xinerama && xinerama->present) {
            Reply<xcb_xinerama_is_active_reply_t> active(
                xcb_xinerama_is_active_reply(m_conn, xcb_xinerama_is_active(m_conn), nullptr));
            Reply<xcb_xinerama_query_screens_reply_t> heads;
            if (active && active->state)
                heads.reset(xcb_xinerama_query_screens_reply(m_conn, xcb_xinerama_query_screens(m_conn), nullptr));
            if (heads && xcb_xinerama_query_screens_screen_info_length(heads.get()) > 1) {
                // The single monitor found before is dropped from all three lists, which keeps
                // them in step.
                rects.clear();
                ids->clear();
                physical->clear();
                *primaryIndex = 0;
                const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(heads.get());
                const int n = xcb_xinerama_query_screens_screen_info_length(heads.get());
                for (int i = 0; i < n; ++i) {
                    // Heads have no id of their own, so they are numbered from 1 in the order the
                    // server lists them.
                    ids->append(DisplayId(i + 1));
                    rects.append(QRect(info[i].x_org, info[i].y_org, info[i].width, info[i].height));
                    physical->append(Size()); // heads do not say
                }
            }
        }
    }
    if (rects.isEmpty()) {
        ids->append(1);
        rects.append(rootRect());
        physical->append(Size()); // the root's size comes from a resolution setting
    }
    return rects;
}

// The property holds four numbers per desktop. For desktop 2 it must have at least 12 values, and
// the rectangle starts at index 8. Without a current desktop the first is used; a list too short
// gives an empty rectangle, which displays() takes as no limit.
QRect X11WindowServer::workArea()
{
    const std::vector<quint32> area = cardinals(propertyBytes(m_conn, m_root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL));
    const std::vector<quint32> current =
        cardinals(propertyBytes(m_conn, m_root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL));
    const size_t desktop = current.empty() ? 0 : current[0];
    if (area.size() < (desktop + 1) * 4)
        return {};
    const quint32* r = area.data() + desktop * 4;
    return QRect(int(r[0]), int(r[1]), int(r[2]), int(r[3]));
}

QList<DisplayInfo> X11WindowServer::displays()
{
    if (!m_conn)
        return {};
    QList<DisplayId> ids;
    QList<Size> physical;
    int primary = 0;
    const QList<QRect> rects = monitorRects(&ids, &primary, &physical);
    const QRect work = workArea();
    // The primary display anchors the conversion to global coordinates. The index is valid because
    // monitorRects() does not return an empty list.
    const ScreenSpace space{QRectF(rects[primary])};
    QList<DisplayInfo> out;
    for (int i = 0; i < rects.size(); ++i) {
        DisplayInfo d;
        d.id = ids[i];
        d.name = QStringLiteral("display-%1").arg(d.id);
        d.nativeGeometry = rects[i];
        d.primary = i == primary;
        d.frame = space.toGlobal(QRectF(rects[i]));
        const QRect visible = work.isEmpty() ? rects[i] : rects[i].intersected(work);
        // The work area is one rectangle for the whole desktop and may miss a display. With an
        // area of 1920 by 1048 at (0, 32), a second display starting at x = 1920 has no overlap
        // and keeps its full frame.
        d.visibleFrame = space.toGlobal(QRectF(visible.isEmpty() ? rects[i] : visible));
        d.physicalSizeMM = DisplayInfo::plausiblePhysicalSize(rects[i].size(), physical.value(i));
        out.append(d);
    }
    return out;
}

// Climbs from a client window to the ancestor directly below the root, which is the frame when the
// window manager wraps windows in one. A window that was not wrapped is its own answer. Costs a
// round trip per level; 0 means a window on the way has gone.
quint32 X11WindowServer::toplevelOf(quint32 window)
{
    quint32 current = window;
    // Bounds the climb, since the tree can change between two queries; 64 levels without reaching
    // the root count as a failure.
    for (int guard = 0; guard < 64; ++guard) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, current), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == m_root || tree->parent == XCB_NONE)
            return current;
        current = tree->parent;
    }
    return 0;
}

// Works in three stages: it gathers window ids from bottom to top, sends the queries for the whole
// list, then reads the replies from the top down. The result therefore starts with the topmost
// window.
QList<WindowInfo> X11WindowServer::windows()
{
    if (!m_conn)
        return {};
    // Bottom to top.
    std::vector<quint32> stack;
    // The list is read only while a window manager runs, as one that has exited may leave an
    // outdated list on the root.
    if (windowManagerPresent(m_conn, m_root))
        stack = cardinals(propertyBytes(m_conn, m_root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW));
    const bool managed = !stack.empty();
    // The root's children are needed in both cases: for override-redirect windows, which the
    // window manager does not list, and as the whole stock of windows when there is no list.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr));
    std::vector<quint32> children;
    if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        children.assign(kids, kids + xcb_query_tree_children_length(tree.get()));
    }
    std::vector<quint32> overrides;
    {
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (quint32 w : children)
            cookies.push_back(xcb_get_window_attributes(m_conn, w));
        for (size_t i = 0; i < children.size(); ++i) {
            Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(m_conn, cookies[i], nullptr));
            // No reply means the window closed since the tree was read. Input-only windows have
            // nothing to show.
            if (!a || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
                continue;
            // Menus and tooltips typically bypass the window manager; unmapped ones are left out.
            // Ordinary children count only without a managed list, as they would otherwise include
            // frames around clients already listed.
            if (a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE)
                overrides.push_back(children[i]);
            else if (!managed && !a->override_redirect)
                stack.push_back(children[i]);
        }
    }
    // Placed above the managed windows, keeping their order among themselves.
    stack.insert(stack.end(), overrides.begin(), overrides.end());

    // Every request first, then every reply: one round trip for the whole list.
    enum Property { state, types, extents, netName, wmName, pid, wmClass, opacity, propertyCount };
    const quint32 utf8 = atom("UTF8_STRING");
    // Entries stand in the order of the Property enum, which indexes both the requests and the
    // replies; a new property goes into both at the same place. The atoms are looked up before the
    // request loop, so no lookup waits in the middle of it.
    const std::array<std::pair<quint32, quint32>, propertyCount> asked{{
        {atom("_NET_WM_STATE"), XCB_ATOM_ATOM},
        {atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM},
        {atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL},
        {atom("_NET_WM_NAME"), utf8},
        {XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY},
        {atom("_NET_WM_PID"), XCB_ATOM_CARDINAL},
        {XCB_ATOM_WM_CLASS, XCB_ATOM_STRING},
        {atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL},
    }};
    const quint32 above = atom("_NET_WM_STATE_ABOVE");
    const quint32 hidden = atom("_NET_WM_STATE_HIDDEN");
    const quint32 dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    const quint32 desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    // A window's type is the first one it lists that is known; without one it is normal. Only
    // normal windows and dialogs sit on the normal layer: palettes, menus, splashes, tooltips
    // and notifications float above it.
    const quint32 normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    const quint32 dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    // The order in this list does not matter: the search further down goes through the window's
    // own types and stops at the first one found here.
    std::vector<quint32> knownTypes{normal, dialog, dock, desktop};
    for (const char* name : {"TOOLBAR", "MENU", "UTILITY", "SPLASH", "DROPDOWN_MENU", "POPUP_MENU", "TOOLTIP",
                             "NOTIFICATION", "COMBO", "DND"})
        knownTypes.push_back(atom((QByteArray("_NET_WM_WINDOW_TYPE_") + name).constData()));
    const ScreenSpace space = screenSpace();

    // Holds what one window is still owed: three replies about the window itself and one per
    // property.
    struct Pending {
        quint32 id;
        xcb_get_window_attributes_cookie_t attrs;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        std::array<xcb_get_property_cookie_t, propertyCount> properties;
    };
    std::vector<Pending> pending;
    for (quint32 w : stack) {
        Pending p{w, xcb_get_window_attributes(m_conn, w), xcb_get_geometry(m_conn, w),
                  xcb_translate_coordinates(m_conn, w, m_root, 0, 0), {}};
        for (size_t i = 0; i < propertyCount; ++i)
            p.properties[i] = askProperty(m_conn, w, asked[i].first, asked[i].second);
        pending.push_back(p);
    }

    auto has = [](const std::vector<quint32>& list, quint32 v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    QList<WindowInfo> out;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(m_conn, it->attrs, nullptr));
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_conn, it->geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> p(xcb_translate_coordinates_reply(m_conn, it->position, nullptr));
        // Collected before the check for a vanished window, because replies left unread would stay
        // in xcb's memory.
        std::array<QByteArray, propertyCount> values;
        for (size_t i = 0; i < propertyCount; ++i)
            values[i] = takeProperty(m_conn, it->properties[i]);
        if (!a || !g || !p)
            continue; // gone meanwhile
        WindowInfo info;
        info.id = it->id;
        const std::vector<quint32> netState = cardinals(values[state]);
        const std::vector<quint32> windowTypes = cardinals(values[types]);
        // A minimized window may stay mapped, depending on the window manager, so the hidden state
        // is checked as well.
        info.onScreen = a->map_state == XCB_MAP_STATE_VIEWABLE && !has(netState, hidden);
        const auto known = std::find_first_of(windowTypes.begin(), windowTypes.end(), knownTypes.begin(), knownTypes.end());
        const quint32 type = known == windowTypes.end() ? normal : *known;
        // The first match wins. An override-redirect window is on 25 whatever its type, a dock
        // listed anywhere gives 20, and a dialog gives 3 with the above state and 0 without it.
        info.layer = a->override_redirect           ? kOverrideRedirectLayer
            : has(windowTypes, dock)                ? kDockLayer
            : type == desktop                       ? kDesktopLayer
            : type != normal && type != dialog      ? kAboveLayer
            : has(netState, above)                  ? kAboveLayer
                                                    : 0;

        // The translated point lies inside the border, while the size leaves the border out. A 300
        // by 200 window at (100, 100) with a border of 2 covers 304 by 204 from (98, 98).
        QRect r(p->dst_x - g->border_width, p->dst_y - g->border_width, g->width + 2 * g->border_width,
                g->height + 2 * g->border_width);
        const std::vector<quint32> frame = cardinals(values[extents]); // left, right, top, bottom
        // With extents 4, 4, 28, 4, an 800 by 600 client at (104, 128) becomes 808 by 632 at (100,
        // 100), decorations included. Windows without the property keep the border rectangle.
        if (frame.size() == 4)
            r = QRect(p->dst_x - int(frame[0]), p->dst_y - int(frame[2]), g->width + int(frame[0] + frame[1]),
                      g->height + int(frame[2] + frame[3]));
        info.bounds = space.toGlobal(QRectF(r));

        // The newer name is defined as UTF-8; the older one is a fallback, read in the local
        // encoding.
        info.title = values[netName].isEmpty() ? QString::fromLocal8Bit(values[wmName]) : QString::fromUtf8(values[netName]);
        const std::vector<quint32> owner = cardinals(values[pid]);
        // 0 stands for an unknown process and sends ownerNameOf() to the window class.
        info.ownerPid = owner.empty() ? 0 : qint64(owner[0]);
        info.ownerName = ownerNameOf(info.ownerPid, values[wmClass]);
        const std::vector<quint32> alpha = cardinals(values[opacity]);
        // Opacity is a fraction of the largest 32-bit value, so 0x7fffffff is about 0.5. A window
        // without it is opaque.
        info.alpha = alpha.empty() ? 1.0 : double(alpha[0]) / double(0xffffffffu);
        out.append(info);
    }
    return out;
}

// Looks the display up afresh, so an id that has gone since the caller listed it gives a null
// image.
QImage X11WindowServer::displayImage(DisplayId display)
{
    for (const DisplayInfo& d : displays()) {
        if (d.id == display)
            return rootImage(d.nativeGeometry);
    }
    return {};
}

QImage X11WindowServer::rootImage(const QRect& nativeArea)
{
    if (!m_conn || !m_pixelsSupported)
        return {};
    // The server refuses an image request that reaches beyond the root, so an area partly outside
    // is cut down and the picture is smaller than asked for.
    const QRect area = nativeArea.intersected(rootRect());
    if (area.isEmpty())
        return {};
    return getImage(m_root, area, m_rootDepth);
}

// The area is relative to the drawable and must lie within it, and the depth must be the
// drawable's own, as it picks the layout for reading the bytes. Failure gives a null image.
QImage X11WindowServer::getImage(quint32 drawable, const QRect& area, int depth)
{
    xcb_generic_error_t* rawError = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, qint16(area.x()), qint16(area.y()),
                      quint16(area.width()), quint16(area.height()), ~0u),
        &rawError));
    // Takes over the error, if one came, so that it is freed on both ways out.
    Reply<xcb_generic_error_t> error(rawError);
    if (!reply)
        return {};
    // The reply's bytes become the image's. Through a shared segment the server would write into
    // pages it must first fault in, fresh for every grab since none is kept between them, which
    // costs more than the read.
    std::uint8_t* pixels = xcb_get_image_data(reply.get());
    const auto length = std::size_t(xcb_get_image_data_length(reply.get()));
    // The image takes over the reply that holds its pixels. Pointer and length are read beforehand
    // because the moved reply can no longer be asked.
    return zPixmapImage(std::move(reply), pixels, length, area.size(), layoutFor(depth));
}

// Other depths get a blank layout, which names no pixel format.
ZPixmapLayout X11WindowServer::layoutFor(int depth) const
{
    return depth == 24 ? m_layout24 : depth == 32 ? m_layout32 : ZPixmapLayout{};
}

// Takes the whole frame, decorations included. It tries the window's own pixmap first and falls
// back to the screen, where windows lying on top appear in the picture.
QImage X11WindowServer::windowImage(WindowId window)
{
    if (!m_conn || !m_pixelsSupported)
        return {};
    const quint32 frame = toplevelOf(window);
    if (!frame)
        return {};
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, frame), nullptr));
    Reply<xcb_translate_coordinates_reply_t> p(
        xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, frame, m_root, 0, 0), nullptr));
    // The window may have closed since its frame was found, and other depths have no layout to
    // read them with.
    if (!g || !p || (g->depth != 24 && g->depth != 32))
        return {};
    const QRect onRootArea(p->dst_x, p->dst_y, g->width, g->height);

    // Under a compositor the window draws into its own pixmap, covered parts included.
    if (m_compositeReady && compositorPresent()) {
        const quint32 pixmap = xcb_generate_id(m_conn);
        // Checked, so that a refusal, for instance for an unmapped window, is known here before
        // the pixmap is read.
        Reply<xcb_generic_error_t> error(
            xcb_request_check(m_conn, xcb_composite_name_window_pixmap_checked(m_conn, frame, pixmap)));
        if (!error) {
            QImage image = getImage(pixmap, QRect(0, 0, g->width, g->height), g->depth);
            // The name keeps the pixmap alive in the server, so it is released even when reading
            // it failed.
            xcb_free_pixmap(m_conn, pixmap);
            if (!image.isNull())
                return image;
        }
    }
    // Without one only what shows on the root can be had: the window's area of a fresh grab.
    const QRect onRoot = onRootArea.intersected(rootRect());
    if (onRoot.isEmpty())
        return {};
    // These pixels come from the root, so the root's depth applies and not the window's.
    return getImage(m_root, onRoot, m_rootDepth);
}

// Reads the pixmap that a wallpaper program announced on the root. The image may be smaller than
// the display, or null if neither property leads to a usable pixmap.
QImage X11WindowServer::desktopBackground(DisplayId display)
{
    if (!m_conn || !m_pixelsSupported)
        return {};
    std::optional<QRect> area;
    for (const DisplayInfo& d : displays()) {
        if (d.id == display)
            area = d.nativeGeometry;
    }
    if (!area)
        return {};
    // The first property that yields an image wins; a stale or unusable one leads on to the next.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const std::vector<quint32> ids = cardinals(propertyBytes(m_conn, m_root, atom(name), XCB_ATOM_PIXMAP));
        if (ids.empty() || ids[0] == 0)
            continue;
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, ids[0]), nullptr));
        if (!g || g->depth != m_rootDepth)
            continue; // gone, or not drawn for this screen
        // The pixmap is laid out from the root's origin, so the display's native rectangle applies
        // directly. A pixmap 1920 wide has nothing for a display that starts at x = 1920.
        const QRect inside = area->intersected(QRect(0, 0, g->width, g->height));
        if (inside.isEmpty())
            continue;
        QImage image = getImage(ids[0], inside, g->depth);
        if (!image.isNull())
            return image;
    }
    return {};
}

std::optional<PointerImage> X11WindowServer::pointerImage()
{
    if (!m_conn || !m_xfixesReady)
        return std::nullopt;
    Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(m_conn, xcb_xfixes_get_cursor_image(m_conn), nullptr));
    if (!reply || reply->width == 0 || reply->height == 0)
        return std::nullopt;
    const quint32* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    const size_t count = size_t(xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()));
    PointerImage pointer;
    // Cursor pixels come as 32-bit values with premultiplied alpha, which is why depth 32 is
    // passed. The length counts pixels, so it is multiplied by 4 to give bytes.
    pointer.image = imageFromPixels(reinterpret_cast<const uint8_t*>(pixels), count * 4, reply->width, reply->height, 32);
    if (pointer.image.isNull())
        return std::nullopt;
    // Counted in pixels from the image's top left corner.
    pointer.hotSpot = Point(reply->xhot, reply->yhot);
    return pointer;
}

std::optional<Point> X11WindowServer::pointerLocation()
{
    if (!m_conn)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_root), nullptr));
    if (!reply)
        return std::nullopt;
    // The server reports root pixels; callers get the global coordinates that displays() also
    // uses.
    return screenSpace().toGlobal(QPointF(reply->root_x, reply->root_y));
}

bool X11WindowServer::compositorPresent()
{
    return m_conn && Platform::X11::compositorPresent(m_conn, m_screenNumber);
}

// Hides a window for a grab and returns what reveal() needs to bring it back. Under a compositor
// the window turns fully transparent and stays mapped; without one, opacity has no effect, so it
// is unmapped.
std::optional<ConcealedWindow> X11WindowServer::conceal(WindowId window)
{
    if (!m_conn || window == 0)
        return std::nullopt;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr));
    // A window not on screen is left alone and gives no record, so that a later reveal() does not
    // map something that was hidden before.
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    ConcealedWindow how;
    if (compositorPresent()) {
        how.method = ConcealedWindow::Method::transparent;
        const quint32 opacity = atom("_NET_WM_WINDOW_OPACITY");
        const std::vector<quint32> previous = cardinals(propertyBytes(m_conn, window, opacity, XCB_ATOM_CARDINAL));
        // Stays unset if the window had no opacity, which tells reveal() to delete the property.
        if (!previous.empty())
            how.previousOpacity = previous[0];
        const quint32 zero = 0;
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, opacity, XCB_ATOM_CARDINAL, 32, 1, &zero);
        // Compositors read the frame; window managers copy the client's value there, but not all at once.
        const quint32 frame = toplevelOf(window);
        // Skipped when the window has no separate frame, as it already has the value.
        if (frame && frame != window)
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, frame, opacity, XCB_ATOM_CARDINAL, 32, 1, &zero);
    } else {
        how.method = ConcealedWindow::Method::unmapped;
        // Read before the unmap, because the window manager may drop states and desktop once the
        // window is withdrawn.
        how.windowStates = cardinals(propertyBytes(m_conn, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM));
        if (const std::vector<quint32> desktop = cardinals(propertyBytes(m_conn, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL));
            !desktop.empty())
            how.desktop = desktop.front();
        xcb_unmap_window(m_conn, window);
    }
    // Sends the requests but does not wait for their effect; settle() is there for that.
    xcb_flush(m_conn);
    return how;
}

// Follows the method in the record and does not ask about the compositor again: one that started
// or stopped in between does not change how the window was hidden.
void X11WindowServer::reveal(WindowId window, const ConcealedWindow& how)
{
    if (!m_conn || window == 0)
        return;
    if (how.method == ConcealedWindow::Method::unmapped) {
        // Written before the map, so that the window manager takes it back with them.
        if (!how.windowStates.empty())
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                                quint32(how.windowStates.size()), how.windowStates.data());
        if (how.desktop)
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                                &*how.desktop);
        xcb_map_window(m_conn, window);
    } else {
        const quint32 opacity = atom("_NET_WM_WINDOW_OPACITY");
        const quint32 frame = toplevelOf(window);
        // A window that is its own frame gives 0 here and is written once; a frame that could not
        // be found is skipped in the same way.
        for (quint32 w : {window, frame == window ? 0u : frame}) {
            if (!w)
                continue;
            // Restores the saved value on window and frame alike. Without one the property is
            // removed, since leaving the zero would keep the window invisible.
            if (how.previousOpacity)
                xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, opacity, XCB_ATOM_CARDINAL, 32, 1,
                                    &*how.previousOpacity);
            else
                xcb_delete_property(m_conn, w, opacity);
        }
    }
    xcb_flush(m_conn);
}

// Call it between conceal() and the grab. The round trip makes sure the server has carried out the
// requests; the pause gives a compositor, which repaints on its own time, about one frame to draw
// without the window.
void X11WindowServer::settle()
{
    if (!m_conn)
        return;
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    std::this_thread::sleep_for(kOneFrame);
}

} // namespace Platform::X11
