/*
 * Shows a small drawn screen with a clickable zone in each corner and stores the corner that is
 * clicked. The picker paints the screen, menu bar and caption; the zones paint their hover marks
 * and pulse rings, and a mouse-transparent layer above them paints the two cards. The store holds
 * the choice: select writes it, and the changed signal brings refresh, which slides the cards and
 * repaints. Zones and cards share one set of rectangles in the screen's own coordinates. Two
 * animations supply progress values for the pulse and the slide, and the pulse begins at the first
 * show.
 */
#include "Settings/Controls/PreviewPlacementPicker.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// On the 300 by 180 screen, two zones leave 108 free between left and right. Below the 16 of the
// menu bar, 36 stay free between top and bottom, so the zones never overlap.
constexpr int zoneWidth = 96;
constexpr int zoneHeight = 64;
constexpr int cardWidth = 42;
constexpr int cardHeight = 30;
constexpr int cardInset = 12;
constexpr double screenRadius = 14;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Points towards the middle of the screen, so the back card shows on the inner side: the bottom
// right gives (-6, -8), the top left (6, 8).
QPointF backOffset(PreviewPosition corner)
{
    return {isLeft(corner) ? 6.0 : -6.0, isTop(corner) ? 8.0 : -8.0};
}

} // namespace

// One clickable corner of the miniature screen: its affordance (a dashed outline when
// hovered, a dot, the pulse ring) unless it is the chosen corner, where the stack stands.
class PreviewPlacementPicker::Zone : public QAbstractButton {
public:
    Zone(PreviewPosition corner, PreviewPlacementPicker* picker) : QAbstractButton(picker), m_corner(corner), m_picker(picker)
    {
        setObjectName(QStringLiteral("zone.") + rawValue(corner));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("Previews stacked in ") + cornerTitle(corner));
        // Only reports the click. The slide and the check states follow from refresh.
        connect(this, &QAbstractButton::clicked, picker, [picker, corner] { picker->select(corner); });
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_picker->setHovered(m_corner, true);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_picker->setHovered(m_corner, false);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override
    {
        // The card stack stands here. Since the choice is read at each paint, a corner's dot
        // returns as soon as another is chosen and the zone repaints.
        if (m_picker->chosenCorner() == m_corner)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(palette());
        const bool hovered = m_picker->hoveredCorner() == m_corner;
        // affordanceRect is in screen coordinates and a zone paints in its own. For the bottom
        // right, (246, 138) less the zone's (204, 116) gives (42, 22).
        const QRectF affordance = QRectF(affordanceRect(m_corner)).translated(-zoneRect(m_corner).topLeft());
        if (hovered) {
            QPen dashed(withAlpha(Theme::Colors::accent().resolved(dark), 0.55), 1);
            dashed.setDashPattern({3, 2});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(affordance.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        const QColor secondary = Theme::Colors::textSecondary().resolved(dark);
        const QPointF centre = affordance.center();
        if (m_picker->showsPulse() && !hovered) {
            const double t = m_picker->pulseProgress();
            // Over one pulse the ring grows from radius 4.5 to 11.7 while its alpha falls from 0.4
            // to 0, so the jump back to the start of the next loop begins from an unseen ring.
            const double radius = 4.5 * (1 + 1.6 * t);
            painter.setPen(QPen(withAlpha(secondary, 0.5 * 0.8 * (1 - t)), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(secondary, hovered ? 0.9 : 0.55));
        const double dot = hovered ? 4.5 : 3.5;
        painter.drawEllipse(centre, dot, dot);
    }

private:
    PreviewPosition m_corner;
    PreviewPlacementPicker* m_picker;
};

// The mock stack of two cards, over the zones and never in the way of their clicks.
class PreviewPlacementPicker::Stack : public QWidget {
public:
    explicit Stack(PreviewPlacementPicker* picker) : QWidget(picker), m_picker(picker)
    {
        // The layer covers the whole screen above the zones, so without this it would take their
        // clicks and hover.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::Colors::accent().current();
        const QRectF front = m_picker->drawnFrontCard();
        // Both cards use the same progress, but the offset has its own start and end. In a slide
        // from left to right the back card therefore crosses from one side of the front card to
        // the other.
        const QPointF back = m_picker->m_backFrom + (m_picker->m_backTo - m_picker->m_backFrom) * m_picker->m_slideProgress;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent, 0.3));
        painter.drawRoundedRect(front.translated(back), 4, 4);
        painter.setBrush(accent);
        painter.drawRoundedRect(front, 4, 4);
        painter.setPen(QPen(withAlpha(Qt::white, 0.35), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(front.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }

private:
    PreviewPlacementPicker* m_picker;
};

PreviewPlacementPicker::PreviewPlacementPicker(Platform::DefaultsStore& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_reduceMotion(ReduceMotion::enabled()),
      m_pulseAnimation(new QVariantAnimation(this)), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("previewPlacementPicker"));
    // 380 by 216, which puts the 300 wide screen 40 in from the left. The zones are moved by that
    // amount, as zoneRect knows nothing of it.
    setFixedSize(captionWidth, screenHeight + spacing + captionHeight);
    const QRect screen = screenRect();
    for (const PreviewPosition corner : allCases<PreviewPosition>()) {
        auto* zone = new Zone(corner, this);
        zone->setGeometry(zoneRect(corner).translated(screen.topLeft()));
        // The corner's numeric value is the slot, so the values of PreviewPosition must stay
        // within 0 to 3 for this array of four.
        m_zones[std::size_t(corner)] = zone;
    }
    m_stack = new Stack(this);
    // The same geometry as the screen makes the layer's local coordinates equal to screen
    // coordinates, so card rectangles are painted without a shift.
    m_stack->setGeometry(screen);
    m_stack->raise();

    // Ease-out, three times over without reversing.
    m_pulseAnimation->setDuration(pulseMs);
    m_pulseAnimation->setLoopCount(pulseRepeats);
    m_pulseAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_pulseAnimation->setStartValue(0.0);
    m_pulseAnimation->setEndValue(1.0);
    connect(m_pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pulse = value.toDouble();
        for (QWidget* zone : m_zones)
            zone->update();
    });
    // A spring-like slide: quick, with a slight settle.
    QEasingCurve spring(QEasingCurve::OutBack);
    // The curve peaks at about 1.0125. The longest sideways move, 234 from left to right, passes
    // its end by roughly 3 and comes back.
    spring.setOvershoot(0.6);
    m_slide->setDuration(420);
    m_slide->setEasingCurve(spring);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_slideProgress = value.toDouble();
        m_stack->update();
    });

    // The way every change of the corner reaches the view, whether it comes from a click here or
    // from elsewhere.
    connect(&m_defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == PreferenceKeys::previewPosition)
            refresh();
    });
    refresh();
}

// Zones, stack and animations are children of the picker, so Qt deletes them with it.
PreviewPlacementPicker::~PreviewPlacementPicker() = default;

// Ends the pulse at once, while a slide already running goes on to its end. Setting this back to
// false does not bring the rings back, as nothing sets m_showsPulse to true again.
void PreviewPlacementPicker::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    if (reduceMotion)
        stopPulse();
}

// Parsed from the store at each call and not cached. The fallback is for display and is not
// written back.
PreviewPosition PreviewPlacementPicker::chosenCorner() const
{
    return fromRawValue<PreviewPosition>(m_defaults.string(PreferenceKeys::previewPosition).value_or(QString()))
        .value_or(PreviewPosition::bottomRight);
}

QString PreviewPlacementPicker::cornerTitle(PreviewPosition corner)
{
    // Has no default case, so compilers that check enum switches can point out a corner added
    // later.
    switch (corner) {
    case PreviewPosition::bottomLeft: return QStringLiteral("Bottom Left");
    case PreviewPosition::bottomRight: return QStringLiteral("Bottom Right");
    case PreviewPosition::topLeft: return QStringLiteral("Top Left");
    case PreviewPosition::topRight: return QStringLiteral("Top Right");
    }
    return {};
}

// Must begin with "Corner stack": paintEvent cuts off that many characters and draws the words
// itself in bold. With the top left hovered, the text ends in "pile up in the top left."
QString PreviewPlacementPicker::captionText() const
{
    return QStringLiteral("Corner stack — previews pile up in the ") + cornerTitle(m_hovered.value_or(chosenCorner())).toLower()
        + QLatin1Char('.');
}

QRect PreviewPlacementPicker::screenRect() const
{
    return {(width() - screenWidth) / 2, 0, screenWidth, screenHeight};
}

// Top zones start below the menu bar, at y 16. The bottom right zone is at (300 - 96, 180 - 64) =
// (204, 116).
QRect PreviewPlacementPicker::zoneRect(PreviewPosition corner)
{
    const int x = isLeft(corner) ? 0 : screenWidth - zoneWidth;
    const int y = isTop(corner) ? menuBarHeight : screenHeight - zoneHeight;
    return {x, y, zoneWidth, zoneHeight};
}

QRect PreviewPlacementPicker::affordanceRect(PreviewPosition corner)
{
    const QRect zone = zoneRect(corner);
    // Uses left plus width because QRect::right() is one less than that. In the bottom right zone
    // x is 204 + 96 - 12 - 42 = 246 and y is 116 + 64 - 12 - 30 = 138.
    const int x = isLeft(corner) ? zone.left() + cardInset : zone.left() + zone.width() - cardInset - cardWidth;
    const int y = isTop(corner) ? zone.top() + cardInset : zone.top() + zone.height() - cardInset - cardHeight;
    return {x, y, cardWidth, cardHeight};
}

QRect PreviewPlacementPicker::frontCardRect(PreviewPosition corner)
{
    // The front card lies exactly where the zone's dashed outline would be, so a click puts the
    // stack on the spot that was outlined.
    return affordanceRect(corner);
}

QRect PreviewPlacementPicker::backCardRect(PreviewPosition corner)
{
    // For the bottom right, (246, 138) moves to (240, 130). The offsets are whole numbers, so
    // rounding to a QPoint loses nothing.
    return frontCardRect(corner).translated(backOffset(corner).toPoint());
}

std::array<QPointF, 3> PreviewPlacementPicker::menuBarDotCentres()
{
    // Three 4-wide dots 5 apart, the last one's edge 8 in from the right.
    const double y = menuBarHeight / 2.0;
    // The last centre is 300 - 8 - 2 = 290 and the others are 9 apart, a dot's width plus the gap:
    // 272, 281 and 290, all at y 8.
    const double last = screenWidth - 8 - 2;
    return {QPointF(last - 18, y), QPointF(last - 9, y), QPointF(last, y)};
}

// Only the position is blended, as the card has one size in each corner. The progress may pass 1,
// which carries the card briefly beyond its place.
QRectF PreviewPlacementPicker::drawnFrontCard() const
{
    return QRectF(m_slideFrom.topLeft() + (m_slideTo.topLeft() - m_slideFrom.topLeft()) * m_slideProgress, m_slideTo.size());
}

void PreviewPlacementPicker::select(PreviewPosition corner)
{
    // A choice has been made, so the rings that invite one end for good.
    stopPulse();
    m_defaults.set(PreferenceKeys::previewPosition, rawValue(corner));
}

void PreviewPlacementPicker::refresh()
{
    const PreviewPosition chosen = chosenCorner();
    for (const PreviewPosition corner : allCases<PreviewPosition>())
        static_cast<Zone*>(m_zones[std::size_t(corner)])->setChecked(corner == chosen);
    // Empty before the first call, which differs from any corner, so the constructor's refresh
    // always places the stack. Other calls with an unchanged corner leave a running slide alone.
    if (m_shownCorner != chosen) {
        const bool slide = m_shownCorner && !m_reduceMotion && isVisible();
        // Both start values must be taken before the targets and the progress change, since they
        // are worked out from the old ones. A new choice during a slide then goes on from where
        // the cards are seen.
        m_slideFrom = slide ? drawnFrontCard() : QRectF(frontCardRect(chosen));
        m_backFrom = slide ? m_backFrom + (m_backTo - m_backFrom) * m_slideProgress : backOffset(chosen);
        m_slideTo = frontCardRect(chosen);
        m_backTo = backOffset(chosen);
        m_shownCorner = chosen;
        m_slide->stop();
        // Set by hand, so a paint before the first animation step shows the start of the slide,
        // and a direct placement shows its end.
        m_slideProgress = slide ? 0 : 1;
        if (slide)
            m_slide->start();
    }
    for (QWidget* zone : m_zones)
        zone->update();
    m_stack->update();
    update();
}

void PreviewPlacementPicker::setHovered(PreviewPosition corner, bool inside)
{
    if (inside)
        m_hovered = corner;
    else if (m_hovered == corner)
        m_hovered.reset(); // a neighbour entered first keeps its hover
    for (QWidget* zone : m_zones)
        zone->update();
    // The zones repaint for their marks, and the picker itself for its caption, which names the
    // hovered corner.
    update();
}

// Can be called repeatedly: from a click, from reduced motion and from the timer. The flag goes
// off first, so the repaint leaves out the ring.
void PreviewPlacementPicker::stopPulse()
{
    m_showsPulse = false;
    m_pulseAnimation->stop();
    for (QWidget* zone : m_zones)
        zone->update();
}

void PreviewPlacementPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pulseStarted)
        return; // once in the picker's life
    m_pulseStarted = true;
    if (m_reduceMotion) {
        stopPulse();
        return;
    }
    m_pulseAnimation->start();
    // The three loops take 3 × 1600 = 4800 ms, so this comes 100 ms after the last. It also fires
    // after an earlier stop, where it changes nothing, and is dropped if the picker is destroyed
    // first.
    QTimer::singleShot(pulseEndMs, this, &PreviewPlacementPicker::stopPulse);
}

void PreviewPlacementPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(palette());
    const QRectF screen = screenRect();
    QPainterPath face;
    face.addRoundedRect(screen, screenRadius, screenRadius);
    painter.fillPath(face, Theme::Colors::surfaceRaised().resolved(dark));

    // The menu bar: rounded on top only, under the face's own clip.
    painter.save();
    // Without the clip, the bar's square corners would stick out of the screen's rounded ones. The
    // restore below lifts it again for the dots and the border.
    painter.setClipPath(face);
    painter.fillRect(QRectF(menuBarRect()).translated(screen.topLeft()), withAlpha(Theme::Colors::separator().resolved(dark), 0.5));
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Theme::Colors::textSecondary().resolved(dark), 0.5));
    for (const QPointF& dot : menuBarDotCentres())
        painter.drawEllipse(dot + screen.topLeft(), 2, 2);

    painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a unit in on each side, so the one-wide line stays within the screen's edge, with the
    // radius reduced to match.
    painter.drawRoundedRect(screen.adjusted(0.5, 0.5, -0.5, -0.5), screenRadius - 0.5, screenRadius - 0.5);

    // The caption: the corner named in words, centred in its box.
    QTextDocument caption;
    caption.setDefaultFont(Theme::Typography::caption());
    caption.setDocumentMargin(0);
    caption.setTextWidth(captionWidth);
    const QString primary = Theme::Colors::textPrimary().resolved(dark).name();
    const QString secondary = Theme::Colors::textSecondary().resolved(dark).name();
    // What is left starts with the space before the dash. It is escaped because it goes into HTML.
    const QString words = captionText().mid(QStringLiteral("Corner stack").size()).toHtmlEscaped();
    caption.setHtml(QStringLiteral("<div align=\"center\"><span style=\"color:%1; font-weight:600\">Corner stack</span>"
                                   "<span style=\"color:%2\">%3</span></div>")
                        .arg(primary, secondary, words));
    // Moves the origin to y 188, under the screen, as the document draws from (0, 0). The clip is
    // in the moved coordinates and cuts off text taller than 28.
    painter.translate(0, screenHeight + spacing);
    painter.setClipRect(QRect(0, 0, captionWidth, captionHeight));
    caption.drawContents(&painter);
}
