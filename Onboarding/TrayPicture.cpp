/*
 * Draws a strip of tray icons, an arrow towards the screen edge and the menu hanging from the
 * first icon. One layout calculation serves both the widget's fixed size and the painting, so the
 * two agree as long as they measure with the same fonts. Items and edge are set at construction,
 * and the size is taken once from them. The width and height sums repeat the steps by which the
 * paint methods advance, so a change to spacing or rows has to be made in both.
 */
#include "Onboarding/TrayPicture.h"

#include "DesignSystem/AppIcon.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "Onboarding/IllustrationLayer.h"
#include "Onboarding/OnboardingText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double arrowSize = 18;
constexpr double arrowGap = 8;
constexpr double stripPaddingX = 16;
constexpr double stripPaddingY = 8;
constexpr double stripSpacing = 16;
constexpr double stripSymbol = 13;
constexpr double iconSide = 16;
constexpr double iconPadding = 6;
constexpr double menuGap = 6;
constexpr double menuInset = 4; // the menu's left edge from the icon's
constexpr double menuPadding = 5;
constexpr double rowPaddingX = 12;
constexpr double rowSymbol = 14;
constexpr double rowSymbolGap = 9;
constexpr double rowShortcutGap = 28;
constexpr double menuRadius = 8;

const char* const stripSymbols[] = {"wifi", "magnifyingglass", "switch.2"};

// Multiplies the alpha the colour already has instead of replacing it, so dimming a
// half-transparent ink by 0.45 gives 0.225.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor stripInk() { return withAlpha(Theme::Colors::textSecondary().dark(), 0.55); }

// The round backdrop of the icon: 16 + 2 * 6 = 28 across.
double circleSide() { return iconSide + 2 * iconPadding; }

double stripWidth()
{
    const double clock = QFontMetricsF(Theme::Typography::callout()).horizontalAdvance(TrayPicture::clockText);
    // The 3 stands for the entries of stripSymbols and must change with them. Without the clock
    // text the sum is 32 + 28 + 3 * 29 + 16 = 163.
    return 2 * stripPaddingX + circleSide() + 3 * (stripSpacing + stripSymbol) + stripSpacing + clock;
}

double stripHeight() { return circleSide() + 2 * stripPaddingY; }

// A raised panel: the raised surface, a hairline edge inside it, a shadow under it.
void paintPanel(QPainter& painter, const QRectF& shape, double radius, const Theme::ShadowStyle& shadow)
{
    IllustrationLayer layer(painter, shape);
    QPainter& p = layer.painter();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::Colors::surfaceRaised().dark());
    p.drawRoundedRect(shape, radius, radius);
    p.setPen(QPen(Theme::Colors::separator().dark(), 1));
    p.setBrush(Qt::NoBrush);
    // The inset of half a pixel keeps the one-pixel edge inside the shape, and the radius shrinks
    // with it.
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    layer.addShadow(shadow);
    layer.composite();
}

} // namespace

// An edge other than the bottom one counts as the top, so the rest of the class has two cases to
// handle. The size is computed in the body, once m_items and m_edge are set, because the layout
// reads both.
TrayPicture::TrayPicture(QList<MenuItem> items, Qt::Edge trayEdge, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_edge(trayEdge == Qt::BottomEdge ? Qt::BottomEdge : Qt::TopEdge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFixedSize(sizeHint());
}

// Titles and shortcuts are measured as two separate columns, so the widest title fits beside the
// widest shortcut even when they belong to different rows. Titles up to 120 and shortcuts up to 40
// give 24 + 14 + 9 + 120 + 28 + 40 = 235.
double TrayPicture::menuWidth() const
{
    const QFontMetricsF metrics(Theme::Typography::body());
    double titles = 0, shortcuts = 0;
    for (const MenuItem& item : m_items) {
        if (item.isSeparator())
            continue;
        titles = std::max(titles, metrics.horizontalAdvance(item.title));
        shortcuts = std::max(shortcuts, metrics.horizontalAdvance(item.shortcut));
    }
    return std::ceil(2 * rowPaddingX + rowSymbol + rowSymbolGap + titles + rowShortcutGap + shortcuts);
}

// Five rows and two separators give 10 + 5 * 22 + 2 * 9 = 138.
double TrayPicture::menuHeight() const
{
    double height = 2 * menuPadding;
    for (const MenuItem& item : m_items)
        height += item.isSeparator() ? separatorHeight : rowHeight;
    return height;
}

TrayPicture::Layout TrayPicture::layout() const
{
    Layout l;
    const double stripW = stripWidth();
    const bool hasMenu = !m_items.isEmpty();
    const double menuW = hasMenu ? menuWidth() : 0;
    // The strip is centred; the menu hangs from the icon at the strip's left and may reach past
    // the strip's right end, so the width covers both halves.
    const double half = std::max(stripW / 2, stripPaddingX - menuInset + menuW - stripW / 2);
    // With a strip of 220 and a menu of 235, the menu ends 12 + 235 - 110 = 137 right of the
    // centre, more than the strip's 110. The width is then 274, the strip starts at 27, and the
    // menu runs from 39 to 274. The left half gets the same room, which keeps the strip and the
    // arrow in the middle.
    const double width = std::ceil(2 * half);
    const double stripLeft = width / 2 - stripW / 2;
    const double menuH = hasMenu ? menuHeight() : 0;
    if (m_edge == Qt::TopEdge) {
        // The arrow up to the tray, the strip, the menu dropping below it.
        l.arrow = QRectF(width / 2 - arrowSize / 2, 0, arrowSize, arrowSize);
        // With a menu 138 high, the strip lies from 26 to 70, the menu from 76 to 214, and the
        // widget is 228 high.
        l.strip = QRectF(stripLeft, arrowSize + arrowGap, stripW, stripHeight());
        l.menu = hasMenu ? QRectF(stripLeft + stripPaddingX - menuInset, l.strip.bottom() + menuGap, menuW, menuH) : QRectF();
        // Room below for the menu's shadow.
        l.size = QSizeF(width, hasMenu ? l.menu.bottom() + 14 : l.strip.bottom() + 8);
    } else {
        // The menu rising from the strip, the strip, the arrow down to the tray; room above
        // for the menu's shadow.
        const double top = hasMenu ? 14 : 0;
        // The same menu now lies from 14 to 152, the strip from 158 to 202 and the arrow from 210
        // to 228, for a height of 236. Without a menu the strip starts at 0.
        l.menu = hasMenu ? QRectF(stripLeft + stripPaddingX - menuInset, top, menuW, menuH) : QRectF();
        const double stripTop = hasMenu ? l.menu.bottom() + menuGap : 0;
        l.strip = QRectF(stripLeft, stripTop, stripW, stripHeight());
        l.arrow = QRectF(width / 2 - arrowSize / 2, l.strip.bottom() + arrowGap, arrowSize, arrowSize);
        l.size = QSizeF(width, l.arrow.bottom() + 8);
    }
    // Placed last because the strip's top differs between the two branches.
    l.icon = QRectF(stripLeft + stripPaddingX, l.strip.top() + stripPaddingY, circleSide(), circleSide());
    return l;
}

QString TrayPicture::arrowSymbol() const
{
    return m_edge == Qt::TopEdge ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QSize TrayPicture::sizeHint() const
{
    const QSizeF size = layout().size;
    // Rounded up so that a fractional layout isn't cut at the right or the bottom.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void TrayPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout();
    Glyphs::draw(painter, arrowSymbol(), l.arrow.center(), arrowSize, QFont::Bold, Theme::Colors::accent().dark());
    paintStrip(painter, l);
    if (!m_items.isEmpty())
        paintMenu(painter, l);
}

void TrayPicture::paintStrip(QPainter& painter, const Layout& l) const
{
    paintPanel(painter, l.strip, l.strip.height() / 2, Theme::Shadow::soft());
    const QColor accent = Theme::Colors::accent().dark();
    {
        // Morvex's own icon keeps its tint and glows.
        IllustrationLayer layer(painter, l.icon);
        // The layer holds the circle and the mark alone, so the accent-coloured shadow belongs to
        // them and not to the strip beneath.
        QPainter& p = layer.painter();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accent, 0.14));
        p.drawEllipse(l.icon);
        const QRectF mark(l.icon.center() - QPointF(iconSide / 2, iconSide / 2), QSizeF(iconSide, iconSide));
        // The mark is drawn one unit inside its 16-unit box, so it is 14 across.
        AppIcon::drawMark(p, mark.adjusted(1, 1, -1, -1), accent);
        layer.addShadow({withAlpha(accent, 0.5), 7, 0, 0});
        layer.composite();
    }
    // x is the left edge of the next part. After the last symbol it already includes a gap, which
    // makes it the start of the clock text.
    double x = l.icon.right() + stripSpacing;
    const double centreY = l.strip.center().y();
    for (const char* symbol : stripSymbols) {
        Glyphs::draw(painter, QString::fromLatin1(symbol), QPointF(x + stripSymbol / 2, centreY), stripSymbol, QFont::Medium,
                     stripInk());
        x += stripSymbol + stripSpacing;
    }
    painter.setFont(Theme::Typography::callout());
    painter.setPen(stripInk());
    painter.drawText(QRectF(x, l.strip.top(), l.strip.right() - x, l.strip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     clockText);
}

void TrayPicture::paintMenu(QPainter& painter, const Layout& l) const
{
    paintPanel(painter, l.menu, menuRadius, Theme::Shadow::banner());
    const QColor primary = OnboardingText::primary();
    const QColor secondary = OnboardingText::secondary();
    painter.setFont(Theme::Typography::body());
    double y = l.menu.top() + menuPadding;
    for (const MenuItem& item : m_items) {
        if (item.isSeparator()) {
            // The line is one unit thick in the middle of its 9-unit slot, from y + 4 to y + 5.
            painter.fillRect(QRectF(l.menu.left() + rowPaddingX, y + separatorHeight / 2 - 0.5, l.menu.width() - 2 * rowPaddingX, 1),
                             Theme::Colors::separator().dark());
            y += separatorHeight;
            continue;
        }
        const QRectF row(l.menu.left() + rowPaddingX, y, l.menu.width() - 2 * rowPaddingX, rowHeight);
        // A disabled item dims its symbol, title and shortcut by the same factor. Its symbol ends
        // at 0.85 * 0.45, about 0.38 of the primary colour's alpha.
        const double dim = item.enabled ? 1.0 : 0.45;
        Glyphs::draw(painter, item.symbol, QPointF(row.left() + rowSymbol / 2, row.center().y()), rowSymbol, QFont::Medium,
                     withAlpha(primary, 0.85 * dim));
        const QRectF title(row.left() + rowSymbol + rowSymbolGap, row.top(), row.width() - rowSymbol - rowSymbolGap, row.height());
        painter.setPen(withAlpha(primary, dim));
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, item.title);
        painter.setPen(withAlpha(secondary, dim));
        // The shortcut is right-aligned in the full row, which overlaps the title's rectangle; the
        // texts stay apart because menuWidth reserved both columns and the gap.
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, item.shortcut);
        y += rowHeight;
    }
}
