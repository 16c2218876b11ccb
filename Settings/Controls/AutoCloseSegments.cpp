/*
 * Draws a row of text segments on a rounded track with an accent pill behind the chosen one, and
 * stores the duration that belongs to a clicked segment. The store holds the selection: select
 * writes to it, and the changed signal brings refresh, which sets the check states and moves the
 * pill. The parent paints track, dividers and pill, while the child segments on top paint just
 * their labels. The glide animation feeds one progress value, from which the pill's rectangle is
 * worked out at each paint.
 */
#include "Settings/Controls/AutoCloseSegments.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int textVertical = 9;
constexpr int textHorizontal = 24;

// Shared by the constructor's measuring and the segments' painting, so the widths fit the drawn
// labels.
QFont segmentFont()
{
    QFont font(Theme::Typography::roundedFamily());
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Does not clamp t, so a glide can run past its target: from x 3 to 63, a t of 1.005 gives 63.3.
QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

} // namespace

// One segment: its label, white on the pill, primary under the pointer, else secondary. The
// whole segment takes clicks.
class AutoCloseSegments::Segment : public QAbstractButton {
public:
    Segment(int index, AutoCloseSegments* owner) : QAbstractButton(owner), m_index(index), m_owner(owner)
    {
        setObjectName(QStringLiteral("segment.") + QString::fromLatin1(options[std::size_t(index)].label));
        setAccessibleName(QString::fromLatin1(options[std::size_t(index)].spokenLabel));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // A checkable button flips its own check state before clicked arrives, so select must end
        // in a refresh that puts the state right.
        connect(this, &QAbstractButton::clicked, owner, [owner, index] { owner->select(index); });
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_owner->setHovered(m_index, true);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_owner->setHovered(m_index, false);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool dark = Appearance::isDark(palette());
        QColor ink = Theme::Colors::textSecondary().resolved(dark);
        // The choice wins over hover. It is read from the store, so the label turns white at once
        // while the pill may still be on its way.
        if (m_owner->selected() == m_index)
            ink = Qt::white;
        else if (m_owner->hovered() == m_index)
            ink = Theme::Colors::textPrimary().resolved(dark);
        painter.setFont(segmentFont());
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(options[std::size_t(m_index)].label));
    }

private:
    int m_index;
    AutoCloseSegments* m_owner;
};

AutoCloseSegments::AutoCloseSegments(Platform::DefaultsStore& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_reduceMotion(ReduceMotion::enabled()), m_glide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("autoCloseSegments"));
    const QFontMetrics metrics(segmentFont());
    int x = inset;
    const int height = metrics.height() + 2 * textVertical;
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* segment = new Segment(int(i), this);
        // A label 20 wide gives a segment of 20 + 48 = 68, so the first one starts at 3 and the
        // next at 71. Segments touch, without gaps.
        const int width = metrics.horizontalAdvance(QString::fromLatin1(options[i].label)) + 2 * textHorizontal;
        segment->setGeometry(x, inset, width, height);
        x += width;
        m_segments[i] = segment;
    }
    setFixedSize(x + inset, height + 2 * inset);

    // A spring-like glide: quick, settling with a touch of overshoot.
    QEasingCurve spring(QEasingCurve::OutBack);
    // With this value the curve peaks at about 1.008 before it settles at 1, so a move of 100
    // passes its end by less than 1.
    spring.setOvershoot(0.5);
    m_glide->setDuration(380);
    m_glide->setEasingCurve(spring);
    m_glide->setStartValue(0.0);
    m_glide->setEndValue(1.0);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pillProgress = value.toDouble();
        update();
    });
    connect(&m_defaults, &Platform::DefaultsStore::changed, this, [this](const QString& key) {
        if (key == PreferenceKeys::previewDurationSeconds)
            refresh();
    });
    refresh();
}

// The comparison is exact, which suits the whole numbers in options. A stored 12 matches nothing
// and gives index 0, while -1 gives 4.
int AutoCloseSegments::selectedIndex(double durationSeconds)
{
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].seconds == durationSeconds)
            return int(i);
    }
    return 0;
}

int AutoCloseSegments::selected() const
{
    return selectedIndex(m_defaults.doubleValue(PreferenceKeys::previewDurationSeconds));
}

// Compares with the stored seconds, not the selected index: with 12 stored, the first segment
// looks chosen, yet a click on it still writes 5. An index out of range is ignored.
void AutoCloseSegments::select(int index)
{
    if (index < 0 || index >= int(options.size()))
        return;
    if (m_defaults.doubleValue(PreferenceKeys::previewDurationSeconds) == options[std::size_t(index)].seconds) {
        refresh(); // the segment's own check state flipped with the click
        return;
    }
    m_defaults.set(PreferenceKeys::previewDurationSeconds, options[std::size_t(index)].seconds);
}

QRect AutoCloseSegments::segmentRect(int index) const
{
    return m_segments[std::size_t(index)]->geometry();
}

// Hides the dividers on both sides of the chosen segment. With index 2 chosen, those before 2 and
// 3 are hidden and those before 1 and 4 show; index 0 has none.
bool AutoCloseSegments::showsDivider(int index) const
{
    const int chosen = selected();
    return index > 0 && chosen != index && chosen != index - 1;
}

QRectF AutoCloseSegments::drawnPill() const
{
    return lerp(m_pillFrom, m_pillTo, m_pillProgress);
}

// The children are placed by hand without a layout, so the size fixed in the constructor serves as
// the hint.
QSize AutoCloseSegments::sizeHint() const
{
    return size();
}

void AutoCloseSegments::refresh()
{
    const int chosen = selected();
    // setChecked does not emit clicked, so this cannot lead back into select.
    for (std::size_t i = 0; i < options.size(); ++i)
        static_cast<QAbstractButton*>(m_segments[i])->setChecked(int(i) == chosen);
    if (chosen != m_shownIndex) {
        const bool glide = m_shownIndex >= 0 && !m_reduceMotion && isVisible();
        // Must come before m_pillTo and m_pillProgress change, because drawnPill reads both. A
        // glide broken off midway thus goes on from where the pill is seen. The first call, a
        // hidden widget or reduced motion places the pill directly.
        m_pillFrom = glide ? drawnPill() : QRectF(segmentRect(chosen));
        m_pillTo = segmentRect(chosen);
        m_shownIndex = chosen;
        m_glide->stop();
        m_pillProgress = glide ? 0 : 1;
        if (glide)
            m_glide->start();
    }
    for (QWidget* segment : m_segments)
        segment->update();
    update();
}

void AutoCloseSegments::setHovered(int index, bool inside)
{
    // Leaving clears the hover only if this segment still holds it, so a neighbour that was
    // entered first keeps its own.
    if (inside)
        m_hovered = index;
    else if (m_hovered == index)
        m_hovered.reset();
    for (QWidget* segment : m_segments)
        segment->update();
}

void AutoCloseSegments::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(palette());
    QColor track = Theme::Colors::surface().resolved(dark);
    track.setAlphaF(0.6F);
    painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    for (int i = 1; i < int(options.size()); ++i) {
        if (!showsDivider(i))
            continue;
        const QRect segment = segmentRect(i);
        // One wide and centred on the seam between two segments. The pill is painted later and
        // covers the dividers it glides over.
        painter.fillRect(QRectF(segment.left() - 0.5, segment.center().y() - 8 + 0.5, 1, 16), QColor(255, 255, 255, 26));
    }

    const QColor accent = Theme::Colors::accent().resolved(dark);
    const QRectF pill = drawnPill();
    QColor glow = accent;
    painter.setPen(Qt::NoPen);
    // Four faint layers with spreads 3, 2.25, 1.5 and 0.75 add up towards the middle, which makes
    // the edge soft. The largest starts level with the pill's top (2 - 3 + 1 = 0) and ends 5 below
    // its bottom.
    for (int step = 4; step >= 1; --step) { // the accent shadow: soft, 2 below
        const double spread = step * 0.75;
        glow.setAlphaF(0.4F * 0.18F);
        painter.setBrush(glow);
        painter.drawRoundedRect(pill.translated(0, 2).adjusted(-spread, -spread + 1, spread, spread), 8 + spread, 8 + spread);
    }
    painter.setBrush(accent);
    painter.drawRoundedRect(pill, 8, 8);
}
