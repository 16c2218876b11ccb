/*
 * Paints a push button without using the base class's painting. The role picks fill, border and
 * title colour, the size picks font and height, and enter and leave events keep the hover flag and
 * ask for a repaint. sizeHint() and paintEvent() measure with the same title font and detail
 * spacing, so a change to one must be matched in the other or the text no longer fits its button.
 */
#include "DesignSystem/FormButton.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

namespace {

constexpr int detailSpacing = 4;

} // namespace

FormButton::FormButton(const QString& title, Role role, Size size, QWidget* parent)
    : QPushButton(title, parent), m_role(role), m_size(size), m_linkFont(Theme::Typography::caption())
{
    // Tab can focus the button, a click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Layouts hold the button at its size hint, so the setters that change the text width must
    // call updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QColor FormButton::destructiveColor(bool dark)
{
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xE5, 0x34, 0x2A);
}

void FormButton::setDetail(const QString& detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    updateGeometry();
    update();
}

void FormButton::setLinkFont(const QFont& font)
{
    m_linkFont = font;
    updateGeometry();
    update();
}

QFont FormButton::titleFont() const
{
    if (m_role == Role::link)
        return m_linkFont;
    // The size matters only past this point; a link keeps its own font whichever size it was
    // given.
    QFont font = m_size == Size::small ? Theme::Typography::caption() : Theme::Typography::body();
    if (m_role == Role::prominent)
        font.setWeight(QFont::DemiBold);
    return font;
}

QSize FormButton::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    int width = metrics.horizontalAdvance(text());
    if (!m_detail.isEmpty())
        width += detailSpacing + metrics.horizontalAdvance(m_detail);
    if (m_role == Role::link)
        return {width + 2, metrics.height() + 2};
    const bool small = m_size == Size::small;
    // A title 60 pixels wide gives 84 × 24 at regular size and 76 × 20 when small.
    return {width + (small ? 16 : 24), small ? 20 : 24};
}

void FormButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    m_hovering = true;
    update();
}

void FormButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void FormButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = Appearance::isDark();
    const bool active = isEnabled() && (isDown() || m_hovering);
    // The half-pixel inset centres the one-pixel border on whole pixels. The extra pixel at the
    // bottom is for the shadow: in a button 24 high the frame ends at 22.5 and the shadow at 23.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);

    QColor title = Theme::Colors::textPrimary().resolved(dark);
    switch (m_role) {
    case Role::link:
        title = Theme::Colors::accent().resolved(dark);
        if (isDown())
            title = title.darker(125);
        break;
    case Role::prominent: {
        QColor fill = Theme::Colors::accent().resolved(dark);
        if (isDown())
            fill = fill.darker(115);
        else if (m_hovering && isEnabled())
            fill.setAlphaF(0.9F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, dark ? 70 : 22));
        painter.drawRoundedRect(frame.translated(0, 1), 6, 6);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 6, 6);
        title = Qt::white;
        break;
    }
    case Role::standard:
    case Role::destructive: {
        QColor fill = dark ? QColor(0x2E, 0x2E, 0x34) : QColor(Qt::white);
        // Pressed is tested before active, which is also true while pressed, so the second branch
        // is left with hover alone.
        if (isDown())
            fill = dark ? QColor(0x3C, 0x3C, 0x43) : QColor(0xE9, 0xE9, 0xEE);
        else if (active)
            fill = dark ? QColor(0x35, 0x35, 0x3B) : QColor(0xF4, 0xF4, 0xF7);
        painter.setPen(Qt::NoPen);
        // The shadow is the same shape one pixel lower, drawn first so that the fill covers all
        // but its bottom edge.
        painter.setBrush(QColor(0, 0, 0, dark ? 70 : 18));
        painter.drawRoundedRect(frame.translated(0, 1), 6, 6);
        painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 6, 6);
        if (m_role == Role::destructive)
            title = destructiveColor(dark);
        break;
    }
    }

    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    const int titleWidth = metrics.horizontalAdvance(text());
    const int detailWidth = m_detail.isEmpty() ? 0 : detailSpacing + metrics.horizontalAdvance(m_detail);
    const QRectF content = m_role == Role::link ? QRectF(rect()) : frame;
    // Title and detail are centred as one run. With a title of 40, a detail of 20 and the centre
    // at 50, the run is 64 wide, the title starts at 18 and the detail at 62.
    const double left = content.center().x() - (titleWidth + detailWidth) / 2.0;
    painter.setFont(font);
    painter.setPen(title);
    // One spare pixel of width keeps rounding from clipping the title's last letter.
    QRectF titleRect(left, content.top(), titleWidth + 1, content.height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!m_detail.isEmpty()) {
        painter.setPen(Theme::Colors::textSecondary().resolved(dark));
        painter.drawText(QRectF(left + titleWidth + detailSpacing, content.top(), detailWidth, content.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_detail);
    }
    // Qt sets this attribute on the window once focus is moved by keyboard, so the ring stays away
    // while only the mouse is used.
    if (m_role != Role::link && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Theme::Colors::accent().resolved(dark);
        ring.setAlphaF(0.45F);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies half a pixel outside the frame, and its radius grows by the same half to
        // stay parallel.
        painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), 6.5, 6.5);
    }
}
