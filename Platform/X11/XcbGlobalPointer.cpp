/*
 * Tells observers that the pointer moved, and answers where it is by asking the server. The first
 * observer and the loss of the last one reach listen, which starts or stops one of two sources:
 * raw motion events backed by the check timer, or the poll timer. Raw motion runs through
 * processEvents and moved to the throttle timer, whose timeout calls notify; poll and check call
 * notify directly. m_last and m_sawRaw let check find moves that brought no event, after which
 * polling takes over.
 */
#include "Platform/X11/XcbGlobalPointer.h"

#include "Platform/X11/XcbSupport.h"

#include <QDateTime>
#include <QGuiApplication>

#include <xcb/xinput.h>

#include <algorithm>

namespace Platform::X11 {

namespace {

// Whole milliseconds: at 60 a second, 1000 / 60 gives 16.
constexpr int frameMs = 1000 / GlobalPointer::mostPerSecond;
constexpr int checkMs = 250;

// Falls back to 1 when no GUI application exists, and does not go below 1, so the division in
// location cannot enlarge a position or divide by zero.
double devicePixelRatio()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? std::max(1.0, app->devicePixelRatio()) : 1.0;
}

} // namespace

XcbGlobalPointer::XcbGlobalPointer(const QByteArray& display, QObject* parent)
    : QObject(parent), m_x(display, this, [this] { processEvents(); })
{
    // Set before the connection test, so observers can be added without a server; listen then
    // returns at once and they are not called.
    m_observers.onListening = [this](bool on) { listen(on); };
    xcb_connection_t* const connection = m_x.connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (xinput && xinput->present) {
        const XcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        if (version && version->major_version >= 2)
            m_xinputOpcode = xinput->major_opcode;
    }
    m_poll.setInterval(frameMs);
    connect(&m_poll, &QTimer::timeout, this, &XcbGlobalPointer::poll);
    m_check.setInterval(checkMs);
    connect(&m_check, &QTimer::timeout, this, &XcbGlobalPointer::check);
    m_throttle.setSingleShot(true);
    connect(&m_throttle, &QTimer::timeout, this, &XcbGlobalPointer::notify);
}

XcbGlobalPointer::~XcbGlobalPointer() = default;

std::optional<QPointF> XcbGlobalPointer::location()
{
    if (!m_x.connection())
        return std::nullopt;
    const XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_x.connection(), xcb_query_pointer(m_x.connection(), m_x.root()), nullptr));
    if (!reply)
        return std::nullopt;
    // The server counts in device pixels. At a ratio of 2, root position (3000, 1500) becomes
    // (1500, 750).
    return QPointF(reply->root_x, reply->root_y) / devicePixelRatio();
}

int XcbGlobalPointer::addObserver(std::function<void()> moved)
{
    return m_observers.add(std::move(moved));
}

void XcbGlobalPointer::removeObserver(int id)
{
    m_observers.remove(id);
}

void XcbGlobalPointer::listen(bool on)
{
    if (!m_x.connection())
        return;
    // The starting point for check and poll, so that a move made while nobody was listening is not
    // reported as new.
    m_last = on ? location() : std::nullopt;
    m_sawRaw = false;
    if (!on) {
        m_poll.stop();
        m_check.stop();
        m_throttle.stop();
    }
    // m_polling survives a pause in listening, so a connection that once missed a move goes
    // straight back to polling.
    if (!m_xinputOpcode || m_polling) {
        if (on)
            m_poll.start();
        return;
    }
    selectRawMotion(on);
    if (on)
        m_check.start();
}

void XcbGlobalPointer::selectRawMotion(bool on)
{
    if (!m_x.connection())
        return;
    // The root's raw motion of every master pointer; the mask is one 32-bit word.
    struct {
        // The mask has to follow the header directly in memory, where the library reads it. A mask
        // of 0 ends the selection.
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
    xcb_input_xi_select_events(m_x.connection(), m_x.root(), 1, &selection.head);
    xcb_flush(m_x.connection());
}

void XcbGlobalPointer::processEvents()
{
    if (!m_x.connection())
        return;
    bool motion = false;
    // Empties the queue and reduces a whole burst to one flag; each event is freed as its turn
    // ends.
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_x.connection())}) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC || !m_xinputOpcode)
            continue;
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(*event);
        motion = motion || (ge.extension == *m_xinputOpcode && ge.event_type == XCB_INPUT_RAW_MOTION);
    }
    if (!m_x.stillConnected()) {
        // The server went away: there is nothing to watch or ask any more.
        m_poll.stop();
        m_check.stop();
        m_throttle.stop();
        return;
    }
    if (motion) {
        m_sawRaw = true;
        moved();
    }
}

void XcbGlobalPointer::moved()
{
    if (m_observers.empty() || m_throttle.isActive())
        return;
    // At most one word a frame: a burst of motion is told once, soon after its first event.
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - m_lastNotified;
    // With a 16 ms frame, a last notice 5 ms ago gives a wait of 11 ms and one 100 ms ago gives 0.
    // If the system clock was set back, the wait is still capped at 16.
    m_throttle.start(int(std::clamp<qint64>(frameMs - since, 0, frameMs)));
}

void XcbGlobalPointer::check()
{
    const std::optional<QPointF> now = location();
    // For example, m_last is (100, 100), the pointer is now at (500, 300) and no raw event came
    // since the last look. With an event, the throttle timer already takes care of the notice.
    const bool missed = now != m_last && !m_sawRaw;
    m_last = now;
    m_sawRaw = false;
    if (!missed)
        return;
    startPolling();
    notify();
}

// One way: nothing sets m_polling back to false, so this object polls from here on whenever it is
// observed.
void XcbGlobalPointer::startPolling()
{
    m_polling = true;
    m_check.stop();
    selectRawMotion(false);
    m_poll.start();
}

// Needs no throttle, since the timer's interval is already one frame. A pointer at rest is not
// reported.
void XcbGlobalPointer::poll()
{
    const std::optional<QPointF> now = location();
    if (now == m_last)
        return;
    m_last = now;
    notify();
}

void XcbGlobalPointer::notify()
{
    // Stamped before the observers run, so the time they take counts towards the frame.
    m_lastNotified = QDateTime::currentMSecsSinceEpoch();
    m_observers.notify();
}

} // namespace Platform::X11
