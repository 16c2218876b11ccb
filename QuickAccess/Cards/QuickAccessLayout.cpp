/*
 * Works out the geometry of a card pile from a display's size, the chosen corner and the number of
 * cards. The scale comes first, since it feeds the other calculations; panelFrame then sizes the
 * panel, columnSlots lays the cards out inside it with y down, and cardRects flips those slots
 * into screen space with y up. solidRegion builds on such screen slots to tell which areas take
 * the pointer. The sums in panelFrame, columnSlots and maxVisibleCards share the same terms, so a
 * change to one has to be made in the others.
 */
#include "QuickAccess/Cards/QuickAccessLayout.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"

#include <algorithm>
#include <cmath>

using Platform::Rect;

namespace {

constexpr double mmPerInch = 25.4;
constexpr double referenceDensity = 109; // points per inch at which cards are drawn at 1

// Distance from one card's top to the next: (142 + 22) * s, so 164 at scale 1.
double step(double s) { return (QuickAccessLayout::cardH + QuickAccessLayout::cardGap) * s; }

} // namespace

PreviewPosition QuickAccessLayout::corner(const Platform::DefaultsStore& defaults)
{
    return fromRawValue<PreviewPosition>(defaults.string(PreferenceKeys::previewPosition).value_or(QString()))
        .value_or(PreviewPosition::bottomRight);
}

// Density sets a factor from 0.7 to 1, and the diagonal may then enlarge it. A display 2560 points
// wide and 597 by 336 mm has about 108.9 points per inch, a factor of 0.999; its diagonal of about
// 27 inches gives 1.1, so cards are drawn at about 1.1.
double QuickAccessLayout::scale(double frameWidthPoints, Platform::Size physicalMM)
{
    double factor = 1.0;
    if (physicalMM.width > 1.0) {
        const double density = frameWidthPoints / (physicalMM.width / mmPerInch);
        const double f = density / referenceDensity;
        // NaN is tested for by name because it fails every comparison: it would slip past f < 0.7
        // and come out of std::min unchanged.
        factor = std::isnan(f) || f < 0.7 ? 0.7 : std::min(f, 1.0);
    }
    double multiplier = 1.0;
    // Needs both sides. With only the width known, the density factor applies alone.
    if (physicalMM.width > 1.0 && physicalMM.height > 1.0) {
        const double diagonal = std::hypot(physicalMM.width, physicalMM.height) / mmPerInch;
        multiplier = diagonal >= 30 ? 1.25 : diagonal >= 24 ? 1.1 : 1.0;
    }
    return factor * multiplier;
}

double QuickAccessLayout::scale(const std::optional<Platform::DisplayInfo>& display)
{
    return display ? scale(display->frame.width(), display->physicalSizeMM) : 1.0;
}

std::vector<QRectF> QuickAccessLayout::columnSlots(int count, PreviewPosition position, QSizeF panelSize, double s)
{
    std::vector<QRectF> cardSlots;
    if (count <= 0)
        return cardSlots;
    // For two cards at scale 1 the panel is 404 high, and both formulas below give y = 24 and 188.
    // They part only when the panel is shorter than its content: top corners then run over at the
    // bottom edge, bottom corners at the top.
    const double height = std::abs(panelSize.height());
    for (int i = 0; i < count; ++i) {
        // Top corners keep the highest slots inside the panel, bottom corners the lowest: the
        // lowest card sits a gap above the close-all bar, which sits on the inset.
        const double y = isTop(position)
            ? panelInset * s + i * step(s)
            : height - panelInset * s - closeAllBarHeight - cardGap * s - cardH * s - (count - 1 - i) * step(s);
        cardSlots.emplace_back(panelInset * s, y, cardW * s, cardH * s);
    }
    return cardSlots;
}

std::vector<Rect> QuickAccessLayout::cardRects(int count, PreviewPosition position, const Rect& panelFrame, double s)
{
    const Rect panel = panelFrame.standardized();
    std::vector<Rect> cardSlots;
    // A slot's lower edge becomes its minimum y on the screen. With the panel's top at 500, a slot
    // at y = 24 and 142 high has its bottom at 166 and lands at 500 - 166 = 334.
    for (const QRectF& local : columnSlots(count, position, QSizeF(panel.width(), panel.height()), s))
        cardSlots.emplace_back(panel.minX() + local.x(), panel.maxY() - local.bottom(), local.width(), local.height());
    return cardSlots;
}

int QuickAccessLayout::maxVisibleCards(double visibleHeight, double s)
{
    // Solves panelFrame's height for the count. A visible height of 900 at scale 1 leaves 900 - 24
    // - 48 - 28 = 800, and 800 / 164 truncates to 4 cards.
    const double n = std::trunc((visibleHeight - heightReserve - 2 * panelInset * s - closeAllBarHeight) / step(s));
    // Written as a negation so that NaN gives 1 too. The cap below is applied before the
    // conversion, which keeps a huge value from overflowing int.
    if (!(n >= 1))
        return 1;
    return int(std::min<double>(n, mostCards));
}

std::optional<Rect> QuickAccessLayout::panelFrame(int count, PreviewPosition position, const Rect& visibleFrame, double s)
{
    if (count <= 0)
        return std::nullopt;
    const Rect v = visibleFrame.standardized();
    // One gap per card, counting the one between the lowest card and the bar. Three cards at scale
    // 1 need 492 + 48 + 28 = 568.
    const double content = count * step(s) + 2 * panelInset * s + closeAllBarHeight;
    // The reserve is twice the margin, so a panel cut to this limit keeps 12 points free above and
    // below.
    const double height = std::min(v.height() - heightReserve, content);
    const double width = (cardW + 2 * panelInset) * s;
    const double x = isLeft(position) ? v.minX() + margin : v.maxX() - margin - width;
    const double y = isTop(position) ? v.maxY() - margin - height : v.minY() + margin;
    return Rect(x, y, width, height);
}

Rect QuickAccessLayout::closeAllBarFrame(double panelWidth, double s)
{
    return Rect(0, 0, panelWidth, panelInset * s + closeAllBarHeight);
}

std::vector<Rect> QuickAccessLayout::solidRegion(const SolidRegionInput& in)
{
    std::vector<Rect> region;
    if (in.cardSlots.empty())
        return region;
    const double s = in.scale;
    if (in.hovering) {
        Rect all = Rect::null();
        for (const Rect& slot : in.cardSlots)
            all = all.united(slot);
        // Takes in the gaps between cards and one gap below the lowest, so the pointer can cross
        // from there to the close-all bar without leaving the region.
        region.emplace_back(all.minX(), all.minY() - cardGap * s, all.width(), all.height() + cardGap * s);
    } else {
        // Limited to the gap so that a badge's area never reaches the card below; the limit
        // matters only at scales under about 0.64.
        const double badge = std::min(cardGap * s, flashExtension);
        for (std::size_t i = 0; i < in.cardSlots.size(); ++i) {
            const Rect& slot = in.cardSlots[i];
            // The flags may be fewer than the slots; a slot without one counts as not flashing.
            const bool flashing = i < in.flashing.size() && in.flashing[i];
            region.push_back(flashing ? Rect(slot.minX(), slot.minY() - badge, slot.width(), slot.height() + badge) : slot);
        }
    }
    if (in.cardSlots.size() >= 2) {
        const Rect& panel = in.panelFrame;
        Rect pill;
        if (in.closeAllPill == Rect::zero()) {
            const double x = isLeft(in.position) ? panel.minX() + panelInset * s
                                                 : panel.maxX() - panelInset * s - fallbackPillWidth;
            pill = Rect(x, panel.minY() + panelInset * s, fallbackPillWidth, closeAllBarHeight);
        } else {
            // Only shifted, not flipped: the pill is already measured with y up from the panel's
            // bottom left.
            pill = in.closeAllPill.offsetBy(panel.minX(), panel.minY());
        }
        region.emplace_back(pill.minX() - pillOutset, pill.minY() - pillOutset, pill.width() + 2 * pillOutset,
                            pill.height() + 2 * pillOutset);
    }
    return region;
}

Rect QuickAccessLayout::restorePillRestFrame(Platform::Size pill, const Rect& visibleFrame, double s, PreviewPosition position)
{
    const Rect v = visibleFrame.standardized();
    // Half the panel's width, 124 at scale 1. With the unscaled margin added, the pill's centre is
    // 136 points from the side of the visible frame, in line with the cards.
    const double half = (cardW / 2 + panelInset) * s;
    const double centre = isLeft(position) ? v.minX() + margin + half : v.maxX() - margin - half;
    const double y = isTop(position) ? v.maxY() - pill.height : v.minY();
    return Rect(centre - pill.width / 2, y, pill.width, pill.height);
}
