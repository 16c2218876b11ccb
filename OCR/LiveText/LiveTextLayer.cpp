/*
 * Keeps the overlay and the hint card in step with the editor's model. Model signals, the stored
 * hint flag and resizes of the area or canvas all lead to sync(), which compares what should be
 * shown with what exists and creates, places or removes widgets to match. Because it works from
 * the current state alone, it can be called at any time and as often as needed.
 */
#include "OCR/LiveText/LiveTextLayer.h"

#include "Editor/EditorViewModel.h"
#include "OCR/LiveText/HintCardScrim.h"
#include "OCR/LiveText/LiveTextHintCard.h"
#include "OCR/LiveText/LiveTextOverlayView.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

bool hintSeen() { return Preferences::shared().defaults().boolValue(PreferenceKeys::liveTextHintSeen); }

} // namespace

LiveTextLayer::LiveTextLayer(EditorViewModel& model, QWidget& area, QWidget& canvas)
    : QObject(&area), m_vm(model), m_area(area), m_canvas(&canvas)
{
    const auto now = [this] { sync(); };
    connect(&model, &EditorViewModel::showLiveTextChanged, this, now);
    connect(&model, &EditorViewModel::ocrResultChanged, this, now);
    // A redaction drawn, moved or undone changes what may be selected.
    connect(&model, &EditorViewModel::annotationsChanged, this, now);
    connect(&model, &EditorViewModel::fitScaleChanged, this, now);
    connect(&model, &EditorViewModel::zoomLevelChanged, this, now);
    connect(&model, &EditorViewModel::panOffsetChanged, this, now);
    connect(&model, &EditorViewModel::displaySizeChanged, this, now);
    connect(&model, &EditorViewModel::baseImageChanged, this, now);
    connect(&Preferences::shared().defaults(), &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == PreferenceKeys::liveTextHintSeen)
            sync();
    });
    // The canvas lays the image out again in its own resize, after the area's.
    area.installEventFilter(this);
    canvas.installEventFilter(this);
    sync();
}

LiveTextOverlayView* LiveTextLayer::overlay() const { return m_overlay; }
HintCardScrim* LiveTextLayer::hintCard() const { return m_hint; }

bool LiveTextLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes that arrive before the timer fires share one sync(), which runs from the event loop
    // after the widgets have been laid out. The event itself is passed on.
    if ((watched == &m_area || watched == m_canvas) && event->type() == QEvent::Resize && !m_syncQueued) {
        m_syncQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_syncQueued = false;
            sync();
        });
    }
    return QObject::eventFilter(watched, event);
}

void LiveTextLayer::sync()
{
    const bool shown = m_vm.showLiveText() && m_vm.ocrResult().has_value();
    if (!shown && m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    if (shown && !m_overlay) {
        m_overlay = new LiveTextOverlayView(m_vm.baseImage(), &m_area);
        m_overlay->show();
    }
    if (m_overlay)
        placeOverlay();

    const bool hint = shown && !hintSeen();
    if (!hint && m_hint) {
        // Dismissal can come from the card's own button, whose click handler is still running
        // here, so the card is hidden at once but deleted later.
        m_hint->hide();
        m_hint->deleteLater();
        m_hint = nullptr;
        // The card leaves the I-beam over the text it covered.
        if (m_overlay)
            m_overlay->setCursor(Qt::IBeamCursor);
    }
    if (hint && !m_hint) {
        m_hint = new HintCardScrim(new LiveTextHintCard([this] { dismissHint(); }, &m_area), &m_area);
        m_hint->onDismiss = [this] { dismissHint(); };
        m_hint->show();
    }
    // Raised in this order so the hint ends up above the overlay, and both above the canvas.
    if (m_overlay)
        m_overlay->raise();
    if (m_hint)
        m_hint->raise();
}

void LiveTextLayer::placeOverlay()
{
    const Platform::Rect w = m_vm.workspace();
    const Platform::Size d = m_vm.displaySize();
    // Without a width there is no scale to compute, and dividing by a zero workspace width would
    // give no usable position.
    if (w.width() <= 0 || m_area.width() <= 0) {
        m_overlay->hide();
        return;
    }
    // Screen points per image point, as the canvas shows the image.
    const double k = m_area.width() / w.width();
    // The workspace has y pointing up, so the image's top edge at d.height is measured down from
    // maxY. With an area 1000 wide, a workspace 500 wide, minX = -50, maxY = 650 and a height of
    // 600, k is 2 and the overlay goes to 100, 100.
    const QPoint at(int(std::lround(-w.minX() * k)), int(std::lround((w.maxY() - d.height) * k)));
    LiveTextOverlayView::Inputs inputs;
    inputs.result = *m_vm.visibleText();
    inputs.image = m_vm.baseImage();
    inputs.imagePixelSize = m_vm.baseImage().size();
    inputs.containerSize = Platform::Size(d.width * k, d.height * k);
    inputs.hintVisible = !hintSeen();
    inputs.panTarget = m_canvas.data();
    // The visible part of the area, in the overlay's own coordinates.
    inputs.interactiveRect = m_area.rect().translated(-at);
    m_overlay->apply(inputs);
    m_overlay->move(at);
    m_overlay->show();
}

void LiveTextLayer::dismissHint()
{
    // The flag is stored first, because sync() reads it back to decide that the card has to go.
    Preferences::shared().defaults().set(PreferenceKeys::liveTextHintSeen, true);
    sync(); // also when the store announced nothing
}
