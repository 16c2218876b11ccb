// Pressing, dragging, clicking chips, keys, the context menu and the cursor of the live text.

#include "OCR/LiveText/LiveTextOverlayView.h"

#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Utilities/ClipboardService.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <memory>

using Platform::Point;
using TextSelection::Position;

namespace {

// Ctrl alone, the keypad flag aside: Shift, Alt or Meta make it another chord.
bool isCtrlChord(const QKeyEvent* event, int key)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && event->key() == key;
}

// An http or https link with a host, strictly parsed; none for anything else.
std::optional<QUrl> webLink(const QString& payload)
{
    // Spaces around the payload are dropped here, while displayLink parses it untrimmed.
    const QUrl url(payload.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// Tests the whole tinted box, not the smaller chip drawn in it, so codes too small for a chip can
// be clicked too. The pointer goes into m_qrChips and holds only until that vector changes.
const QRChip* LiveTextOverlayView::chipAt(Point p) const
{
    for (const QRChip& chip : m_qrChips) {
        if (chip.box.contains(p))
            return &chip;
    }
    return nullptr;
}

void LiveTextOverlayView::activateChip(const QRChip& chip, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if (const auto url = webLink(chip.payload)) {
            if (const auto workspace = Platform::services().find<Platform::Workspace>())
                workspace->openUrl(*url);
            // A Ctrl press on a web link ends here even when no workspace is found, so it never
            // copies; other payloads fall through to the copy.
            return;
        }
    }
    ClipboardService::copyText(chip.payload);
    markCopied(chip.lineIndex);
}

void LiveTextOverlayView::markCopied(std::int64_t line)
{
    m_copiedQRLine = line;
    m_copiedReset->start(); // restarts a pending reset
    update();
}

void LiveTextOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event);
}

void LiveTextOverlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A window delivers the second press of a double click as this event alone: it counts as
    // that press.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    press(event);
}

// Chips come first, then text. A press on a chip leaves the selection as it is; a plain press on
// text clears it and sets the anchor that mouseMoveEvent drags from.
void LiveTextOverlayView::press(QMouseEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    // Counted before the chip test, so presses on chips count as well.
    const int clicks = m_clicks.press(qint64(event->timestamp()), event->globalPosition());
    m_selectionDragged = false;
    const Point p = containerPoint(event->position());
    if (const QRChip* chip = chipAt(p)) {
        activateChip(*chip, event->modifiers());
        return;
    }
    const auto at = TextSelection::position(p, m_lines, m_blocks, std::nullopt);
    if (!at)
        return;
    if (clicks == 2 || clicks == 3) {
        if (clicks == 3)
            selectLine(*at);
        else
            selectWord(*at);
        // Moving on with the button held extends from the start of the word or line, not from the
        // point pressed.
        m_dragAnchor = m_selection ? std::optional<Position>(m_selection->start) : std::nullopt;
        return;
    }
    m_dragAnchor = *at;
    setSelection(std::nullopt);
    update();
}

void LiveTextOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    event->accept();
    const Point p = containerPoint(event->position());
    // No anchor yet, as when the press landed on a chip: the drag then starts from the first move.
    if (!m_dragAnchor) {
        m_dragAnchor = TextSelection::position(p, m_lines, m_blocks, std::nullopt);
        if (!m_dragAnchor)
            return;
    }
    // Passing the anchor holds the drag to the anchor's block while the pointer is in no block,
    // such as the gap between two columns.
    const auto current = TextSelection::position(p, m_lines, m_blocks, m_dragAnchor);
    if (!current)
        return;
    setSelection(TextSelection::dragSelection(*m_dragAnchor, *current, m_lines), false);
    m_selectionDragged = true;
    update();
}

void LiveTextOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragAnchor.reset();
    // Drops a selection with no characters, as a drag on a line with empty text gives, so Copy is
    // not offered for nothing.
    if (m_selection && !(m_selection->start < m_selection->end)) {
        setSelection(std::nullopt);
        update();
    } else if (m_selectionDragged) {
        // The argument is a reference to the very member setSelection changes, which matters to
        // the order of steps in there.
        setSelection(m_selection); // dragged out: now it is made
    }
    m_selectionDragged = false;
}

bool LiveTextOverlayView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Ours before any window-wide chord.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting makes Qt send the chord on as a normal key press instead of firing a shortcut.
        // The two conditions must match those in keyPressEvent, or a chord would be claimed and
        // then not used.
        if ((isCtrlChord(key, Qt::Key_C) && m_selection) || (isCtrlChord(key, Qt::Key_A) && !m_lines.empty())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::NativeGesture:
        if (forwardToPanTarget(event))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void LiveTextOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (isCtrlChord(event, Qt::Key_C) && m_selection) {
        copySelection();
        event->accept();
        return;
    }
    if (isCtrlChord(event, Qt::Key_A) && !m_lines.empty()) {
        selectAll();
        event->accept();
        return;
    }
    // Escape, tool letters and the rest are the canvas's.
    if (!forwardToPanTarget(event))
        QWidget::keyPressEvent(event);
}

void LiveTextOverlayView::keyReleaseEvent(QKeyEvent* event)
{
    if (!forwardToPanTarget(event))
        QWidget::keyReleaseEvent(event);
}

void LiveTextOverlayView::wheelEvent(QWheelEvent* event)
{
    if (!forwardToPanTarget(event))
        QWidget::wheelEvent(event);
}

// Sends a copy and returns true whenever there is a target, even if the target ignored it, so
// callers fall back to QWidget only without one.
bool LiveTextOverlayView::forwardToPanTarget(QEvent* event)
{
    QWidget* target = m_panTarget.data();
    if (!target)
        return false;
    std::unique_ptr<QEvent> copy;
    // Wheel and gesture copies are built by hand because clone() would keep positions local to
    // this widget; the global point is mapped into the target instead.
    if (event->type() == QEvent::Wheel) {
        const auto* w = static_cast<QWheelEvent*>(event);
        copy = std::make_unique<QWheelEvent>(target->mapFromGlobal(w->globalPosition()), w->globalPosition(), w->pixelDelta(),
                                             w->angleDelta(), w->buttons(), w->modifiers(), w->phase(), w->inverted(),
                                             w->source(), w->pointingDevice());
    } else if (event->type() == QEvent::NativeGesture) {
        const auto* g = static_cast<QNativeGestureEvent*>(event);
        const QPointF local = target->mapFromGlobal(g->globalPosition());
        // The mapped point serves as both local and scene position.
        copy = std::make_unique<QNativeGestureEvent>(g->gestureType(), g->pointingDevice(), g->fingerCount(), local, local,
                                                     g->globalPosition(), g->value(), g->delta());
    } else {
        copy.reset(event->clone());
    }
    QCoreApplication::sendEvent(target, copy.get());
    // Hands the target's answer back: an ignored key or wheel event can still travel on to this
    // widget's parent.
    event->setAccepted(copy->isAccepted());
    return true;
}

QMenu* LiveTextOverlayView::menuFor(QPoint widgetPoint)
{
    const Point p = containerPoint(widgetPoint);
    if (const QRChip* chip = chipAt(p)) {
        // Without modifiers, so a context click copies even a web link and never opens it.
        activateChip(*chip, Qt::NoModifier);
        return nullptr;
    }
    // An existing selection is kept, wherever the click falls; without one, the word under the
    // pointer is selected so that Copy has something to take.
    if (!m_selection && isPointOnText(p)) {
        if (const auto at = TextSelection::position(p, m_lines, m_blocks, std::nullopt))
            selectWord(*at);
    }
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, &LiveTextOverlayView::copySelection);
    copy->setEnabled(m_selection.has_value());
    menu->addAction(QStringLiteral("Select All"), this, &LiveTextOverlayView::selectAll);
    return menu;
}

void LiveTextOverlayView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (QMenu* menu = menuFor(event->pos())) {
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void LiveTextOverlayView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    updateCursor(event->position());
}

void LiveTextOverlayView::updateCursor(QPointF widgetPoint)
{
    if (m_hintVisible)
        return;
    setCursor(chipAt(containerPoint(widgetPoint)) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}
