/*
 * Paints the Close All capsule and turns a left click on it into the pile's onCloseAll callback.
 * Painting, hit tests, tooltip and the reported frame take their rectangle from the member
 * pillFrame(), so with no pill nothing is drawn or clickable. sync() runs on the pile's changed
 * signal and on resizes, and passes the frame on only when it differs from the last one. Press and
 * release are joined by m_pressed; moves, presses, leaving and destruction drive the tooltip
 * through reportTip().
 */
#include "QuickAccess/Cards/CloseAllBarView.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardMaterial.h"
#include "QuickAccess/Cards/QuickAccessLayout.h"
#include "QuickAccess/Cards/QuickAccessPile.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double glyph = 10;
constexpr double spacing = 4;
constexpr double padX = 8;
constexpr double padY = 5;

const QString& title()
{
    static const QString text = QStringLiteral("Close All");
    return text;
}

} // namespace

CloseAllBarView::CloseAllBarView(QuickAccessPile& pile, CardViewContext context, QWidget* parent)
    : QWidget(parent), m_pile(&pile), m_context(std::move(context))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held, and hovering could not
    // bring up the tooltip.
    setMouseTracking(true);
    connect(&pile, &QuickAccessPile::changed, this, &CloseAllBarView::sync);
}

CloseAllBarView::~CloseAllBarView()
{
    reportTip(false); // gone under the pointer: its tooltip goes too
}

QSizeF CloseAllBarView::pillSize()
{
    const QFontMetricsF metrics(Theme::Typography::caption());
    // Comes to the text's advance plus 30 in width; with a font height of 14, the height is 14 + 2
    // * 5 = 24.
    return {padX + glyph + spacing + metrics.horizontalAdvance(title()) + padX, std::max(glyph, metrics.height()) + 2 * padY};
}

QRectF CloseAllBarView::pillFrame(QSizeF bar, PreviewPosition position, double s)
{
    // A row of the bar's height under the cards, inset at the sides; the pill at the corner's end.
    const QSizeF pill = pillSize();
    // Only the side inset is scaled. With a 200-wide bar, a 60-wide pill and a scaled inset of 10,
    // x is 10 at a left corner and 200 - 10 - 60 = 130 at a right one.
    const double inset = QuickAccessLayout::panelInset * s;
    const double x = isLeft(position) ? inset : bar.width() - inset - pill.width();
    const double y = (QuickAccessLayout::closeAllBarHeight - pill.height()) / 2;
    return {QPointF(x, y), pill};
}

std::optional<QRectF> CloseAllBarView::pillFrame() const
{
    if (!m_pile || m_pile->cards().size() < 2)
        return std::nullopt;
    return pillFrame(QSizeF(size()), m_context.corner(), m_pile->scale());
}

void CloseAllBarView::sync()
{
    update();
    const QRectF frame = pillFrame().value_or(QRectF());
    // A missing pill is reported as a null rectangle, which equals the initial m_reported;
    // m_reportedOnce lets that first report through.
    if (m_reportedOnce && frame == m_reported)
        return;
    m_reported = frame;
    m_reportedOnce = true;
    if (m_pile && m_pile->onCloseAllPillFrame)
        m_pile->onCloseAllPillFrame(frame);
}

void CloseAllBarView::resizeEvent(QResizeEvent*)
{
    sync();
}

void CloseAllBarView::paintEvent(QPaintEvent*)
{
    const auto frame = pillFrame();
    if (!frame)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = frame->height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(*frame, radius, radius);
    p.fillPath(capsule, CardMaterial::overDesktop(m_context.compositor));
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(Qt::NoBrush);
    // A stroke of width 1 straddles its path, so the half-unit inset keeps it inside the fill.
    p.drawRoundedRect(frame->adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    if (m_pressed)
        p.fillPath(capsule, QColor(255, 255, 255, 20));
    const QColor ink(255, 255, 255, 235);
    Glyphs::draw(p, QStringLiteral("xmark"), QPointF(frame->left() + padX + glyph / 2, frame->center().y()), glyph,
                 QFont::Bold, ink);
    p.setFont(Theme::Typography::caption());
    p.setPen(ink);
    p.drawText(QRectF(frame->left() + padX + glyph + spacing, frame->top(), frame->width(), frame->height()),
               Qt::AlignVCenter | Qt::AlignLeft, title());
}

void CloseAllBarView::enterEvent(QEnterEvent*)
{
    if (m_pile && m_pile->onHoverChanged)
        m_pile->onHoverChanged(true);
}

void CloseAllBarView::leaveEvent(QEvent*)
{
    reportTip(false);
    if (m_pile && m_pile->onHoverChanged)
        m_pile->onHoverChanged(false);
}

void CloseAllBarView::mouseMoveEvent(QMouseEvent* event)
{
    const auto frame = pillFrame();
    reportTip(frame && frame->contains(event->position()) && !(event->buttons() & Qt::LeftButton));
}

void CloseAllBarView::reportTip(bool onPill)
{
    FloatingTooltip* tips = m_context.tooltips;
    // Only changes go to the tooltip, so moves within the pill do not call hover() again.
    if (!tips || onPill == m_tipShown)
        return;
    m_tipShown = onPill;
    tips->areaHoverChanged(onPill);
    const auto frame = pillFrame();
    if (onPill && frame) {
        const QRect global(mapToGlobal(frame->topLeft().toPoint()), frame->size().toSize());
        tips->hover(FloatingTooltip::Tip{m_tipId, QStringLiteral("Close all previews"), global});
    }
}

void CloseAllBarView::mousePressEvent(QMouseEvent* event)
{
    const auto frame = pillFrame();
    // Every press rewrites this, so pressing another button during a left press cancels the click.
    m_pressed = event->button() == Qt::LeftButton && frame && frame->contains(event->position());
    reportTip(false);
    update();
}

void CloseAllBarView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = std::exchange(m_pressed, false);
    update();
    const auto frame = pillFrame();
    // Letting go outside the pill cancels. m_pressed is already cleared, and the callback comes
    // last, so no member is used after it.
    if (wasPressed && frame && frame->contains(event->position()) && m_pile && m_pile->onCloseAll)
        m_pile->onCloseAll();
}

bool CloseAllBarView::event(QEvent* event)
{
    // The pile's own tooltips show instead (the desktop's need the window active).
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}
