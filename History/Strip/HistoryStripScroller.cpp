/*
 * Hosts the row in a frameless, transparent scroll area whose bars are hidden but still hold the
 * position. The row is sized by hand, as widgetResizable is off: its width comes from its size
 * hint, its height from the viewport. Notched vertical wheel motion goes through the controller's
 * wheelTarget to the horizontal bar, and size changes make the controller refresh its flags.
 */
#include "History/Strip/HistoryStripScroller.h"

#include "History/Strip/HistoryStripScrollController.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

HistoryStripScroller::HistoryStripScroller(HistoryStripScrollController& controller, QWidget* parent)
    : QScrollArea(parent), m_controller(controller)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    controller.attach(this);
}

void HistoryStripScroller::setContent(QWidget* content)
{
    // With the old row still in place, setWidget would delete it on the spot; deleteLater lets a
    // running handler of one of its children finish first.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    setWidget(content);
    if (content) {
        content->installEventFilter(this);
        content->resize(content->sizeHint().width(), viewport()->height());
    }
    // The flags follow the new row once it has its size.
    QTimer::singleShot(0, &m_controller, &HistoryStripScrollController::refresh);
}

void HistoryStripScroller::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool precise = !pixels.isNull();
    // A usual notch reports 120, so it becomes 1 here and 24 points in wheelTarget.
    const QPointF delta = precise ? QPointF(pixels) : QPointF(angle) / 120.0;
    const bool phased = event->phase() != Qt::NoScrollPhase;
    if (phased || !widget() || !(std::abs(delta.y()) > std::abs(delta.x()))) {
        QScrollArea::wheelEvent(event);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(int(std::lround(HistoryStripScrollController::wheelTarget(bar->value(), delta.y(), precise,
                                                                           widget()->width(), viewport()->width()))));
    event->accept();
}

void HistoryStripScroller::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (widget())
        widget()->resize(widget()->sizeHint().width(), viewport()->height());
    m_controller.refresh();
}

bool HistoryStripScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // Only a layout request resizes the row; doing so on Resize too would answer one resize
        // with another.
        if (event->type() == QEvent::LayoutRequest)
            widget()->resize(widget()->sizeHint().width(), viewport()->height());
        m_controller.refresh();
    }
    return QScrollArea::eventFilter(watched, event);
}
