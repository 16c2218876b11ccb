/*
 * Draws the true scale as a percentage and turns mouse input into zoom changes. A left press
 * stores its position; once the pointer has moved far enough, the zoom of that moment becomes the
 * base, and each move sets the zoom from that base and the whole sideways distance since the
 * press. A release with no base stored counts as a click and resets the zoom. The view model holds
 * the zoom, and its signals bring new values back to the layout and the painting.
 */
#include "Editor/Window/EditorZoomControl.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorBarPainting.h"
#include "Editor/Window/EditorControlTooltip.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

EditorZoomControl::EditorZoomControl(EditorViewModel& model, QWidget* parent) : QWidget(parent), m_vm(model)
{
    setObjectName(QStringLiteral("zoom"));
    setCursor(Qt::SizeHorCursor);
    setMinimumSize(44, 24);
    setEditorControlTooltip(*this, QStringLiteral("Zoom \u2014 click to fit"),
                            QKeySequence(Qt::CTRL | Qt::Key_0).toString(QKeySequence::NativeText));
    // The text's width changes with its digits, so the size hint must be asked for again as well.
    const auto changed = [this] {
        updateGeometry();
        update();
    };
    connect(&m_vm, &EditorViewModel::zoomLevelChanged, this, changed);
    connect(&m_vm, &EditorViewModel::fitScaleChanged, this, changed);
    connect(&m_vm, &EditorViewModel::displaySizeChanged, this, changed);
}

QString EditorZoomControl::text(double trueScale)
{
    const double n = std::max(1.0, std::round(trueScale * 100)); // std::round: halves away from zero
    return QString::number(qint64(n)) + QLatin1Char('%');
}

double EditorZoomControl::scrubbed(double base, double dx)
{
    // Equal distances give equal ratios: from base 1, 150 points right give 2, 150 left give 0.5,
    // and 600 right would give 16 but stop at 8.
    double z = std::clamp(base * std::exp2(dx / pointsPerDoubling), 0.25, 8.0);
    // Makes exactly 100 % easy to hit: 0.995 becomes 1, while 1.02 stays.
    if (std::abs(z - 1) < 0.01)
        z = 1;
    return z;
}

QSize EditorZoomControl::sizeHint() const
{
    const int w = QFontMetrics(Theme::Typography::caption()).horizontalAdvance(text(m_vm.trueScale())) + 16;
    return {std::max(44, w), 24};
}

void EditorZoomControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    EditorBarPainting::hover(painter, rect(), m_hovered ? 1 : 0);
    painter.setFont(Theme::Typography::caption());
    painter.setPen(Theme::Colors::textSecondary().current());
    painter.drawText(rect(), Qt::AlignCenter, text(m_vm.trueScale()));
}

void EditorZoomControl::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void EditorZoomControl::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void EditorZoomControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    m_scrubBase.reset();
}

void EditorZoomControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF d = event->position() - *m_pressAt;
    // Movement in either direction starts the scrub, though only the sideways part changes the
    // zoom.
    if (!m_scrubBase && std::hypot(d.x(), d.y()) < dragStart)
        return;
    if (!m_scrubBase)
        m_scrubBase = m_vm.zoomLevel();
    m_vm.setZoomLevel(scrubbed(*m_scrubBase, d.x()));
}

void EditorZoomControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    // Read before the reset below, which would make every release look like a click.
    const bool click = !m_scrubBase;
    m_pressAt.reset();
    m_scrubBase.reset();
    if (click)
        m_vm.zoomReset();
}
