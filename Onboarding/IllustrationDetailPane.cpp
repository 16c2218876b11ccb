/*
 * Draws the pane from top to bottom: header, wrapped description, then a list of three rows and a
 * footer. layout() is the one source of positions, and draw() asks it anew on each call, so the
 * measured places and the painted ones agree. Pieces that need a glow, a rounded clip or a common
 * opacity are first painted on an IllustrationLayer and then composited. The painting order
 * matters, because the highlighted row must cover parts of its neighbours.
 */
#include "Onboarding/IllustrationDetailPane.h"

#include "DesignSystem/Glyphs.h"
#include "Onboarding/ChatAppMark.h"
#include "Onboarding/IllustrationInk.h"
#include "Onboarding/IllustrationLayer.h"
#include "Onboarding/IllustrationText.h"
#include "Onboarding/PointerShape.h"
#include "Onboarding/TerminalMark.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

using IllustrationInk::accent;
using IllustrationInk::withOpacity;

namespace {

// The pane's content column: 16 in from the leading edge, 14 from the trailing one.
constexpr double contentLeft = 16;
// 350 - 16 - 14 leaves 320, so the column ends at x = 336.
constexpr double contentWidth = IllustrationDetailPane::width - 16 - 14;
constexpr double headerTop = 8, headerHeight = 20;
constexpr double descriptionGap = 9, listGap = 10;
constexpr double rowHeight = 32, dividerHeight = 0.8, footerHeight = 18;
constexpr double rowInset = 9, markSide = 20, markGap = 8;
constexpr double dividerIndent = 32;

const QString& description()
{
    static const QString text = QStringLiteral(
        "Allow the applications below to record the content of your screen and audio, even while using other "
        "applications.");
    return text;
}

const IllustrationText& descriptionText()
{
    // Built on first use and shared by layout(), which measures with it, and draw(), which paints
    // with it; different fonts there would put the list at the wrong height.
    static const IllustrationText text(8, QFont::Normal);
    return text;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The outline of `rect`'s rounded shape stroked `width` wide wholly inside its edge.
void innerOutline(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color)
{
    // A pen is centred on its path, so the path moves in by half the width and the radius shrinks
    // with it: radius 6 and width 1 give an inset of 0.5 and a radius of 5.5.
    const double half = width / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                            std::max(0.0, radius - half));
    // The pen is switched off again for the fills that follow, but the brush stays empty, so a
    // caller must set one before its next fill.
    painter.setPen(Qt::NoPen);
}

double glyphWidth(const QString& name, double size, QFont::Weight weight)
{
    return Glyphs::outline(name, size, weight).boundingRect().width();
}

// Glyphs side by side from `left`, centred on `midY`, `spacing` apart; returns where they end.
double drawGlyphRow(QPainter& painter, std::initializer_list<const char*> names, double left, double midY,
                    double spacing, double size, const QColor& color)
{
    double x = left;
    for (const char* name : names) {
        const QString symbol = QString::fromLatin1(name);
        const double w = glyphWidth(symbol, size, QFont::DemiBold);
        // The glyph is placed by its centre, hence half its width is added to the running left
        // edge.
        Glyphs::draw(painter, symbol, QPointF(x + w / 2, midY), size, QFont::DemiBold, color);
        x += w + spacing;
    }
    // Takes back the gap added after the last glyph, so the result is the row's visible end.
    return x - spacing;
}

void drawHeader(QPainter& painter)
{
    const double midY = headerTop + headerHeight / 2;
    // The title starts 11 past the chevrons' end, and its width is cut by the same amount to keep
    // its right edge at the column's.
    const double end = drawGlyphRow(painter, {"chevron.left", "chevron.right"}, contentLeft, midY, 5, 8,
                                     withOpacity(Qt::white, 0.26));
    static const IllustrationText title(10.5, QFont::DemiBold);
    title.drawLine(painter, QStringLiteral("Screen Capture"),
                   QRectF(end + 11, headerTop, contentLeft + contentWidth - end - 11, headerHeight),
                   IllustrationInk::primary());
}

QRectF toggleRect(const QRectF& row)
{
    using Pane = IllustrationDetailPane;
    // In a row ending at 336 the switch starts at 336 - 9 - 17 = 310.
    return QRectF(row.right() - rowInset - Pane::toggleWidth, row.center().y() - Pane::toggleHeight / 2,
                  Pane::toggleWidth, Pane::toggleHeight);
}

QRectF markRect(const QRectF& row)
{
    return QRectF(row.left() + rowInset, row.center().y() - markSide / 2, markSide, markSide);
}

QRectF labelRect(const QRectF& row)
{
    // The label takes what the mark and the switch leave: from 16 + 9 + 20 + 8 = 53 to 310 - 8 =
    // 302, so 249 wide.
    const double left = row.left() + rowInset + markSide + markGap;
    return QRectF(left, row.top(), toggleRect(row).left() - markGap - left, row.height());
}

// A sample application's row, its switch included, drawn at 90 % as one piece.
void drawAppRow(QPainter& painter, const QRectF& row, const QString& name, bool on,
                const std::function<void(QPainter&, const QRectF&)>& mark)
{
    // Fading the finished row once keeps overlapping parts, such as the knob on its track, from
    // showing through each other. The label's own 0.66 is multiplied by it to about 0.59.
    IllustrationLayer layer(painter, row);
    QPainter& p = layer.painter();
    mark(p, markRect(row));
    static const IllustrationText label(9, QFont::Normal);
    label.drawLine(p, name, labelRect(row), withOpacity(IllustrationInk::primary(), 0.66));
    IllustrationDetailPane::drawToggle(p, toggleRect(row).topLeft(), on, false);
    layer.composite(0.9);
}

void drawDivider(QPainter& painter, const QRectF& list, double top)
{
    painter.fillRect(QRectF(list.left() + dividerIndent, top, list.width() - dividerIndent, dividerHeight),
                     IllustrationInk::hairline());
}

// The application's own icon, the one its windows carry, fitted into `rect` and rounded.
void drawLogo(QPainter& painter, const QRectF& rect)
{
    const QIcon icon = QGuiApplication::windowIcon();
    // Without a window icon the slot stays empty; the rest of the row is still drawn.
    if (icon.isNull())
        return;
    IllustrationLayer layer(painter, rect);
    QPainter& p = layer.painter();
    // Asks for the icon at device resolution so it stays sharp: the root of the determinant is the
    // painter's scale, so 22.5 points at scale 2 need 45 pixels.
    const double pixels = rect.width() * std::sqrt(std::abs(p.combinedTransform().determinant()));
    const int side = std::max(1, static_cast<int>(std::ceil(pixels)));
    const QPixmap pixmap = icon.pixmap(QSize(side, side));
    // Only the pixmap's proportions count here, so its size in pixels can be scaled straight to
    // points.
    QSizeF fitted = QSizeF(pixmap.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), pixmap,
                 QRectF(pixmap.rect()));
    // Clipping masks what is already on the layer, so it has to come after the icon is drawn.
    layer.clipTo(roundedRect(rect, 4));
    layer.composite();
}

void drawMorvexRow(QPainter& painter, const QRectF& row, const QRectF& toggle)
{
    // The raised card, 3 in from the row's sides, glowing in the accent.
    const QRectF card = row.adjusted(3, 0, -3, 0);
    {
        IllustrationLayer layer(painter, card);
        QPainter& p = layer.painter();
        p.setPen(Qt::NoPen);
        p.setBrush(IllustrationInk::rowRaised());
        // Two fills of the same shape: the opaque card first, then a thin accent tint over it.
        p.drawRoundedRect(card, 6, 6);
        p.setBrush(accent(0.16));
        p.drawRoundedRect(card, 6, 6);
        innerOutline(p, card, 6, 1, accent(0.55));
        layer.addShadow({accent(0.5), 7, 0, 0});
        // Each shadow is merged into the layer before the next, so this wider one is cast by the
        // card together with its first glow.
        layer.addShadow({accent(0.28), 16, 0, 0});
        layer.composite();
    }
    // The logo overhangs its 20-point slot by 1.25 on every side.
    drawLogo(painter, markRect(row).adjusted(-1.25, -1.25, 1.25, 1.25));
    static const IllustrationText label(9.5, QFont::DemiBold);
    label.drawLine(painter, QStringLiteral("Morvex"), labelRect(row), Qt::white);
    IllustrationDetailPane::drawToggle(painter, toggle.topLeft(), true, true);
    // The offset falls on the knob, which in a switched-on toggle spans 7.5 to 16 across and 1 to
    // 9.5 down.
    PointerShape::draw(painter, toggle.topLeft() + QPointF(11.5, 7.5));
}

void drawFooter(QPainter& painter, const QRectF& footer)
{
    // The rule lies within the footer's own height, so it adds nothing to the list's total.
    painter.fillRect(QRectF(footer.left(), footer.top(), footer.width(), dividerHeight), IllustrationInk::hairline());
    drawGlyphRow(painter, {"plus", "minus"}, footer.left() + rowInset, footer.center().y(), 9, 7,
                 withOpacity(Qt::white, 0.3));
}

} // namespace

IllustrationDetailPane::Layout IllustrationDetailPane::layout()
{
    Layout l{};
    l.descriptionTop = headerTop + headerHeight + descriptionGap;
    // With a null painter drawWrapped() only measures. The width, the two-line argument and the
    // 1.5 spacing must match the call in draw(), or the text and the list would drift apart.
    l.descriptionHeight = descriptionText().drawWrapped(nullptr, description(), {}, contentWidth, 2, 1.5, {});
    const double listTop = l.descriptionTop + l.descriptionHeight + listGap;
    // Three rows, the two dividers between them and the footer: 96 + 1.6 + 18 = 115.6.
    const double listHeight = 3 * rowHeight + 2 * dividerHeight + footerHeight;
    l.list = QRectF(contentLeft, listTop, contentWidth, listHeight);
    // The middle row, one row and one divider below the list's top, at 32.8.
    l.morvexRow = QRectF(contentLeft, listTop + rowHeight + dividerHeight, contentWidth, rowHeight);
    l.morvexSwitch = toggleRect(l.morvexRow);
    return l;
}

void IllustrationDetailPane::draw(QPainter& painter, double height)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, width, height), IllustrationInk::window());
    drawHeader(painter);
    const Layout l = layout();
    descriptionText().drawWrapped(&painter, description(), QPointF(contentLeft, l.descriptionTop), contentWidth, 2,
                                  1.5, IllustrationInk::secondary());

    const QRectF& list = l.list;
    painter.setPen(Qt::NoPen);
    painter.setBrush(IllustrationInk::list());
    painter.drawRoundedRect(list, 6, 6);
    const QRectF chatRow(list.left(), list.top(), list.width(), rowHeight);
    drawAppRow(painter, chatRow, QStringLiteral("Chat"), true, &ChatAppMark::draw);
    drawDivider(painter, list, chatRow.bottom());
    drawDivider(painter, list, l.morvexRow.bottom());
    // The rows leave gaps exactly as tall as a divider: this one starts at 65.6 in the list and
    // ends at 97.6, where the footer begins.
    const QRectF terminalRow(list.left(), l.morvexRow.bottom() + dividerHeight, list.width(), rowHeight);
    drawAppRow(painter, terminalRow, QStringLiteral("Terminal"), false, &TerminalMark::draw);
    drawFooter(painter, QRectF(list.left(), terminalRow.bottom(), list.width(), footerHeight));
    // Morvex's row last, so its glow lies over its neighbours; the list's edge over everything.
    drawMorvexRow(painter, l.morvexRow, l.morvexSwitch);
    innerOutline(painter, list, 6, 0.8, withOpacity(Qt::white, 0.06));
    painter.restore();
}

void IllustrationDetailPane::drawToggle(QPainter& painter, QPointF topLeft, bool on, bool emphasized)
{
    const QRectF track(topLeft, QSizeF(toggleWidth, toggleHeight));
    const double radius = toggleHeight / 2;
    IllustrationLayer layer(painter, track.adjusted(-2, -2, 2, 2)); // room for the knob's shadow
    QPainter& p = layer.painter();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Three looks: faint white when off, the full accent when on and emphasised, the accent at 0.4
    // when merely on. An emphasised switch that is off still gets the glow below.
    p.setBrush(!on ? withOpacity(Qt::white, 0.16) : emphasized ? accent() : accent(0.4));
    p.drawRoundedRect(track, radius, radius);
    {
        constexpr double knob = 8.5, margin = 1;
        // Measured from the track's left edge, the knob starts at 17 - 1 - 8.5 = 7.5 when on and
        // at 1 when off.
        const double x = on ? track.right() - margin - knob : track.left() + margin;
        const QRectF circle(x, track.center().y() - knob / 2, knob, knob);
        // This layer's target is the outer layer's painter, so the knob and its shadow land in the
        // switch's image and are composited along with it.
        IllustrationLayer knobLayer(p, circle);
        knobLayer.painter().setPen(Qt::NoPen);
        knobLayer.painter().setBrush(Qt::white);
        knobLayer.painter().drawEllipse(circle);
        knobLayer.addShadow({QColor(0, 0, 0, 71), 0.8, 0, 0.4});
        knobLayer.composite();
    }
    if (!on)
        innerOutline(p, track, radius, 0.6, withOpacity(Qt::white, 0.1));
    // Added last, so the glow follows the outline of the whole switch.
    if (emphasized)
        layer.addShadow({accent(0.75), 4, 0, 0});
    layer.composite();
}
