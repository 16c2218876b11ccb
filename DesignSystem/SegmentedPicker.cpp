/*
 * Draws a row of equal segments by hand and turns mouse and key input into a choice. segmentRect()
 * is the single source of geometry: painting and hit testing both use it, so what is drawn is what
 * can be clicked. Clicks and arrow keys end in choose(), which stores the tag through setCurrent()
 * and then emits activated(). The selection is kept as a tag and looked up by currentIndex() when
 * needed, while hover and press are kept as optional indices.
 */
#include "DesignSystem/SegmentedPicker.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int inset = 2;
constexpr int segmentPadding = 14;

// Shared by sizeHint() and paintEvent(), so the titles are measured in the font they are drawn in.
QFont segmentFont()
{
    return Theme::Typography::callout();
}

} // namespace

SegmentedPicker::SegmentedPicker(QVector<Option> options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events would arrive only while a button is held and hover would not
    // show.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(controlHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedPicker::setCurrent(const QString& tag)
{
    if (tag == m_current)
        return;
    m_current = tag;
    update();
}

std::optional<int> SegmentedPicker::currentIndex() const
{
    // If two options share a tag, the first one counts as current.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].tag == m_current)
            return i;
    }
    return std::nullopt;
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetrics metrics(segmentFont());
    int widest = 0;
    for (const Option& option : m_options)
        widest = std::max(widest, metrics.horizontalAdvance(option.title));
    // Every segment gets the widest title's width: three options with a widest title of 40 give 3
    // * (40 + 28) + 4 = 208.
    return {int(m_options.size()) * (widest + 2 * segmentPadding) + 2 * inset, controlHeight};
}

QRect SegmentedPicker::segmentRect(int index) const
{
    if (m_options.isEmpty())
        return {};
    // Both edges are rounded from the same exact positions, so neighbours meet without gap or
    // overlap. At width 104 with three options the edges fall at 2, 35, 69 and 102, giving widths
    // of 33, 34 and 33.
    const double each = double(width() - 2 * inset) / double(m_options.size());
    const int left = inset + int(std::lround(each * index));
    const int right = inset + int(std::lround(each * (index + 1)));
    return QRect(left, inset, right - left, controlHeight - 2 * inset);
}

std::optional<int> SegmentedPicker::indexAt(const QPoint& point) const
{
    for (int i = 0; i < m_options.size(); ++i) {
        // The hit area is stretched over the margins above and below, so a click at the very top
        // or bottom edge still counts. The margins at the left and right ends belong to no
        // segment.
        if (segmentRect(i).adjusted(0, -inset, 0, inset).contains(point))
            return i;
    }
    return std::nullopt;
}

void SegmentedPicker::choose(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // The tag is stored before the signal, so a listener that reads current() sees the new choice.
    // The signal is sent even when the segment was already current.
    setCurrent(m_options[index].tag);
    emit activated(m_options[index].tag);
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = Appearance::isDark();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0x2A, 0x2A, 0x30) : QColor(0xE6, 0xE6, 0xEB));
    painter.drawRoundedRect(track, 7, 7);

    const std::optional<int> selected = currentIndex();
    QColor divider = Theme::Colors::textSecondary().resolved(dark);
    divider.setAlphaF(0.3F);
    for (int i = 1; i < m_options.size(); ++i) {
        // A divider sits on the left edge of segment i, so the two that touch the selected segment
        // are left out.
        if (selected && (*selected == i || *selected == i - 1))
            continue;
        const QRect r = segmentRect(i);
        painter.fillRect(QRectF(r.left() - 0.5, r.top() + 5, 1, r.height() - 10), divider);
    }
    for (int i = 0; i < m_options.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool isSelected = selected && *selected == i;
        if (isSelected) {
            // The selected segment's shadow goes down first, slightly lower, and its plate then
            // covers all but the lower rim.
            painter.setBrush(QColor(0, 0, 0, dark ? 60 : 22));
            painter.drawRoundedRect(r.translated(0, 0.8), 5.5, 5.5);
            painter.setBrush(dark ? QColor(0x4A, 0x4A, 0x52) : QColor(Qt::white));
            painter.drawRoundedRect(r, 5.5, 5.5);
        } else if (m_hovered && *m_hovered == i && isEnabled()) {
            QColor hover = Theme::Colors::textSecondary().resolved(dark);
            hover.setAlphaF(0.12F);
            painter.setBrush(hover);
            painter.drawRoundedRect(r, 5.5, 5.5);
        }
    }
    painter.setFont(segmentFont());
    for (int i = 0; i < m_options.size(); ++i) {
        const bool isSelected = selected && *selected == i;
        painter.setPen(isSelected ? Theme::Colors::textPrimary().resolved(dark) : Theme::Colors::textSecondary().resolved(dark));
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_options[i].title);
    }
    // The window attribute is set once focus has been moved by keyboard, so the ring stays away
    // for mouse users.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Theme::Colors::accent().resolved(dark);
        ring.setAlphaF(0.45F);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, 7, 7);
    }
}

void SegmentedPicker::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hovered = indexAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void SegmentedPicker::leaveEvent(QEvent*)
{
    m_hovered.reset();
    update();
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : std::nullopt;
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> released = indexAt(event->position().toPoint());
    // A click counts only if press and release hit the same segment; dragging off before letting
    // go cancels it.
    if (event->button() == Qt::LeftButton && m_pressed && released == m_pressed)
        choose(*released);
    m_pressed.reset();
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || m_options.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, Right starts from -1 and lands on the first segment, while Left
    // starts from the count and lands on the last. At either end the clamp keeps the choice in
    // place. The empty case has returned above, since the clamp needs an upper limit of at least
    // 0.
    const int from = currentIndex().value_or(step > 0 ? -1 : int(m_options.size()));
    choose(std::clamp(from + step, 0, int(m_options.size()) - 1));
}
