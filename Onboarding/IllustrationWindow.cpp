/*
 * Paints a mock settings window into an off-screen layer, then puts it on the target. The sidebar,
 * detail pane and sheen are filled with square corners, the layer is clipped to the rounded
 * outline, and the border and shadow follow. The window buttons go straight onto the target once
 * the layer is down. Helpers take the window's top-left corner as the origin and share the column
 * and row measures below.
 */
#include "Onboarding/IllustrationWindow.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/IllustrationDetailPane.h"
#include "Onboarding/IllustrationInk.h"
#include "Onboarding/IllustrationLayer.h"
#include "Onboarding/IllustrationText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

using IllustrationInk::hex;
using IllustrationInk::withOpacity;

namespace {

// One sidebar entry. The two tints are the gradient ends of the icon's tile, from top-left to
// bottom-right; a selected row ignores them and gets a translucent white tile instead.
struct SidebarRow {
    const char* title;
    const char* symbol;
    const char* tintFrom;
    const char* tintTo;
    bool selected;
};

// Top to bottom; a small gap falls after the fourth.
constexpr std::array<SidebarRow, 7> sidebarRows{{
    {"Notifications", "bell.badge.fill", "#FF6B60", "#FF453A", false},
    {"Sound", "speaker.wave.3.fill", "#FF6482", "#FF375F", false},
    {"Focus", "moon.fill", "#7B79EC", "#5E5CE6", false},
    {"Displays", "display", "#8B77DE", "#6E5AC8", false},
    {"Lock Screen", "lock.fill", "#4A4A4C", "#1C1C1E", false},
    {"Privacy & Security", "hand.raised.fill", "#56B8FF", "#009DFF", true},
    {"Fingerprint & Password", "touchid", "#FF6482", "#FF375F", false},
}};

// The sidebar's column, 10 in from either side of it.
constexpr double columnLeft = 10, columnWidth = IllustrationWindow::sidebarWidth - 20;
// Measured downwards from the window's top: the field spans 32 to 51 and 8 stay free below it.
constexpr double searchTop = 32, searchHeight = 19, searchBelow = 8;
// Rows therefore repeat every 21; the gap adds to the normal spacing where the groups part.
constexpr double rowHeight = 20, rowSpacing = 1, groupGap = 6;

void drawSearchField(QPainter& painter)
{
    const QRectF field(columnLeft, searchTop, columnWidth, searchHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::white, 0.07));
    painter.drawRoundedRect(field, 5, 5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(Qt::white, 0.09), 0.7));
    // A stroke straddles its path, so the path is inset by half the 0.7 pen and its radius reduced
    // by the same 0.35. The outline then stays inside the filled field.
    painter.drawRoundedRect(field.adjusted(0.35, 0.35, -0.35, -0.35), 4.65, 4.65);

    const QColor ink = withOpacity(Qt::white, 0.34);
    const QString glyph = QStringLiteral("magnifyingglass");
    // The glyph is placed by its centre, so its width is needed both to start it 5 in from the
    // field's edge and to begin the text 4 after it.
    const double glyphWidth = Glyphs::outline(glyph, 7, QFont::DemiBold).boundingRect().width();
    const double left = field.left() + 5;
    Glyphs::draw(painter, glyph, QPointF(left + glyphWidth / 2, field.center().y()), 7, QFont::DemiBold, ink);
    static const IllustrationText search(8, QFont::Normal);
    const double textLeft = left + glyphWidth + 4;
    search.drawLine(painter, QStringLiteral("Search"), QRectF(textLeft, field.top(), field.right() - 5 - textLeft, searchHeight),
                    ink);
}

// Paints back to front: the highlight if selected, the icon's tile, the symbol, then the title.
// The painter's pen and brush are left changed, so whatever is drawn next must set its own.
void drawSidebarRow(QPainter& painter, const QRectF& row, const SidebarRow& entry)
{
    if (entry.selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(IllustrationInk::accent());
        painter.drawRoundedRect(row, 5, 5);
    }
    // The 14-point tile is centred in the row, which leaves 3 above and below at the row height of
    // 20.
    const QRectF tile(row.left() + 5, row.center().y() - 7, 14, 14);
    painter.setPen(Qt::NoPen);
    if (entry.selected) {
        painter.setBrush(withOpacity(Qt::white, 0.24));
    } else {
        QLinearGradient tint(tile.topLeft(), tile.bottomRight());
        tint.setColorAt(0, hex(entry.tintFrom));
        tint.setColorAt(1, hex(entry.tintTo));
        painter.setBrush(tint);
    }
    painter.drawRoundedRect(tile, 3.5, 3.5);
    Glyphs::draw(painter, QString::fromLatin1(entry.symbol), tile.center(), 7.5, QFont::DemiBold, Qt::white);

    // Built on first use and kept for later calls, so the fonts aren't set up again for each row.
    static const IllustrationText plain(8.5, QFont::Normal);
    static const IllustrationText chosen(8.5, QFont::DemiBold);
    const double left = tile.right() + 6;
    // The title gets what is left between the tile and a margin of 5; a longer one is elided.
    const QRectF title(left, row.top(), row.right() - 5 - left, row.height());
    if (entry.selected)
        chosen.drawLine(painter, QString::fromLatin1(entry.title), title, Qt::white);
    else
        plain.drawLine(painter, QString::fromLatin1(entry.title), title, withOpacity(IllustrationInk::primary(), 0.82));
}

void drawSidebar(QPainter& painter, double height)
{
    painter.fillRect(QRectF(0, 0, IllustrationWindow::sidebarWidth, height), IllustrationInk::sidebar());
    drawSearchField(painter);
    // The first row starts at 32 + 19 + 8 + 1 = 60.
    double y = searchTop + searchHeight + searchBelow + rowSpacing;
    for (size_t i = 0; i < sidebarRows.size(); ++i) {
        // After four rows y is 60 + 4 * 21 = 144, and the gap moves it to 151. The fourth row ends
        // at 143, so 8 separate the groups instead of 1. Reordering the rows must keep this index
        // in step with the grouping.
        if (i == 4)
            y += groupGap + rowSpacing;
        drawSidebarRow(painter, QRectF(columnLeft, y, columnWidth, rowHeight), sidebarRows[i]);
        y += rowHeight + rowSpacing;
    }
    // Drawn last and inside the sidebar's own width, so it covers the background and ends exactly
    // where the detail pane begins.
    painter.fillRect(QRectF(IllustrationWindow::sidebarWidth - 0.8, 0, 0.8, height), IllustrationInk::hairline());
}

// With a diameter of 9 and a spacing of 6, the circles start at x = 12, 27 and 42.
void drawWindowButtons(QPainter& painter)
{
    constexpr double diameter = 9, spacing = 6, left = 12, top = 11, rim = 0.5;
    double x = left;
    for (const char* color : {"#FF5F57", "#FEBC2E", "#28C840"}) {
        const QRectF circle(x, top, diameter, diameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hex(color));
        painter.drawEllipse(circle);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 36), rim));
        // Inset by half the rim's pen, so that the darker edge stays within the coloured disc.
        painter.drawEllipse(circle.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
        x += diameter + spacing;
    }
}

} // namespace

// The full height sets the layout and the outline, while the visible height only limits how much
// the layer holds. The height must not be negative, since std::clamp needs its upper bound to be
// no less than its lower one.
void IllustrationWindow::draw(QPainter& painter, double height, double visibleHeight)
{
    const QRectF frame(0, 0, width, height);
    const Theme::ShadowStyle& shadow = Theme::Shadow::banner();
    // Below the visible part only the reach of the shadow's blur can still show.
    const double painted = std::clamp(visibleHeight + 3 * shadow.radius, 0.0, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // Bounded by the painted height while the drawing below uses the full one: the excess is
        // cut off, and the window's bottom corners keep their true place even when they fall
        // outside.
        IllustrationLayer layer(painter, QRectF(0, 0, width, painted));
        QPainter& p = layer.painter();
        p.fillRect(frame, IllustrationInk::window());
        drawSidebar(p, height);
        p.save();
        // The detail pane draws from its own origin, moved here to the sidebar's right edge.
        p.translate(sidebarWidth, 0);
        IllustrationDetailPane::draw(p, height);
        p.restore();

        QLinearGradient sheen(0, 0, 0, 30);
        sheen.setColorAt(0, withOpacity(Qt::white, 0.1));
        sheen.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, 0, width, 30), sheen);

        QPainterPath outline;
        outline.addRoundedRect(frame, cornerRadius, cornerRadius);
        // Must follow the fills, whose square corners it cuts away, and precede the border, which
        // is to lie whole on the rounded edge.
        layer.clipTo(outline);
        constexpr double border = 0.8;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(Qt::white, 0.13), border));
        p.drawRoundedRect(frame.adjusted(border / 2, border / 2, -border / 2, -border / 2), cornerRadius - border / 2,
                          cornerRadius - border / 2);
        // The shadow is cast from the layer's silhouette, so the shape has to be complete by now.
        layer.addShadow(shadow);
        layer.composite();
    }
    // These bypass the layer, so drawing them before composite() would leave them hidden under the
    // window's background.
    drawWindowButtons(painter);
    painter.restore();
}
