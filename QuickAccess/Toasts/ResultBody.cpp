/*
 * Draws a result card: the message and detail are painted directly, while the badge and the
 * buttons are child widgets. The constructor and setContent store the content and rebuild the
 * buttons, which also places them; a resize places them again. The width left for the text depends
 * on where the leftmost button stands, so the children have to be laid out before the text is
 * measured or painted.
 */
#include "QuickAccess/Toasts/ResultBody.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Toasts/ResultBadge.h"
#include "QuickAccess/Toasts/ToastButton.h"
#include "QuickAccess/Toasts/ToastTextLines.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int padding = 16;
constexpr int spacing = 12;
constexpr int spacerMin = 8;
constexpr double lineSpacing = 2;

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

ResultBody::ResultBody(const ToastContent& content, bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      m_content(content),
      m_badge(new ResultBadge(content.icon, content.iconTint, content.copied, reduceMotion, this))
{
    rebuildButtons();
}

void ResultBody::setContent(const ToastContent& content)
{
    m_content = content;
    m_badge->setAppearance(content.icon, content.iconTint, content.copied);
    rebuildButtons();
    update();
}

void ResultBody::rebuildButtons()
{
    for (ToastButton* button : m_buttons) {
        // Hidden at once, because deleteLater keeps the old button a child of the card until the
        // event loop gets to it.
        button->hide();
        button->deleteLater(); // a button may be the one whose click led here
    }
    m_buttons.clear();
    for (const ToastAction& action : m_content.actions) {
        auto* button = new ToastButton(action.title, action.handler, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        m_buttons.push_back(button);
    }
    layoutChildren();
}

void ResultBody::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void ResultBody::layoutChildren()
{
    // The badge widget has room for the ring around its square, so it starts at x = 16 - 10 = 6 to
    // put the square's edge on the padding at 16.
    m_badge->move(padding - ResultBadge::margin, (height() - m_badge->height()) / 2);
    int right = width() - padding;
    // Placed from the right edge leftwards, last action first, so that the buttons read in the
    // order of the actions.
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        const QSize size = (*it)->sizeHint();
        right -= size.width();
        (*it)->setGeometry(right, (height() - size.height()) / 2, size.width(), size.height());
        right -= spacing;
    }
}

// Needs the buttons in place, as the first one bounds the text on the right. On a card 340 wide
// without buttons the text runs from 16 + 38 + 12 = 66 to 324 - 20 = 304 and gets 238. A card too
// narrow gives 0, not a negative width.
double ResultBody::textWidth() const
{
    const double left = padding + ResultBadge::side + spacing;
    double right = width() - padding;
    if (!m_buttons.empty())
        right = m_buttons.front()->x() - spacing;
    right -= spacerMin + spacing;
    return std::max(0.0, right - left);
}

QStringList ResultBody::messageLines() const
{
    // A title that does not fit takes a second line, detail or not: there is room for both.
    return toastTextLines(m_content.message, Theme::Typography::headline(), textWidth(), 2, Qt::ElideRight);
}

QStringList ResultBody::detailLines() const
{
    if (!m_content.detail)
        return {};
    const bool compact = m_content.detailStyle == ToastDetailStyle::compact;
    return toastTextLines(*m_content.detail, Theme::Typography::caption(), textWidth(), compact ? 1 : 2,
                          compact ? Qt::ElideMiddle : Qt::ElideRight);
}

void ResultBody::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF headline(Theme::Typography::headline());
    const QFontMetricsF caption(Theme::Typography::caption());
    const QStringList message = messageLines();
    const QStringList detail = detailLines();
    double total = message.size() * headline.height();
    if (!detail.isEmpty())
        total += lineSpacing + detail.size() * caption.height();

    const double left = padding + ResultBadge::side + spacing;
    const double width = textWidth();
    // Message and detail are centred together as one block, so a card without a detail has its
    // message in the middle.
    double y = (height() - total) / 2;
    painter.setFont(Theme::Typography::headline());
    painter.setPen(Qt::white);
    for (const QString& line : message) {
        painter.drawText(QRectF(left, y, width, headline.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += headline.height();
    }
    if (detail.isEmpty())
        return;
    y += lineSpacing;
    painter.setFont(Theme::Typography::caption());
    painter.setPen(white(0.7));
    for (const QString& line : detail) {
        painter.drawText(QRectF(left, y, width, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += caption.height();
    }
}
