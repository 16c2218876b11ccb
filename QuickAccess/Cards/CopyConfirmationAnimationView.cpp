/*
 * Computes the pop from elapsed time and two reduced-motion flags, and paints it; no timer runs
 * here. appear() records the start, frame() turns the caller's clock into seconds since then, and
 * at() maps these to scale and opacity through delay, spring, hold and fade. The calls must share
 * one clock, in seconds. paint() goes through frame(), so painting can also fix the reduced-motion
 * choice for the entrance.
 */
#include "QuickAccess/Cards/CopyConfirmationAnimationView.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Cards/CardSurfaces.h"
#include "QuickAccess/Cards/CardTween.h"
#include "QuickAccess/Cards/CheckBadge.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double badgeSize = 15;
constexpr double spacing = 5;
constexpr double padX = 10;
constexpr double padY = 5;

const QString& word()
{
    static const QString text = QStringLiteral("Copied");
    return text;
}

QFont wordFont()
{
    QFont f = Theme::Typography::caption();
    f.setWeight(QFont::DemiBold);
    return f;
}

const Theme::SpringMotion& enterSpring()
{
    static const Theme::SpringMotion spring = CardTween::spring(0.44, 0.62);
    return spring;
}

} // namespace

CopyConfirmationAnimationView::Frame CopyConfirmationAnimationView::at(double t, bool reduceAtPlay, bool reduceAtEnter)
{
    Frame f;
    if (t < startDelay)
        return f;
    const double sinceEnter = t - startDelay;
    double enterProgress = 1;
    if (!reduceAtEnter)
        enterProgress = 1 - enterSpring().displacement(sinceEnter);
    // Only the opacity is clamped: if the spring overshoots to 1.05, the scale reaches 0.6 + 0.4 *
    // 1.05 = 1.02.
    f.scale = 0.6 + 0.4 * enterProgress;
    f.opacity = std::clamp(enterProgress, 0.0, 1.0);
    // The fade begins at 0.25 + 0.85 = 1.10 s, or at 0.25 + 0.7 = 0.95 s when motion was reduced
    // at the start.
    const double exitAt = startDelay + (reduceAtPlay ? reducedHold : hold);
    if (t >= exitAt) {
        // The fade starts from the opacity the spring had reached and takes the pop away.
        const double from = std::clamp(reduceAtEnter ? 1.0 : 1 - enterSpring().displacement(exitAt - startDelay), 0.0, 1.0);
        // At 1.325 s of an unreduced pop, progress is 0.225 / 0.45 = 0.5, the easing gives 0.5 and
        // half the opacity is left.
        const double progress = std::min(1.0, (t - exitAt) / exitDur);
        f.opacity = from * (1 - QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(progress));
    }
    return f;
}

void CopyConfirmationAnimationView::appear(double now, bool reduceMotion)
{
    if (m_started)
        return;
    m_started = now;
    m_reduceAtPlay = reduceMotion;
}

CopyConfirmationAnimationView::Frame CopyConfirmationAnimationView::frame(double now, const std::function<bool()>& reduceMotion)
{
    if (!m_started)
        return {};
    const double t = now - *m_started;
    // Asked once, at the first frame after the delay, and then kept, so a later change of the
    // setting cannot make the pop jump; no callback counts as false.
    if (t >= startDelay && !m_reduceAtEnter)
        m_reduceAtEnter = reduceMotion && reduceMotion();
    return at(t, m_reduceAtPlay, m_reduceAtEnter.value_or(false));
}

bool CopyConfirmationAnimationView::isRunning(double now) const
{
    // Counts with the longer hold in both cases: 1.55 s, although a shortened pop has faded by
    // 1.40 s.
    return m_started && now - *m_started < startDelay + hold + exitDur;
}

QSizeF CopyConfirmationAnimationView::pillSize()
{
    const QFontMetricsF metrics(wordFont());
    const double content = std::max(badgeSize, metrics.height());
    return {padX + badgeSize + spacing + metrics.horizontalAdvance(word()) + padX, content + 2 * padY};
}

void CopyConfirmationAnimationView::paint(QPainter& painter, const QRectF& area, double now,
                                          const std::function<bool()>& reduceMotion, const CardMaterial::Fill& material)
{
    const Frame f = frame(now, reduceMotion);
    if (f.opacity <= 0)
        return;
    const QSizeF size = pillSize();
    const QPointF centre = area.center();
    const QRectF pill(centre - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * f.opacity);
    // Scales about the capsule's centre; scaling alone would also shift it relative to the
    // painter's origin.
    painter.translate(centre);
    painter.scale(f.scale, f.scale);
    painter.translate(-centre);

    CardSurfaces::darkCapsule(painter, pill, CardShadow::black(0.35, 6, 0, 2), material, 0.55, 0.24);

    CheckBadge::paint(painter, QPointF(pill.left() + padX + badgeSize / 2, centre.y()), badgeSize, 1);
    painter.setFont(wordFont());
    painter.setPen(Qt::white);
    const QRectF text(pill.left() + padX + badgeSize + spacing, pill.top(), pill.width() - 2 * padX - badgeSize - spacing,
                      pill.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, word());
    painter.restore();
}
