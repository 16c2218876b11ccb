/*
 * Keeps the item list, selection and popup of QComboBox but replaces its size and its closed
 * appearance. Items store their tag as item data, which setCurrentTag() searches and the chosen
 * signal hands back. sizeHint() and paintEvent() share the padding constants below, so a change to
 * one of these affects both the room reserved and the place where things are drawn.
 */
#include "DesignSystem/PopUpButton.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int leadingPadding = 9;
constexpr int chevronBox = 16;
constexpr int trailingPadding = 4;

} // namespace

PopUpButton::PopUpButton(QWidget* parent) : QComboBox(parent)
{
    setFont(Theme::Typography::body());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(controlHeight);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from the user's choice, unlike currentIndexChanged, so setting a tag in
    // code stays silent.
    connect(this, &QComboBox::activated, this, [this](int index) { emit chosen(itemData(index)); });
}

void PopUpButton::addItem(const QString& title, const QVariant& tag)
{
    QComboBox::addItem(title, tag);
    // A longer title may widen sizeHint(), so the layout is told to ask again.
    updateGeometry();
}

void PopUpButton::setCurrentTag(const QVariant& tag)
{
    // findData() gives -1 for an unknown tag, and index -1 clears the selection.
    setCurrentIndex(findData(tag));
}

QSize PopUpButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The widest title counts, not the current one, so the width holds still when the choice
    // changes. A widest title of 60 gives 9 + 60 + 12 + 16 + 4 = 101.
    return {leadingPadding + widest + 12 + chevronBox + trailingPadding, controlHeight};
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = Appearance::isDark();
    // The bottom is inset by one more than the top to leave room for the shadow, which is the same
    // shape drawn one lower.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, dark ? 70 : 18));
    painter.drawRoundedRect(frame.translated(0, 1), 6, 6);
    painter.setBrush(dark ? QColor(0x2E, 0x2E, 0x34) : QColor(Qt::white));
    painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
    painter.drawRoundedRect(frame, 6, 6);

    const QRectF box(frame.right() - trailingPadding + 1 - chevronBox, frame.center().y() - chevronBox / 2.0, chevronBox, chevronBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::Colors::accent().resolved(dark));
    painter.drawRoundedRect(box, 4, 4);
    QPen chevron(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(chevron);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    painter.drawPolyline(QPolygonF({c + QPointF(-2.6, -1.2), c + QPointF(0, -3.8), c + QPointF(2.6, -1.2)}));
    painter.drawPolyline(QPolygonF({c + QPointF(-2.6, 1.2), c + QPointF(0, 3.8), c + QPointF(2.6, 1.2)}));

    painter.setPen(Theme::Colors::textPrimary().resolved(dark));
    painter.setFont(font());
    // At a width of 101 the chevron box starts at 81.5, leaving 66.5 for the text, enough for that
    // 60-wide title.
    const QRectF text(leadingPadding, 0, box.left() - leadingPadding - 6, frame.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(currentIndex() < 0 ? QString() : currentText(), Qt::ElideRight, int(text.width())));

    // Qt sets this window attribute when focus moves by keyboard, so a mouse click alone does not
    // bring up the ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Theme::Colors::accent().resolved(dark);
        ring.setAlphaF(0.45F);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), 6.5, 6.5);
    }
}
