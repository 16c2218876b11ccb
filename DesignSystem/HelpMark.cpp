/*
 * A click on the mark opens a popup that it owns, and toggle() decides between openPopover() and
 * closing. However the popup is dismissed, the mark learns of it through its event filter: the
 * Hide event leads to popoverClosed(), which resets m_showing and reports it. m_showing and
 * m_hovering together give updateEmphasis() its target, and the m_emphasis it sets or animates is
 * the blend factor for the colour the symbol is painted in.
 */
#include "DesignSystem/HelpMark.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/LastLine.h"
#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Linear per channel, alpha included: a channel going from 0.4 to 0.8 comes out as 0.6 at t = 0.5.
// t is not clamped here.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The transient popover: closes on a click outside it. A click on the mark that closes it
// must not reach the mark too, or the mark would open it again at once.
class HelpPopover : public QFrame {
public:
    // Qt::Popup makes this child a top-level window that takes the mouse while open, so presses
    // outside it arrive here too. The mark as parent owns it and supplies the palette that decides
    // dark or light.
    HelpPopover(const QString& text, HelpMark* mark) : QFrame(mark, Qt::Popup), m_mark(mark)
    {
        // close() therefore also deletes the popup, and the mark's QPointer then turns null by
        // itself.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("helpPopover"));
        // In the mark's own appearance: a window may draw dark on a light desktop.
        m_dark = Appearance::isDark(mark->palette());
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::Colors::surfaceRaised().resolved(m_dark));
        palette.setColor(QPalette::WindowText, Theme::Colors::textPrimary().resolved(m_dark));
        setPalette(palette);
        setAutoFillBackground(true);
        setFrameShape(QFrame::NoFrame);

        auto* label = new QLabel(LastLine::keepLastWordsTogether(text), this);
        label->setObjectName(QStringLiteral("helpText"));
        // Without this QLabel would guess the format, and an explanation containing tags could be
        // rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(Theme::Typography::caption());
        // 290 - 2 * 16 leaves 258 for the text. With the width fixed, wrapping alone decides the
        // label's height.
        label->setFixedWidth(HelpMark::popoverWidth - 2 * HelpMark::popoverPadding);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(HelpMark::popoverPadding, HelpMark::popoverPadding, HelpMark::popoverPadding,
                                   HelpMark::popoverPadding);
        layout->addWidget(label);
        // The popup follows the layout's size hint, so its height grows with the number of wrapped
        // lines.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The press is reported to the popup, so the mark's rectangle is put in global coordinates
        // to compare the two.
        const QRect markArea(m_mark->mapToGlobal(QPoint(0, 0)), m_mark->size());
        if (markArea.contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        // The base handler closes a popup when the press is outside it, so the replay attribute
        // has to be set before this call.
        QFrame::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(Theme::Colors::separator().resolved(m_dark));
        // A one-pixel outline reaches one pixel past the rectangle's width and height; without the
        // -1 the right and bottom edges would be clipped.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    HelpMark* m_mark;
    bool m_dark = false;
};

} // namespace

HelpMark::HelpMark(const QString& text, double size, QWidget* parent)
    : QAbstractButton(parent),
      m_text(text),
      m_size(size),
      m_reduceMotion(ReduceMotion::enabled()),
      m_emphasisAnimation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Explain this setting"));
    // sizeHint() reads m_size, which the initializer list has already set.
    setFixedSize(sizeHint());
    Theme::Motion::quick().applyTo(*m_emphasisAnimation);
    connect(m_emphasisAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_emphasis = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &HelpMark::toggle);
}

HelpMark::~HelpMark()
{
    // The popover goes with the mark; its last report must not reach a half-destroyed mark.
    if (m_popover)
        m_popover->removeEventFilter(this);
}

QSize HelpMark::sizeHint() const
{
    // Rounded up, plus one spare pixel on each side for antialiased edges: 12.5 gives 13 + 2 = 15.
    const int side = int(std::ceil(m_size)) + 2;
    return {side, side};
}

QColor HelpMark::symbolColor() const
{
    // The mark's own palette decides: a window may draw dark on a light desktop.
    const bool dark = Appearance::isDark(palette());
    return mix(Theme::Colors::textSecondary().resolved(dark), Theme::Colors::textPrimary().resolved(dark), m_emphasis);
}

void HelpMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Glyphs::draw(painter, QStringLiteral("questionmark.circle"), QRectF(rect()).center(), m_size, QFont::DemiBold,
                 symbolColor());
}

void HelpMark::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    setCursor(Qt::PointingHandCursor);
    updateEmphasis(true);
}

void HelpMark::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    setCursor(Qt::ArrowCursor);
    updateEmphasis(true);
}

void HelpMark::toggle()
{
    if (m_showing) {
        // m_popover can be null while m_showing is still true if the popup was destroyed without
        // its Hide being seen; the state is then reset by hand, or the mark would stay open for
        // good.
        if (m_popover)
            m_popover->close();
        else
            popoverClosed();
        return;
    }
    openPopover();
}

void HelpMark::openPopover()
{
    auto* popover = new HelpPopover(m_text, this); // owned by the mark, deleted on close
    popover->installEventFilter(this); // its hiding is its closing
    m_popover = popover;
    m_showing = true;
    // Set at once rather than eased; the hover animation has often brought it to 1 already.
    updateEmphasis(false);
    emit showingChanged(true);

    // The popup has not been shown yet, so its size is settled here; the placement below depends
    // on its width and height.
    popover->adjustSize();
    // Below the mark, centred on it, kept on its screen.
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, height()));
    QPoint topLeft(anchor.x() - popover->width() / 2, anchor.y() + 4);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its lower bound not above its upper one, hence the inner max: a popup
        // wider than the screen starts at the left edge. With an area from 0 to 1919 and a width
        // of 290, an anchor at x = 1900 asks for 1755 and gets 1629.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
        // Too low for the screen, it goes above the mark with the same gap of 4.
        if (topLeft.y() + popover->height() > area.bottom())
            topLeft.setY(mapToGlobal(QPoint(0, 0)).y() - popover->height() - 4);
    }
    popover->move(topLeft);
    popover->show();
}

bool HelpMark::eventFilter(QObject* watched, QEvent* event)
{
    // Only the popover is watched; it may be mid-destruction here, so it is not looked at.
    if (event->type() == QEvent::Hide)
        popoverClosed();
    return QAbstractButton::eventFilter(watched, event);
}

void HelpMark::popoverClosed()
{
    // Both the filter and toggle() can lead here; the guard keeps showingChanged(false) to one
    // report per opening.
    if (!m_showing)
        return;
    m_showing = false;
    updateEmphasis(false);
    emit showingChanged(false);
}

void HelpMark::updateEmphasis(bool animated)
{
    // Either state alone is enough, so moving the pointer away from an open mark does not dim it.
    const double target = (m_hovering || m_showing) ? 1.0 : 0.0;
    // A running animation would otherwise overwrite a value assigned directly below.
    m_emphasisAnimation->stop();
    if (!animated || m_reduceMotion || m_emphasis == target) {
        m_emphasis = target;
        update();
        return;
    }
    // Starting from the present value lets a change of direction midway, say at 0.4, go on without
    // a jump.
    m_emphasisAnimation->setStartValue(m_emphasis);
    m_emphasisAnimation->setEndValue(target);
    m_emphasisAnimation->start();
}
