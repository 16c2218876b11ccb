/*
 * Draws one clickable sidebar row by hand and fades its highlight when the selection changes. A
 * selection change sets the flag at once and moves an emphasis value between 0 and 1, either
 * directly or through the animation; painting reads both. A click only runs the callback passed in
 * and leaves the selection alone, so the owner must call the setter itself.
 */
#include "Settings/Pages/SidebarItem.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

SidebarItem::SidebarItem(SettingsTab tab, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_action(std::move(action)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebarItem.") + rawValue(tab));
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(settingsTabTitle(tab));
    Theme::Motion::quick().applyTo(*m_animation);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_emphasis = value.toDouble();
        update();
    });
}

const DynamicColor& SidebarItem::foreground() const
{
    return m_selected ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary();
}

void SidebarItem::setSelected(bool selected, bool animated)
{
    // A repeated request is dropped only when nothing is running; during a fade it goes on, so an
    // unanimated call can still finish the fade at once.
    if (selected == m_selected && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_selected = selected;
    const double target = selected ? 1.0 : 0.0;
    // Stopping first keeps a running fade from overwriting the value set below.
    m_animation->stop();
    if (!animated) {
        m_emphasis = target;
        update();
        return;
    }
    // Starts from the value now shown, so a fade reversed at 0.4 runs from 0.4 to 0 without a
    // jump.
    m_animation->setStartValue(m_emphasis);
    m_animation->setEndValue(target);
    m_animation->start();
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark();
    const QRectF area = QRectF(rect());
    // A hovered row that is being deselected gets this fill beneath the fading highlight.
    if (m_hovering && !m_selected) {
        QColor hover = Theme::Colors::surface().resolved(dark);
        hover.setAlphaF(0.5F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(area, 6, 6);
    }
    if (m_emphasis > 0) {
        QColor fill = Theme::Colors::surfaceRaised().resolved(dark);
        fill.setAlphaF(float(m_emphasis));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 6, 6);
    }
    const QColor ink = foreground().resolved(dark);
    Glyphs::draw(painter, settingsTabSymbol(m_tab), QPointF(padding + glyphFrame / 2.0, area.center().y()), 13, QFont::Medium, ink);
    QFont font = Theme::Typography::body();
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    // 8 + 18 + 8 puts the text at x = 34, leaving 174 pixels in a 216 wide row.
    const double textLeft = padding + glyphFrame + 8;
    painter.drawText(QRectF(textLeft, 0, area.width() - textLeft - padding, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     settingsTabTitle(m_tab));
}

void SidebarItem::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void SidebarItem::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void SidebarItem::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback runs, and no member is touched after it.
    m_pressed = false;
    if (click && m_action)
        m_action();
}
