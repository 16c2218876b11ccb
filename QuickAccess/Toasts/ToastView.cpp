/*
 * Draws the toast's card and swaps its body between a spinner and a result. A content change in
 * the model runs showContent, which updates the present body or replaces it, and a pointer change
 * shows or hides the close button. layoutCard places everything from the current width and the
 * placement's insets, reports the card's frame through onFrames when it has changed, and emits
 * drawnRegionChanged so the window's shape can follow.
 */
#include "QuickAccess/Toasts/ToastView.h"

#include "DesignSystem/MorvexShadow.h"
#include "DesignSystem/Theme.h"
#include "QuickAccess/Toasts/CloseAffordance.h"
#include "QuickAccess/Toasts/ExtractingBody.h"
#include "QuickAccess/Toasts/ResultBody.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double cornerRadius = 18;
constexpr int closeOverhang = 8;
constexpr int bodySwitchMs = 320;
constexpr double resultStartScale = 0.97;
constexpr int groupMargin = 30;

QPainterPath cardShape(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, cornerRadius, cornerRadius);
    return path;
}

// Fades its widget in while growing it from a little under its size, about its centre.
class ScaleFadeEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setProgress(double p)
    {
        m_progress = p;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // Scale and opacity share one progress: at 0.5 the body is drawn at 0.985 of its size and
        // half opaque.
        const double scale = resultStartScale + (1 - resultStartScale) * m_progress;
        // The device-independent size matches the painter's logical coordinates; the raw pixmap
        // size would put the centre in the wrong place on high-density screens.
        const QRectF bounds(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setOpacity(painter->opacity() * m_progress);
        painter->translate(bounds.center());
        painter->scale(scale, scale);
        painter->translate(-bounds.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    // Starting at 0 keeps the widget invisible until the first step.
    double m_progress = 0;
};

// Runs `step` from 0 to 1 over the body switch, then `done`; owned by `owner`.
void animate(QObject* owner, const std::function<void(double)>& step, const std::function<void()>& done)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(bodySwitchMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // With the owner as context, neither callback runs once it has been destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [step](const QVariant& v) { step(v.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, owner, done);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// The rounded card: its fill and border; the bodies are its children.
class ToastView::Card : public QWidget {
public:
    Card(bool translucent, QWidget* parent) : QWidget(parent), m_translucent(translucent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = cardShape(QRectF(rect()));
        painter.fillPath(shape, ToastView::cardFill(m_translucent));
        QColor border(Qt::white);
        border.setAlphaF(0.10f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cardShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5))); // inside the edge
    }

private:
    bool m_translucent;
};

// Holds the card so the two shadows stack: the banner shadow on the card, the contact shadow
// on the group.
class ToastView::CardGroup : public QWidget {
public:
    using QWidget::QWidget;
};

QColor ToastView::cardFill(bool translucent)
{
    // The dark regular material over the desktop; opaque where nothing can show through.
    return translucent ? QColor(30, 30, 33, 224) : QColor(30, 30, 33);
}

// The card is created as a child of the group, so the header must declare m_group before m_card.
// onFrames can run before this constructor returns, with a frame based on the width the widget has
// at that point; a later resize reports the new one.
ToastView::ToastView(std::shared_ptr<ToastModel> model, QSizeF size, const ToastPlacement& place, Style style,
                     std::function<void(const QRectF&)> onFrames, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      m_model(std::move(model)),
      m_size(size),
      m_place(place),
      m_style(style),
      m_onFrames(std::move(onFrames)),
      m_group(new CardGroup(this)),
      m_card(new Card(style.translucent, m_group)),
      m_close(new CloseAffordance(std::move(onClose), style.reduceMotion, this))
{
    if (m_style.translucent) {
        morvexShadow(*m_card, Theme::Shadow::banner());
        QColor contact(Qt::black);
        contact.setAlphaF(0.12f);
        morvexShadow(*m_group, Theme::ShadowStyle{contact, 3, 0, 1});
    }
    m_close->raise();
    showContent();
    connect(m_model.get(), &ToastModel::contentChanged, this, &ToastView::showContent);
    connect(m_model.get(), &ToastModel::pointerInsideChanged, this, [this](bool inside) {
        m_close->setVisibleAffordance(inside);
        emit drawnRegionChanged();
    });
    m_close->setVisibleAffordance(m_model->pointerInside());
    layoutCard();
}

ToastView::~ToastView() = default;

// Measured from the right edge: a view 442 wide with a trailing inset of 12 and a card 400 wide
// puts the card's left at 30. Rounding keeps the corner on whole pixels.
QRectF ToastView::cardFrame() const
{
    // From the current size: a hidden view gets its resize event only when shown.
    return {std::round(width() - m_place.trailingInset - m_size.width()), std::round(m_place.topInset), m_size.width(),
            m_size.height()};
}

// Overhangs the card's corner by 8 on both axes: a card at (30, 12) puts the button at (22, 4).
QRect ToastView::closeFrame() const
{
    const QPoint corner = cardFrame().topLeft().toPoint();
    return {corner - QPoint(closeOverhang, closeOverhang), QSize(CloseAffordance::side, CloseAffordance::side)};
}

QRegion ToastView::drawnRegion() const
{
    const QRectF card = cardFrame();
    QRegion region(cardShape(card).toFillPolygon().toPolygon());
    // The button adds to the region while shown, so a change in its visibility has to emit
    // drawnRegionChanged.
    if (m_close->isVisibleAffordance())
        region += QRegion(closeFrame(), QRegion::Ellipse);
    return region;
}

void ToastView::resizeEvent(QResizeEvent*)
{
    layoutCard();
}

void ToastView::layoutCard()
{
    const QSize card = m_size.toSize();
    // The group is larger than the card, so the card's own shadow is not cut at its edges.
    m_group->setGeometry(QRect(cardFrame().topLeft().toPoint(), card)
                             .adjusted(-groupMargin, -groupMargin, groupMargin, groupMargin));
    // The margin cancels the group's outward growth: for a card at (30, 12) the group starts at
    // (0, -18), and 30 further in is the card's place again.
    m_card->setGeometry(groupMargin, groupMargin, card.width(), card.height());
    // A body that is fading out is no longer held by either pointer and keeps its last geometry.
    for (QWidget* body : {static_cast<QWidget*>(m_extracting), static_cast<QWidget*>(m_result)}) {
        if (body)
            body->setGeometry(0, 0, card.width(), card.height());
    }
    m_close->setGeometry(closeFrame());
    reportFrame();
    emit drawnRegionChanged();
}

void ToastView::reportFrame()
{
    const QRectF frame = cardFrame();
    if (frame.isEmpty() || frame == m_reported || !m_onFrames)
        return;
    // Stored before the call, so a callback that causes another layout does not get the same frame
    // again.
    m_reported = frame;
    m_onFrames(frame);
}

// After a call exactly one of m_extracting and m_result is set. Content of the same kind updates
// the body in place; a change of kind creates the new body and clears the old pointer.
void ToastView::showContent()
{
    const ToastContent& content = m_model->content();
    const QRect bodyRect(QPoint(0, 0), m_size.toSize());
    if (content.showsSpinner) {
        if (m_extracting) {
            m_extracting->setMessage(content.message);
            return;
        }
        m_extracting = new ExtractingBody(content.message, m_style.reduceMotion, m_card);
        m_extracting->setGeometry(bodyRect);
        m_extracting->show();
        // Going back to the spinner has no transition. Deletion waits for the event loop, and a
        // switch still running notices it through its guarded pointer.
        if (ResultBody* leaving = std::exchange(m_result, nullptr))
            leaving->deleteLater();
        return;
    }
    if (m_result) {
        m_result->setContent(content);
        return;
    }
    m_result = new ResultBody(content, m_style.reduceMotion, m_card);
    m_result->setGeometry(bodyRect);
    // Cleared before the fade starts, so a spinner asked for meanwhile gets a new body instead of
    // reviving the one that is leaving.
    ExtractingBody* leaving = std::exchange(m_extracting, nullptr);
    // With no spinner to replace, or with reduce motion, the result appears at once.
    if (!leaving || m_style.reduceMotion) {
        if (leaving)
            leaving->deleteLater();
        m_result->show();
        return;
    }
    // From work to result: the old body fades out as the result grows in.
    auto* fadeOut = new QGraphicsOpacityEffect(leaving);
    leaving->setGraphicsEffect(fadeOut);
    auto* growIn = new ScaleFadeEffect(m_result);
    m_result->setGraphicsEffect(growIn);
    m_result->show();
    // The switch outlasts this call and the result may be deleted during it. Its effect goes with
    // it, so this one pointer guards both.
    QPointer<ResultBody> result = m_result;
    // The leaving body owns the animation and its own opacity effect, so the steps can use fadeOut
    // without a guard.
    animate(
        leaving,
        [fadeOut, growIn, result](double p) {
            fadeOut->setOpacity(1 - p);
            if (result)
                growIn->setProgress(p);
        },
        [leaving, result] {
            // Removing the effect deletes it and lets the finished body paint directly rather than
            // through a pixmap.
            if (result)
                result->setGraphicsEffect(nullptr);
            leaving->deleteLater();
        });
}
