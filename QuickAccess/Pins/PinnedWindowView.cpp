/*
 * Paints a pin: image and title bar clipped to a rounded card, then two thin border strokes on
 * top. The title bar reads the hover model at paint time, and the model's change signal schedules
 * the repaint, so no hover state is kept here. The button positions match the hit ranges in
 * PinResizeView, which handles the pointer.
 */
#include "QuickAccess/Pins/PinnedWindowView.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "DesignSystem/ColorHex.h"
#include "DesignSystem/DesktopMaterial.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "QuickAccess/Pins/PinHoverModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

// The edit symbol, or the plain pencil where the glyph set has no square with it.
QString editSymbol()
{
    const QString wanted = QStringLiteral("square.and.pencil");
    return Glyphs::contains(wanted) ? wanted : QStringLiteral("pencil");
}

} // namespace

PinnedWindowView::PinnedWindowView(QImage image, PinHoverModel& hover, bool compositor, QWidget* parent)
    : QWidget(parent), m_image(std::move(image)), m_hover(hover), m_compositor(compositor)
{
    // Lets pointer events pass through to the widget that handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // QWidget::update has several overloads; qOverload<> picks the one without arguments.
    connect(&m_hover, &PinHoverModel::changed, this, qOverload<>(&QWidget::update));
}

void PinnedWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath outline;
    outline.addRoundedRect(bounds, cornerRadius, cornerRadius);
    // The clip must end before the borders are drawn, or it would trim their outer edge; restore()
    // below lifts it.
    painter.save();
    painter.setClipPath(outline);
    const QRectF bar(0, 0, bounds.width(), chromeHeight);
    // A widget shorter than the title bar gives a height of 0 rather than a negative one, and the
    // image is then skipped.
    const QRectF imageArea(0, chromeHeight, bounds.width(), std::max(0.0, bounds.height() - chromeHeight));
    if (!m_image.isNull() && !imageArea.isEmpty())
        painter.drawImage(imageArea, m_image, ImageExtensions::fillSource(m_image.size(), imageArea.size()));
    paintTitleBar(painter, bar);
    painter.restore();
    // A white inner border, and a dark one just outside it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.14), 1));
    // A stroke is centred on its path, so an inset of half the pen width keeps it wholly inside
    // the widget. The radius shrinks by the same 0.5 to follow the card's curve.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(QPen(black(0.28), 0.5));
    painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
}

void PinnedWindowView::paintTitleBar(QPainter& painter, const QRectF& bar) const
{
    // Nothing blurs what lies behind the glass, so it keeps the title readable by itself.
    painter.fillRect(bar, DesktopMaterial::fill(m_compositor));
    painter.fillRect(bar, black(0.18));
    painter.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), white(0.08));

    QFont caption = Theme::Typography::caption();
    caption.setWeight(QFont::Medium);
    const QString label = QStringLiteral("Pinned");
    const double textWidth = QFontMetricsF(caption).horizontalAdvance(label);
    const double glyph = 8, gap = 5;
    // Glyph, gap and label are centred as one group. With a 300-point bar and a 40-point label the
    // group is 53 wide, so it starts at 123.5 and the label at 136.5.
    const double left = bar.center().x() - (glyph + gap + textWidth) / 2;
    Glyphs::draw(painter, QStringLiteral("pin.fill"), QPointF(left + glyph / 2, bar.center().y()), glyph, QFont::DemiBold,
                 white(0.5));
    painter.setFont(caption);
    painter.setPen(white(0.5));
    painter.drawText(QRectF(left + glyph + gap, bar.top(), textWidth + 1, bar.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     label);

    const double cy = bar.center().y();
    // Close: a red dot with a cross.
    const bool overClose = m_hover.overClose();
    const double closeScale = overClose ? 1.08 : 1;
    // 20 is the middle of the 8 to 32 range that PinResizeView::button takes as close; change them
    // together.
    const QPointF closeCentre(20, cy);
    const double r = 6 * closeScale;
    painter.setPen(QPen(black(0.14), 0.5));
    painter.setBrush(ColorHex::color(QStringLiteral("#FF5F57")));
    // The radius gives up half the pen width, so the outer edge of the dot lies at 6, or at 6.48
    // under the pointer.
    painter.drawEllipse(closeCentre, r - 0.25, r - 0.25);
    Glyphs::draw(painter, QStringLiteral("xmark"), closeCentre, 7 * closeScale, QFont::Bold, black(overClose ? 0.7 : 0.5));

    // Minimize and edit: symbols on a faint rounded square that shows under the pointer.
    const double w = bar.width();
    // The centres w - 54 and w - 24 are the middles of the hit ranges w - 70 to w - 38 and w - 40
    // to w - 8 in PinResizeView; moving one side alone would part the symbols from their clicks.
    const struct {
        double centreX;
        bool over;
        QString symbol;
        double size;
        QFont::Weight weight;
    } buttons[] = {{w - 54, m_hover.overMinimize(), QStringLiteral("minus"), 13, QFont::DemiBold},
                   {w - 24, m_hover.overEdit(), editSymbol(), 12.5, QFont::Medium}};
    for (const auto& b : buttons) {
        const double s = b.over ? 1.05 : 1;
        // Scaling about the centre keeps the button in place: 24 x 22 becomes 25.2 x 23.1 under
        // the pointer.
        const QRectF back(b.centreX - 12 * s, cy - 11 * s, 24 * s, 22 * s);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(b.over ? 0.14 : 0));
        painter.drawRoundedRect(back, 6, 6);
        Glyphs::draw(painter, b.symbol, back.center(), b.size * s, b.weight, white(b.over ? 0.95 : 0.55));
    }
}
