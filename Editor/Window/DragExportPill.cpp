/*
 * Shows a small pill in the middle of its parent from which the edited image can be dragged out as
 * a file. A move with the left button held enters startDrag, which writes a temporary file,
 * remembers the image and annotations in m_pendingExport and runs the drag through a replaceable
 * function. dragWillBegin fades the window out and lets the pointer through it; dragEnded takes
 * the pointer back, then either hands on the edit and closes the window or fades it in again.
 * m_dragInFlight is held between the two so that drags cannot nest.
 */
#include "Editor/Window/DragExportPill.h"

#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"
#include "Utilities/OwnDrag.h"
#include "Utilities/SaveService.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize pillSize(104, 26);

void postDismissTooltips() { Platform::NotificationCenter::shared().post(Platform::Notifications::editorDismissTooltips); }

} // namespace

DragExportPill::DragExportPill(EditorViewModel& vm, QWidget* parent) : QWidget(parent), m_vm(vm)
{
    setFixedSize(pillSize);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag into any app"));
    setAccessibleName(QStringLiteral("Drag me"));
    m_seams.writeTempImage = [](const QImage& image, const QDateTime& date) { return SaveService::writeTempImage(image, date); };
    m_seams.exec = [](QDrag& drag, Qt::DropActions actions) { return drag.exec(actions, Qt::CopyAction); };
    // Asks for the keys held right now, since the state from the last event delivered to the
    // application can be out of date after a drag.
    m_seams.modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    if (parent)
        parent->installEventFilter(this);
}

// Follows the parent's size by watching its events, so no layout has to place the pill. raise
// keeps it above its siblings.
bool DragExportPill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const QWidget* bar = parentWidget();
        move((bar->width() - width()) / 2, (bar->height() - height()) / 2);
        raise();
    }
    // False lets the parent handle the event as usual.
    return false;
}

DragExportPill::~DragExportPill()
{
    // Ends a running fade before the base class deletes it as a child of the pill.
    if (m_fade)
        m_fade->stop();
}

// Empty members leave the current function in place, so a caller can replace just one and the
// others stay callable.
void DragExportPill::setSeams(Seams seams)
{
    if (seams.writeTempImage)
        m_seams.writeTempImage = std::move(seams.writeTempImage);
    if (seams.exec)
        m_seams.exec = std::move(seams.exec);
    if (seams.modifiers)
        m_seams.modifiers = std::move(seams.modifiers);
}

// Fits the longer side into 160 and never enlarges: 3200 by 1800 becomes 160 by 90. A very thin
// image keeps at least one pixel, so 4000 by 10 becomes 160 by 1. Without pixels the result is an
// empty size, and startDrag sets no pixmap.
QSize DragExportPill::previewSize(QSize pixels)
{
    const int longer = std::max(pixels.width(), pixels.height());
    if (longer <= 0)
        return {};
    const double scale = std::min(160.0 / longer, 1.0);
    return {std::max(1, int(std::lround(pixels.width() * scale))), std::max(1, int(std::lround(pixels.height() * scale)))};
}

void DragExportPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, Theme::Colors::surfaceRaised().current());
    QPainterPath edge;
    // Inset by half the pen's width, so the outline is not cut off at the widget's edge.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    edge.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    p.strokePath(edge, QPen(Theme::Colors::separator().current(), 1));

    const QColor ink = Theme::Colors::textSecondary().current();
    const QString label = QStringLiteral("Drag me");
    const QFont font = Theme::Typography::caption();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const double gripWidth = 2 + 2.5 + 2; // two columns of 2-point dots, 2.5 apart
    const double rowWidth = gripWidth + 7 + textWidth + 7 + gripWidth;
    double x = r.center().x() - rowWidth / 2;
    const auto grip = [&p, &ink, &r](double left) {
        QColor dot = ink;
        dot.setAlphaF(float(ink.alphaF() * 0.55));
        for (int col = 0; col < 2; ++col) {
            for (int row = -1; row <= 1; ++row) {
                QPainterPath d;
                // Dots have radius 1, so centres 4.5 apart leave the gap of 2.5 that gripWidth
                // counts on.
                d.addEllipse(QPointF(left + 1 + col * 4.5, r.center().y() + row * 4.5), 1, 1);
                p.fillPath(d, dot);
            }
        }
    };
    grip(x);
    x += gripWidth + 7;
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), textWidth, r.height()), Qt::AlignCenter, label);
    grip(x + textWidth + 7);
}

void DragExportPill::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    if (m_pressed)
        setCursor(Qt::ClosedHandCursor);
}

void DragExportPill::mouseMoveEvent(QMouseEvent* event)
{
    // The press must have begun on the pill with the left button. Each further move calls
    // startDrag again, which is how a failed attempt is repeated.
    if (m_pressed && (event->buttons() & Qt::LeftButton))
        startDrag();
}

void DragExportPill::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
}

void DragExportPill::startDrag()
{
    // One gesture starts one drag.
    if (m_dragInFlight)
        return;
    const std::optional<QImage> flattened = m_vm.flattened();
    // Falls back to the base image when flattening gives nothing or a null image.
    const QImage image = flattened && !flattened->isNull() ? *flattened : m_vm.baseImage();
    // A failed write starts nothing; the next drag event tries again.
    const std::optional<QString> file = m_seams.writeTempImage(image, QDateTime::currentDateTime());
    if (!file)
        return;
    // Set only once the file exists, because every return above skips dragEnded, which clears it.
    m_dragInFlight = true;
    // Taken now, so what gets stored after the drop matches what was dragged even if the model
    // changes meanwhile.
    m_pendingExport = Export{image, m_vm.annotations()};

    auto* data = new QMimeData; // owned by the drag
    data->setUrls({QUrl::fromLocalFile(*file)});
    // The pixels go along with the file's URL, so a target can take whichever it supports.
    data->setImageData(image);
    OwnDrag::mark(*data);
    // Owned by the pill, so a pill gone during the drag takes it along.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    const QSize preview = previewSize(image.size());
    if (!preview.isEmpty()) {
        drag->setPixmap(QPixmap::fromImage(image.scaled(preview, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
    }
    // exec runs an event loop in which the pill may be deleted, so no member may be touched
    // afterwards until this pointer has been checked.
    QPointer<DragExportPill> self(this);
    dragWillBegin();
    const Qt::DropAction operation = m_seams.exec(*drag, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
    if (self)
        dragEnded(operation);
}

void DragExportPill::dragWillBegin()
{
    // No tooltip stays over the faded window.
    postDismissTooltips();
    // At opacity 0 the window is still there and would otherwise catch the drop meant for what
    // lies beneath it.
    setPassesPointer(true);
    fadeWindow(0, fadeOutMs);
}

void DragExportPill::dragEnded(Qt::DropAction operation)
{
    m_dragInFlight = false;
    // The release that ends a drag goes to the drag and not to mouseReleaseEvent, so the press
    // state and cursor are reset here.
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
    setPassesPointer(false);
    postDismissTooltips();
    // Alt held at the moment of the drop keeps the editor open.
    const bool keepOpen = m_seams.modifiers().testFlag(Qt::AltModifier);
    const std::optional<Export> exported = std::exchange(m_pendingExport, std::nullopt);
    // IgnoreAction means the drag was cancelled or refused. Then, or without a persistEdit
    // callback, nothing is stored and the window comes back.
    if (operation != Qt::IgnoreAction && exported && m_vm.persistEdit) {
        m_vm.persistEdit(exported->image, exported->annotations, keepOpen);
        // Only an edit that was stored may close the editor; otherwise it stays in the window.
        if (!keepOpen) {
            // A pill without a parent is its own window and is not closed.
            if (QWidget* w = window(); w && w != this)
                w->close();
            return;
        }
    }
    fadeWindow(1, fadeInMs);
}

void DragExportPill::setPassesPointer(bool passes)
{
    QWidget* w = window();
    // Before the native window exists there is no handle to set a region on.
    if (!w || w == this || !w->windowHandle())
        return;
    // An empty region leaves no spot that takes input, whereas nullopt stands for no restriction.
    // Without the service the window is left as it is.
    if (const auto roles = Platform::services().find<Platform::WindowRoles>())
        roles->setInputRegion(*w->windowHandle(), passes ? std::optional<QRegion>(QRegion()) : std::nullopt);
}

void DragExportPill::fadeWindow(double to, int ms)
{
    QWidget* w = window();
    if (!w || w == this)
        return;
    // Two fades at once would both write the window's opacity.
    if (m_fade)
        m_fade->stop();
    if (ReduceMotion::enabled()) {
        w->setWindowOpacity(to);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    m_fade = fade;
    fade->setDuration(ms);
    // Starts from the present opacity, so a fade that interrupts another does not jump: one
    // stopped at 0.4 comes back from 0.4 to 1.
    fade->setStartValue(w->windowOpacity());
    fade->setEndValue(to);
    // The window is tracked separately, as the animation belongs to the pill and not to it.
    QPointer<QWidget> target(w);
    connect(fade, &QVariantAnimation::valueChanged, this, [target](const QVariant& v) {
        if (target)
            target->setWindowOpacity(v.toDouble());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
