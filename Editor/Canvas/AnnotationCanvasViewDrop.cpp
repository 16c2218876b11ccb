// Pictures dropped on the canvas become image annotations at the drop point. The drop is taken
// when it offers what starts as an image; the files are read and decoded on the pool, and what
// then fails to decode is said in a notice.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/DroppedImages.h"
#include "Platform/FutureWatch.h"
#include "Utilities/OwnDrag.h"

#include <QDropEvent>
#include <QFuture>
#include <QMimeData>
#include <QtConcurrent>

bool AnnotationCanvasView::acceptsDrop(const QMimeData* data, const QObject* source) const
{
    // Morvex's own drags (a card, the export pill) are not dropped back in.
    return !OwnDrag::isOwn(data, source) && DroppedImages::sourceOf(data).has_value();
}

// The answer holds for the whole drag over the canvas.
void AnnotationCanvasView::offerCopy(QDragMoveEvent* event) const
{
    if (!acceptsDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AnnotationCanvasView::dragEnterEvent(QDragEnterEvent* event) { offerCopy(event); }

void AnnotationCanvasView::dragMoveEvent(QDragMoveEvent* event) { offerCopy(event); }

void AnnotationCanvasView::dropEvent(QDropEvent* event)
{
    const auto source = OwnDrag::isOwn(event->mimeData(), event->source()) ? std::nullopt
                                                                          : DroppedImages::sourceOf(event->mimeData());
    if (!source) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const Platform::Point at = location(event->position());
    // Watched by the canvas itself: pictures read after the canvas has gone are dropped.
    const QFuture<DroppedImages::Outcome> reading = QtConcurrent::run([source = *source] { return DroppedImages::read(source); });
    Platform::whenReady<DroppedImages::Outcome>(reading, this, [this, at](const DroppedImages::Outcome& outcome) {
        if (!outcome.images.isEmpty()) {
            m_vm.addDroppedImages(outcome.images, at);
            redraw();
        }
        if (!outcome.refused.isEmpty() && onDropRefused)
            onDropRefused(DroppedImages::refusalToast(outcome.refused));
    });
}
