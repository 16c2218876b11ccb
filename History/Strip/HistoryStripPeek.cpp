/*
 * Links pointer hover over a set of card rectangles to a presenter that shows a large picture when
 * Space goes down. A hover arms the presenter and, after a short delay, starts a decode, whose
 * result is kept as the one ready picture. spacePeekShow shows that picture, or leaves a waiting
 * id that adoptPreload picks up when the decode arrives. While a peek shows, hover events are
 * ignored and a timer follows the pointer instead; spacePeekDismissed stops it and works out the
 * hover afresh. A generation counter makes the results of cancelled decodes fall away.
 */
#include "History/Strip/HistoryStripPeek.h"

#include "Platform/FutureWatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ScreenSpace.h"
#include "QuickAccess/SpacePeekPresenter.h"

namespace {

// The peek places itself by a display's global frame; the strip knows its display in root
// coordinates.
Platform::DisplayInfo displayInfo(const HistoryStripPeek::StripDisplay& display)
{
    const Platform::ScreenSpace space = Platform::ScreenSpace::current();
    Platform::DisplayInfo info;
    info.id = display.id;
    info.frame = space.toGlobal(QRectF(display.frame));
    info.visibleFrame = space.toGlobal(QRectF(display.visibleFrame));
    return info;
}

// Point size = pixels / scale, 1 for a scale that says nothing.
QImage withScale(QImage image, double pixelScale)
{
    // A picture 2880 pixels wide at scale 2 measures 1440 points, the natural size that show later
    // hands over.
    image.setDevicePixelRatio(pixelScale > 0 ? pixelScale : 1);
    return image;
}

} // namespace

HistoryStripPeek::HistoryStripPeek(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    m_poll.setInterval(pollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &HistoryStripPeek::pollTick);
    m_preloadDelay.setSingleShot(true);
    m_preloadDelay.setInterval(preloadDelayMilliseconds);
    connect(&m_preloadDelay, &QTimer::timeout, this, [this] {
        // Looked up again when the delay ends, since the entry may have gone in the meantime.
        if (const std::optional<HistoryEntry> target = m_preloadTarget ? entry(*m_preloadTarget) : std::nullopt)
            decode(*target);
    });
}

void HistoryStripPeek::decode(const HistoryEntry& target)
{
    if (!m_env.fullImage)
        return;
    const quint64 generation = *m_preloadGeneration;
    // Watched by the peek itself: a picture decoded after the peek has gone is dropped.
    Platform::whenReady<QImage>(m_env.fullImage(target), this,
                                [this, id = target.id, scale = target.pixelScale, generation](const QImage& decoded) {
                                    // cancelPreload does not stop a running decode; it bumps the
                                    // counter, and the number taken at the start no longer
                                    // matches.
                                    if (*m_preloadGeneration != generation || decoded.isNull())
                                        return;
                                    adoptPreload(id, withScale(decoded, scale));
                                });
}

HistoryStripPeek::~HistoryStripPeek()
{
    ++*m_preloadGeneration;
    if (m_env.presenter) {
        if (m_env.presenter->presentingSource() == this)
            m_env.presenter->dismiss();
        // Comes after dismiss: if that calls spacePeekDismissed, the hover is set again and may
        // arm this source once more.
        m_env.presenter->disarm(*this);
    }
}

std::optional<HistoryEntry> HistoryStripPeek::entry(const QUuid& id) const
{
    for (const HistoryEntry& e : m_env.entries()) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

std::optional<QUuid> HistoryStripPeek::preloadedID() const
{
    return m_preloaded ? std::optional<QUuid>(m_preloaded->first) : std::nullopt;
}

void HistoryStripPeek::hover(const QUuid& id, bool inside)
{
    if (m_peekingID)
        return; // the poll follows the pointer while a peek shows
    // A late leave must not undo a newer enter: with B hovered, a leave from A changes nothing.
    if (inside)
        setHovered(id);
    else if (m_hoveredID == id)
        setHovered(std::nullopt);
}

void HistoryStripPeek::setHovered(const std::optional<QUuid>& id)
{
    if (id == m_hoveredID)
        return;
    m_hoveredID = id;
    if (!id) {
        if (m_env.presenter)
            m_env.presenter->disarm(*this);
        return;
    }
    if (m_env.presenter)
        m_env.presenter->arm(*this);
    preload(*id);
}

void HistoryStripPeek::cancelPreload()
{
    // Both waiting ids go as well, but the finished picture in m_preloaded stays usable.
    m_preloadDelay.stop();
    m_preloadTarget.reset();
    m_swapWaiting.reset();
    m_showWaiting.reset();
    ++*m_preloadGeneration;
}

void HistoryStripPeek::preload(const QUuid& id)
{
    if (m_preloaded && m_preloaded->first == id)
        return;
    cancelPreload();
    if (!entry(id))
        return;
    // Only a card the pointer rests on is decoded.
    m_preloadTarget = id;
    // Restarted for each new card: after 50 ms on A and then a stop on B, only B is decoded, 120
    // ms after the pointer reached it.
    m_preloadDelay.start();
}

void HistoryStripPeek::adoptPreload(const QUuid& id, const QImage& image)
{
    // The pointer may have moved on during the decode, and such a picture must not replace the one
    // kept.
    if (id != m_hoveredID && id != m_peekingID && id != m_swapWaiting)
        return;
    // Stored before the waiting ids are served, because show reads the picture from here and would
    // otherwise start another decode.
    m_preloaded = std::make_pair(id, image);
    if (m_swapWaiting == id) {
        m_swapWaiting.reset();
        if (m_peekingID)
            show(id, true);
    }
    if (m_showWaiting == id) {
        m_showWaiting.reset();
        if (m_env.presenter && m_env.presenter->isSpaceDown() && !m_env.presenter->isShowing() && id == m_hoveredID
            && show(id, false))
            startPoll();
    }
}

QImage HistoryStripPeek::image(const HistoryEntry& e)
{
    if (m_preloaded && m_preloaded->first == e.id)
        return m_preloaded->second;
    return {};
}

std::optional<QUuid> HistoryStripPeek::cardHit(QPointF point) const
{
    const std::optional<QRect> panel = m_env.panelFrame ? m_env.panelFrame() : std::nullopt;
    if (!panel)
        return std::nullopt;
    for (auto it = m_cardFrames.cbegin(); it != m_cardFrames.cend(); ++it) {
        // Frames are relative to the panel: with the panel at (100, 800), a frame at (20, 10) of
        // 232 by 146 covers x 120 to 352 and y 810 to 956 in root coordinates.
        if (it.value().translated(panel->topLeft()).contains(point))
            return it.key();
    }
    return std::nullopt;
}

void HistoryStripPeek::syncWithPointer()
{
    if (m_peekingID)
        return;
    const std::optional<QPointF> at = m_env.pointer ? m_env.pointer() : std::nullopt;
    setHovered(at ? cardHit(*at) : std::nullopt);
    // Cards that moved under a still pointer (the slide in, a move to another display) had no
    // pointer event to tell them.
    announceHover();
}

void HistoryStripPeek::announceHover() const
{
    // Every card sets its hover by it: only the one named keeps its layers.
    QVariantMap info;
    if (m_hoveredID)
        info.insert(QStringLiteral("id"), *m_hoveredID);
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyPeekHoverSync,
                                                info.isEmpty() ? QVariant() : QVariant(info));
}

void HistoryStripPeek::spacePeekShow()
{
    std::optional<QUuid> target = m_hoveredID;
    if (!target) {
        const std::optional<QPointF> at = m_env.pointer ? m_env.pointer() : std::nullopt;
        target = at ? cardHit(*at) : std::nullopt;
    }
    // False can also mean that show is waiting for a decode; adoptPreload then starts the poll
    // itself.
    if (target && show(*target, false))
        startPoll();
}

bool HistoryStripPeek::show(const QUuid& id, bool isSwap)
{
    if (!m_env.presenter)
        return false;
    const std::optional<HistoryEntry> e = entry(id);
    if (!e)
        return false;
    const std::optional<QRect> panel = m_env.panelFrame ? m_env.panelFrame() : std::nullopt;
    const std::optional<StripDisplay> display = m_env.stripDisplay ? m_env.stripDisplay() : std::nullopt;
    if (!panel || !display)
        return false;
    const QImage picture = image(*e);
    // The order matters: cancelPreload clears both waiting ids, so the new one is set after it,
    // and decode takes the counter's value once it has been bumped. m_peekingID is left alone, so
    // an open peek keeps its card until the swap.
    if (picture.isNull()) {
        // Decoded now, off the main thread; a move of the open peek follows once it is there.
        cancelPreload();
        (isSwap ? m_swapWaiting : m_showWaiting) = id;
        decode(*e);
        return false;
    }
    SpacePeekContent content;
    content.image = picture;
    content.naturalSize = picture.deviceIndependentSize();
    // Made relative to the display's corner: for a display at (1920, 0), a panel at (2000, 700)
    // becomes (80, 700).
    content.avoidRect = QRectF(panel->translated(-display->frame.topLeft()));
    content.safeRect = QRectF(display->visibleFrame.translated(-display->frame.topLeft()));
    m_peekingID = id;
    if (isSwap)
        m_env.presenter->swap(content);
    else
        m_env.presenter->show(content, displayInfo(*display), *this, true);
    return true;
}

void HistoryStripPeek::startPoll()
{
    stopPoll();
    // The first tick compares with this, so a pointer that rests where the peek opened changes
    // nothing.
    m_lastMouse = m_env.pointer ? m_env.pointer() : std::nullopt;
    m_poll.start();
}

void HistoryStripPeek::stopPoll()
{
    m_poll.stop();
    m_lastMouse.reset();
}

void HistoryStripPeek::pollTick()
{
    if (!m_peekingID)
        return;
    if (!entry(*m_peekingID)) {
        // Deleted while it showed.
        if (m_env.presenter)
            m_env.presenter->dismiss();
        return;
    }
    const std::optional<QPointF> m = m_env.pointer ? m_env.pointer() : std::nullopt;
    if (!m || (m_lastMouse && *m_lastMouse == *m))
        return;
    m_lastMouse = m;
    if (!nearCards(*m)) {
        // The pointer has left the cards the peek was opened over.
        if (m_env.presenter)
            m_env.presenter->dismiss(*this);
        return;
    }
    const std::optional<QUuid> hit = cardHit(*m);
    if (hit && hit != m_peekingID)
        show(*hit, true);
}

bool HistoryStripPeek::nearCards(QPointF point) const
{
    const std::optional<QRect> panel = m_env.panelFrame ? m_env.panelFrame() : std::nullopt;
    if (!panel)
        return false;
    const double reach = SpacePeekPresenter::leaveTolerance;
    for (const QRectF& frame : m_cardFrames) {
        // The rectangle grows by the reach on all four sides, so narrow gaps between cards count
        // as near: a reach of 10 bridges a gap of up to about 20.
        if (frame.translated(panel->topLeft()).adjusted(-reach, -reach, reach, reach).contains(point))
            return true;
    }
    return false;
}

void HistoryStripPeek::spacePeekDismissed()
{
    stopPoll();
    if (!m_peekingID)
        return;
    // Must be empty before hover events count again; those that came during the peek were ignored,
    // so the hover is taken from the pointer's position.
    m_peekingID.reset();
    const std::optional<QPointF> at = m_env.pointer ? m_env.pointer() : std::nullopt;
    setHovered(at ? cardHit(*at) : std::nullopt);
    announceHover();
}

void HistoryStripPeek::close()
{
    if (m_env.presenter && m_env.presenter->isShowing() && m_env.presenter->presentingSource() == this)
        m_env.presenter->dismiss();
    m_hoveredID.reset();
    if (m_env.presenter)
        m_env.presenter->disarm(*this);
    // Follows the dismissal, which may have set a hover and queued a new preload.
    cancelPreload();
    m_preloaded.reset();
}
