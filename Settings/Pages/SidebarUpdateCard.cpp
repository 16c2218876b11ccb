/*
 * Lays out and paints a fixed-height card with a glyph and two lines of text above two equal
 * buttons. The card paints its own text in rectangles computed from its width, while the buttons
 * are child widgets placed on each resize, with no layout object involved. The height, the button
 * positions and the glyph share the same spacing constants, so a change to one moves them
 * together. Clicks go straight to the callbacks handed over at construction.
 */
#include "Settings/Pages/SidebarUpdateCard.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/OutlinedSurface.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

namespace {

// Height of the glyph and text block; the two text lines fill it exactly, so it must change
// together with their rectangles.
constexpr int firstRowHeight = 32;
constexpr int rowSpacing = 12;
constexpr int buttonSpacing = 4;

QFont buttonFont(QFont::Weight weight)
{
    QFont font = Theme::Typography::callout();
    font.setWeight(weight);
    return font;
}

// Update: white on the accent, a touch lighter under the pointer.
class UpdateButton : public HoverButton {
public:
    using HoverButton::HoverButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::Colors::accent().current();
        // The fill's alpha drops from 1.0 at no highlight to 0.9 at full highlight, letting the
        // card behind show through slightly.
        fill.setAlphaF(float(1.0 - 0.1 * highlight()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(Qt::white);
        painter.setFont(buttonFont(QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Update"));
    }
};

// Ignore: secondary text, its raised background and outline fading in under the pointer.
class IgnoreButton : public HoverButton {
public:
    explicit IgnoreButton(std::function<void()> action, QWidget* parent) : HoverButton(std::move(action), parent)
    {
        setToolTip(QStringLiteral("Skip this version"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark();
        if (highlight() > 0) {
            painter.setOpacity(highlight());
            painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
            painter.setBrush(Theme::Colors::surfaceRaised().resolved(dark));
            // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it from
            // being clipped at the widget's edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            // Full opacity is restored so that the label does not fade with the background.
            painter.setOpacity(1);
        }
        painter.setPen(Theme::Colors::textSecondary().resolved(dark));
        painter.setFont(buttonFont(QFont::Medium));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Ignore"));
    }
};

} // namespace

SidebarUpdateCard::SidebarUpdateCard(const QString& version, std::function<void()> onUpdate, std::function<void()> onIgnore,
                                     QWidget* parent)
    : QWidget(parent), m_version(version), m_update(new UpdateButton(std::move(onUpdate), this)),
      m_ignore(new IgnoreButton(std::move(onIgnore), this))
{
    setObjectName(QStringLiteral("sidebarUpdateCard"));
    m_update->setObjectName(QStringLiteral("updateCardUpdate"));
    m_ignore->setObjectName(QStringLiteral("updateCardIgnore"));
    for (QWidget* button : {static_cast<QWidget*>(m_update), static_cast<QWidget*>(m_ignore)})
        button->setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The size hint does not depend on the version text, so the height can be fixed once here: 12
    // + 32 + 12 + 27 + 12 = 95.
    setFixedHeight(sizeHint().height());
}

QSize SidebarUpdateCard::sizeHint() const
{
    return {216, inset + firstRowHeight + rowSpacing + buttonHeight + inset};
}

QRectF SidebarUpdateCard::titleRect() const
{
    // Inset, a 20 pixel glyph column and a gap of 8 give x = 40; a 216 wide card leaves 164 for
    // the text.
    const double left = inset + 20 + 8;
    return {left, double(inset), width() - left - inset, 17};
}

QRectF SidebarUpdateCard::versionRect() const
{
    const QRectF title = titleRect();
    // The bottom of a QRectF is top plus height, here 12 + 17 = 29, so this line spans 30 to 44,
    // the end of the first row.
    return {title.left(), title.bottom() + 1, title.width(), 14};
}

void SidebarUpdateCard::resizeEvent(QResizeEvent*)
{
    const int top = inset + firstRowHeight + rowSpacing;
    // At width 216 each button gets (216 - 24 - 4) / 2 = 94. Integer division drops an odd pixel,
    // which widens the gap because the right button is placed from the right edge.
    const int each = (width() - 2 * inset - buttonSpacing) / 2;
    m_ignore->setGeometry(inset, top, each, buttonHeight);
    m_update->setGeometry(width() - inset - each, top, each, buttonHeight);
}

void SidebarUpdateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark();
    OutlinedSurface::draw(painter, rect(), 10, dark);

    Glyphs::draw(painter, QStringLiteral("arrow.down.app"), QPointF(inset + 10, inset + firstRowHeight / 2.0), 16, QFont::Medium,
                 Theme::Colors::accent().resolved(dark));
    QFont title = Theme::Typography::body();
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Theme::Colors::textPrimary().resolved(dark));
    const QRectF titleArea = titleRect();
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(QStringLiteral("Update available"), Qt::ElideRight, int(titleArea.width())));
    const QFont caption = Theme::Typography::caption();
    painter.setFont(caption);
    painter.setPen(Theme::Colors::textSecondary().resolved(dark));
    const QRectF versionArea = versionRect();
    painter.drawText(versionArea, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(QStringLiteral("Version ") + m_version, Qt::ElideRight, int(versionArea.width())));
}
