/*
 * Draws a button of symbol and title by hand and sizes it to match. sizeHint(), iconRect() and
 * paintEvent() share the same metrics and m_iconOnly, so a change to one needs the others to
 * follow. A non-null m_spinner is the busy state: painting then leaves the symbol out and resizing
 * moves the spinner.
 */
#include "Editor/Window/EditorLabelButton.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/RingSpinner.h"
#include "DesignSystem/Theme.h"
#include "Editor/Window/EditorBarPainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double glyphSize = 13;
constexpr double gap = 5;
constexpr double padding = 9;
constexpr int buttonHeight = 26;

} // namespace

EditorLabelButton::EditorLabelButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(buttonHeight);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void EditorLabelButton::setFace(const QString& symbol, const QString& title)
{
    m_symbol = symbol;
    setText(title);
    // A new title changes the hinted width, so the layout is told as well as the painting.
    updateGeometry();
    update();
}

void EditorLabelButton::setIconOnly(bool iconOnly)
{
    if (iconOnly == m_iconOnly)
        return;
    m_iconOnly = iconOnly;
    updateGeometry();
    update();
}

void EditorLabelButton::setBusy(bool busy)
{
    // The spinner is given the symbol's own rectangle, widened to whole pixels: a top of 6.5 and
    // height of 13 become 6 and 14.
    EditorBarPainting::setSpinner(*this, m_spinner, busy, Theme::Colors::textSecondary(), glyphSize, iconRect().toAlignedRect());
}

QFont EditorLabelButton::titleFont() const
{
    QFont f = Theme::Typography::body();
    f.setWeight(QFont::Medium);
    return f;
}

QSize EditorLabelButton::sizeHint() const
{
    // With a title 40 wide this is 18 + 13 + 5 + 40 = 76; with the icon alone it is 31.
    double w = 2 * padding + glyphSize;
    if (!m_iconOnly)
        w += gap + QFontMetricsF(titleFont()).horizontalAdvance(text());
    return {int(std::ceil(w)), buttonHeight};
}

QRectF EditorLabelButton::iconRect() const
{
    // Alone, the symbol is centred in whatever width the layout gave; beside a title it keeps to
    // the left padding.
    const double left = m_iconOnly ? (width() - glyphSize) / 2 : padding;
    return {left, (buttonHeight - glyphSize) / 2, glyphSize, glyphSize};
}

void EditorLabelButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // A centred symbol moves with the width, and the spinner is a widget that has to be moved
    // along.
    if (m_spinner)
        m_spinner->setGeometry(iconRect().toAlignedRect());
}

void EditorLabelButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditorLabelButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditorLabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.4);
    const QColor text = Theme::Colors::textPrimary().current();
    QColor fill = text;
    // Pressed wins over hovered; both are the text colour at a low opacity, so they follow the
    // theme.
    fill.setAlphaF(isDown() ? 0.16 : m_hovered ? 0.11 : 0.07);
    QColor edge = text;
    edge.setAlphaF(0.12);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRectF icon = iconRect();
    if (!m_spinner)
        Glyphs::draw(painter, m_symbol, icon.center(), glyphSize, QFont::Medium, text);
    if (m_iconOnly)
        return;
    painter.setPen(text);
    painter.setFont(titleFont());
    // Uses the width actually given, up to the right edge; at the hinted width the right padding
    // stays free.
    painter.drawText(QRectF(icon.right() + gap, 0, width() - icon.right() - gap, buttonHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     this->text());
}
