/*
 * Shows an on/off state that changes only through setOn: a click hands the opposite value to the
 * callback and leaves m_on as it was, so the button can't run ahead of the setting it stands for.
 */
#include "Editor/Window/EditorRoundedCornersToggle.h"

#include "Editor/Window/EditorBarPainting.h"
#include "Editor/Window/EditorControlTooltip.h"

#include <QPainter>

EditorRoundedCornersToggle::EditorRoundedCornersToggle(std::function<void(bool on)> apply, QWidget* parent)
    : HoverButton([this, apply] {
          if (apply)
              apply(!m_on);
      }, parent)
{
    setObjectName(QStringLiteral("roundedCorners"));
    setFixedSize(30, 30);
    setEditorControlTooltip(*this, QStringLiteral("Rounded corners"));
}

void EditorRoundedCornersToggle::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void EditorRoundedCornersToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    EditorBarPainting::hover(painter, r, highlight());
    if (m_on)
        EditorBarPainting::selectedFill(painter, r, false);
    QPen pen(EditorBarPainting::foreground(m_on), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The 16 by 13 mark is inset by 0.75, half the pen's width, so the stroke stays inside it. In
    // the 30 by 30 button it spans x 7 to 23 and y 8.5 to 21.5.
    const QRectF mark(r.center().x() - 8, r.center().y() - 6.5, 16, 13);
    painter.drawRoundedRect(mark.adjusted(0.75, 0.75, -0.75, -0.75), 3.75, 3.75);
}
