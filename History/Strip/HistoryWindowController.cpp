/*
 * Runs one reusable panel window through a cycle of opening, watching and closing. present() picks
 * a display, builds the panel on first use, shows it and starts the watchers; those lead back to
 * dismiss(), or by way of the dwell timer to relocate(). The handlers test m_open, which changes
 * before an animation starts, so a finished handler can tell whether the opposite request came
 * meanwhile. Each closing has to go through stopWatching(), or the next opening would overwrite
 * the observer ids and the old observers could no longer be removed.
 */
#include "History/Strip/HistoryWindowController.h"

#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/FloatingTooltip.h"
#include "Platform/NotificationCenter.h"
#include "QuickAccess/SpacePeekPresenter.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

// The panel's content: the slide view that carries the strip and moves under animation.
class StripPanel : public QWidget {
public:
    // Has no parent widget, so nothing deletes it on its own; the controller's destructor does.
    StripPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    {
        setWindowTitle(QStringLiteral("Recent Captures"));
        setObjectName(QStringLiteral("MorvexHistoryStrip"));
        setFocusPolicy(Qt::StrongFocus);
    }
};

} // namespace

// The peek's environment is read from m_env because the parameter has already been moved from.
// This relies on m_env being declared before m_peek, as members are initialised in declaration
// order.
HistoryWindowController::HistoryWindowController(Environment environment, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_peek(HistoryStripPeek::Environment{
          m_env.peekPresenter,
          m_env.entries,
          m_env.fullImage,
          [this]() -> std::optional<QRect> {
              // A closed strip reports no frame, although the hidden panel keeps its last
              // geometry.
              if (!m_open || !m_panel)
                  return std::nullopt;
              return m_panel->geometry();
          },
          [this] { return stripDisplay(); },
          m_env.pointer,
      })
{
    m_dwell.setSingleShot(true);
    m_dwell.setInterval(followDwellMilliseconds);
    connect(&m_dwell, &QTimer::timeout, this, [this] {
        // Taken and cleared first, so that whatever the check below decides, the next pointer move
        // starts without a stale target.
        const std::optional<DisplayId> target = m_pendingDisplay;
        m_pendingDisplay.reset();
        // The pointer must still be there when the dwell ends.
        const std::optional<Display> under = displayUnderPointer();
        if (target && under && under->id == *target)
            relocate(*under);
    });
}

// The watchers go first because their callbacks capture this. The view is a child of the panel and
// is deleted with it.
HistoryWindowController::~HistoryWindowController()
{
    stopWatching();
    if (m_panel)
        m_panel->deleteLater();
}

// Adds y and height because QRect::bottom() is one less than their sum. For a 1920x1080 display at
// the origin whose visible frame is 1040 high, the strip is at x 12, y 788, 1896 wide and 252
// high.
QRect HistoryWindowController::stripFrame(const Display& display)
{
    const int bottom = display.visibleFrame.y() + display.visibleFrame.height();
    return {display.frame.x() + sideInset, bottom - stripHeight, display.frame.width() - 2 * sideInset, stripHeight};
}

std::optional<HistoryWindowController::Display> HistoryWindowController::displayUnderPointer() const
{
    const QList<Display> displays = m_env.displays ? m_env.displays() : QList<Display>();
    if (displays.isEmpty())
        return std::nullopt;
    // QRectF counts its edges as inside, so a point on the border shared by two displays belongs
    // to whichever comes first in the list.
    if (const std::optional<QPointF> at = m_env.pointer ? m_env.pointer() : std::nullopt) {
        for (const Display& d : displays) {
            if (QRectF(d.frame).contains(*at))
                return d;
        }
    }
    // An unreadable position, or one outside the displays, falls back to the first; the result is
    // empty only when there are no displays.
    return displays.front();
}

// Looks for the remembered id first. If that display is no longer listed, the first one the panel
// overlaps is used, and failing that the first in the list. Returns a fresh Display, so changed
// geometry is picked up.
std::optional<HistoryWindowController::Display> HistoryWindowController::stripDisplay() const
{
    if (!m_open || !m_panel)
        return std::nullopt;
    const QList<Display> displays = m_env.displays ? m_env.displays() : QList<Display>();
    for (const Display& d : displays) {
        if (m_currentDisplay && d.id == *m_currentDisplay)
            return d;
    }
    for (const Display& d : displays) {
        if (d.frame.intersects(m_panel->geometry()))
            return d;
    }
    if (!displays.isEmpty())
        return displays.front();
    return std::nullopt;
}

// Does its work once; later openings reuse the panel, view and tooltips. It leaves the panel
// hidden, so the two window hooks at the end run before it is first shown.
void HistoryWindowController::makePanel()
{
    if (m_panel)
        return;
    auto* panel = new StripPanel;
    m_panel = panel;
    const bool translucent = m_env.view.translucent;
    if (translucent)
        panel->setAttribute(Qt::WA_TranslucentBackground);
    // A copy, so the two callbacks set below replace those of the view's environment without
    // touching m_env.
    HistoryStripView::Environment view = m_env.view;
    // The peek follows the cards' frames and hover.
    // Where the cards stand once the view is in place: it fills the panel at rest, whatever
    // its slide shows at the moment the frames are taken.
    view.cardFramesChanged = [this](const QHash<QUuid, QRectF>& frames) { m_peek.setCardFrames(frames); };
    view.cardHover = [this](const QUuid& id, bool inside) { m_peek.hover(id, inside); };
    m_view = new HistoryStripView(view, [this] { dismiss(true); }, panel);
    // Drawn by Morvex: the desktop's tooltips show only while the strip holds the focus.
    m_tooltips = new FloatingTooltip(EditorTooltipController::shared(), translucent, m_env.registerOwnWindow, this);
    m_tooltips->watch(*m_view);
    if (!translucent) {
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(22, 22, 24));
        panel->setPalette(palette);
    }
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*panel);
    if (m_env.makeFloatingPanel)
        m_env.makeFloatingPanel(*panel);
}

// Does nothing when already open or when there is no display. The order matters: the panel gets
// its state and geometry before it is shown, and the watchers start only after the request for
// focus.
void HistoryWindowController::present()
{
    if (m_open)
        return;
    const std::optional<Display> display = displayUnderPointer();
    if (!display)
        return;
    makePanel();
    const QRect frame = stripFrame(*display);
    m_open = true;
    // Forgets the focus of the previous opening, so a focus change before this panel becomes
    // active cannot close it.
    m_hadFocus = false;
    m_currentDisplay = display->id;
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyStripReset);

    if (m_slide)
        m_slide->stop(); // an earlier closing no longer hides the panel
    m_panel->setWindowOpacity(1);
    m_panel->setGeometry(frame);
    // Also brings the view back to the top, since an earlier closing leaves it moved down; with
    // reduced motion nothing else would do so.
    m_view->setGeometry(0, 0, frame.width(), frame.height());
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    if (QWindow* window = m_panel->windowHandle())
        window->requestActivate();
    m_view->setFocus();

    // Filtering on the application lets eventFilter() see key presses whichever child widget has
    // the focus.
    qApp->installEventFilter(this);
    m_focusWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this, &HistoryWindowController::focusChanged);
    if (m_env.observeDesktop)
        m_desktopObserver = m_env.observeDesktop([this] { dismiss(false); });
    if (m_env.observePointer)
        m_pointerObserver = m_env.observePointer([this] { pointerMoved(); });

    if (m_env.reduceMotion && m_env.reduceMotion()) {
        afterSlide();
        return;
    }
    auto* slide = new QPropertyAnimation(m_view, "pos", this);
    slide->setDuration(slideInMilliseconds);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(QPoint(0, frame.height()));
    slide->setEndValue(QPoint(0, 0));
    // Qt emits finished only when the animation reaches its end, not when stop() cuts it short, so
    // an interrupted opening does not sync the peek.
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        if (m_open)
            afterSlide();
    });
    // The animation deletes itself once stopped; m_slide is a QPointer and then becomes null, so
    // later stop() calls need only a null check.
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryWindowController::afterSlide()
{
    if (!m_open)
        return;
    // The card under a pointer that has not moved counts as hovered.
    m_peek.syncWithPointer();
}

// Can run twice, as when the destructor follows a dismiss(): an observer id of 0 means none is
// registered, and the ids are zeroed after removal. Stopping the dwell keeps a pending move from
// firing on a closed strip.
void HistoryWindowController::stopWatching()
{
    qApp->removeEventFilter(this);
    disconnect(m_focusWatch);
    if (m_desktopObserver && m_env.stopObservingDesktop)
        m_env.stopObservingDesktop(m_desktopObserver);
    m_desktopObserver = 0;
    if (m_pointerObserver && m_env.stopObservingPointer)
        m_env.stopObservingPointer(m_pointerObserver);
    m_pointerObserver = 0;
    m_dwell.stop();
    m_pendingDisplay.reset();
}

void HistoryWindowController::dismiss(bool animated)
{
    if (!m_open || !m_panel)
        return;
    // Cleared before the rest, so a further dismiss() arriving during the closing returns at once.
    m_open = false;
    m_peek.close();
    m_currentDisplay.reset();
    stopWatching();
    if (m_slide)
        m_slide->stop();
    if (!animated || (m_env.reduceMotion && m_env.reduceMotion())) {
        m_panel->hide();
        return;
    }
    // Sinks by its height, then goes; an opening meanwhile keeps it.
    auto* sink = new QPropertyAnimation(m_view, "pos", this);
    sink->setDuration(exitMilliseconds);
    sink->setEasingCurve(QEasingCurve::InCubic);
    // Starts from where the view is now, so closing halfway through the opening does not jump:
    // from y 100, it sinks to 252.
    sink->setStartValue(m_view->pos());
    sink->setEndValue(QPoint(0, m_panel->height()));
    connect(sink, &QPropertyAnimation::finished, this, [this] {
        if (!m_open && m_panel)
            m_panel->hide();
    });
    m_slide = sink;
    sink->start(QAbstractAnimation::DeleteWhenStopped);
}

void HistoryWindowController::toggle()
{
    if (m_open)
        dismiss(true);
    else
        present();
}

// Starts or cancels the wait before a move to another display; the move itself happens when
// m_dwell fires.
void HistoryWindowController::pointerMoved()
{
    if (!m_open || !m_env.followsPointer || !m_env.followsPointer())
        return;
    const std::optional<Display> under = displayUnderPointer();
    if (!under)
        return;
    // Back on the strip's own display, a wait begun elsewhere is dropped.
    if (m_currentDisplay == under->id) {
        m_dwell.stop();
        m_pendingDisplay.reset();
        return;
    }
    // Motion within the same target display does not restart the wait: entering at 0 ms and moving
    // at 50 and 100 ms still ends it at 120 ms. Entering a third display restarts it.
    if (m_pendingDisplay == under->id && m_dwell.isActive())
        return; // the dwell already running goes on
    m_pendingDisplay = under->id;
    m_dwell.start();
}

// Moves the open panel without a slide. The peek is closed before the cards shift, and synced only
// after panel and view have their new size, so that hover is judged against the new position.
void HistoryWindowController::relocate(const Display& display)
{
    if (!m_open || !m_panel || m_currentDisplay == display.id)
        return;
    m_currentDisplay = display.id;
    m_peek.close();
    const QRect frame = stripFrame(display);
    m_panel->setGeometry(frame);
    m_view->setGeometry(0, 0, frame.width(), frame.height());
    m_peek.syncWithPointer();
}

// A null window is not ours. Peek windows are recognised by the presenter, the others by following
// transient parents up to the panel.
bool HistoryWindowController::isOurs(const QWindow* window) const
{
    if (!window || !m_panel)
        return false;
    if (m_env.peekPresenter && m_env.peekPresenter->isPeekWindow(window))
        return true;
    // The panel, and what it opens over itself: its menu, the clear question.
    for (const QWindow* w = window; w; w = w->transientParent()) {
        if (w == m_panel->windowHandle())
            return true;
    }
    return false;
}

// Compares the server's focus id with this application's windows. An id that matches none, as when
// another application has the focus, gives false.
bool HistoryWindowController::keyboardStaysWithUs() const
{
    const quint32 focus = m_env.keyboardFocus ? m_env.keyboardFocus() : 0;
    if (focus == 0)
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The handle is tested first because winId() would create a native window for one that has
        // none.
        if (window->handle() && window->winId() == focus)
            return isOurs(window);
    }
    return false;
}

// Decides whether a focus change means the user left the strip. Focus on our own windows, an open
// popup or modal dialog, and a grab over our window all keep it open.
void HistoryWindowController::focusChanged(QWindow* now)
{
    if (!m_open || !m_panel)
        return;
    if (isOurs(now)) {
        // Only the panel itself counts as having had the focus, not a peek or a menu.
        if (now == m_panel->windowHandle())
            m_hadFocus = true;
        return;
    }
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    // A keyboard grab takes the focus from every window without moving it: ours while the
    // Space of a peek is held, say. The focus comes back when the key is let go.
    if (!now && keyboardStaysWithUs())
        return;
    // Losing the keyboard closes the strip, once it has had it.
    if (m_hadFocus)
        dismiss(true);
}

// Qt delivers a key press to the QWindow and then to a widget. Handling only widgets avoids acting
// twice on one press and makes the cast below valid.
bool HistoryWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_open || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QWidget* target = static_cast<QWidget*>(watched);
    // Arrows page only when the key goes to the panel's own window, so menus and dialogs keep
    // theirs. Esc has no such limit and works from other widgets of the application too.
    const bool inStrip = m_panel && target->window() == m_panel.data();
    if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && inStrip) {
        Platform::NotificationCenter::shared().post(
            Platform::Notifications::historyStripPage,
            QVariantMap{{QStringLiteral("direction"), key->key() == Qt::Key_Left ? -1 : 1}});
        // Consumed, so the focused child does not act on the arrow as well.
        return true;
    }
    // Esc in a menu or in a question the strip asks (they are modal) is theirs.
    if (key->key() == Qt::Key_Escape && !QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
        // The first Esc closes a peek, the next the strip.
        if (m_env.peekPresenter && m_env.peekPresenter->isShowing())
            m_env.peekPresenter->dismiss();
        else
            dismiss(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
