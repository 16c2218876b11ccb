/*
 * Turns an editor tool into a small icon painted around a centre point. Sizing and painting both
 * ask symbolOf first: a tool it knows comes from the glyph set, and the others go through a switch
 * over figures drawn by hand. Painting builds its frame from the reported size, and several
 * figures place their parts at fixed offsets that fit just that size, so the two have to change
 * together. The caller's painter state is saved and restored around each glyph.
 */
#include "DesignSystem/ToolGlyph.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// Symbols of the glyph set: name, point size, weight.
struct Symbol {
    const char* name;
    double pointSize;
    QFont::Weight weight;
};

// An empty result means the tool is drawn by hand. size and paint both test this before their own
// switch, so a tool added here bypasses both switches at once.
std::optional<Symbol> symbolOf(EditorTool tool)
{
    switch (tool) {
    case EditorTool::pen:
        return Symbol{"scribble.variable", 15, QFont::Normal};
    case EditorTool::select:
        return Symbol{"cursorarrow", 14, QFont::Medium};
    case EditorTool::crop:
        return Symbol{"crop", 14, QFont::Medium};
    case EditorTool::step:
        return Symbol{"1.circle.fill", 14, QFont::Medium};
    case EditorTool::text:
        return Symbol{"textformat", 14, QFont::Medium};
    case EditorTool::blur:
        return Symbol{"drop.fill", 14, QFont::Medium};
    default:
        return std::nullopt;
    }
}

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen p(color, width, Qt::SolidLine, cap, join);
    p.setMiterLimit(10);
    return p;
}

// A rounded rectangle stroked inside its border.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QColor& color)
{
    painter.setPen(pen(color, width, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A stroke spreads half its width to each side, so the path moves in by that half and its
    // radius shrinks alike. Width 1.5 and radius 3.1 give a path 0.75 inside with radius 2.35,
    // whose outer edge lies on rect.
    const double h = width / 2;
    painter.drawRoundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h), std::max(0.0, radius - h));
}

// A mark of two ellipses with a bold rounded "A" knocked out of it, composed apart so the
// cut shows what lies behind the glyph.
void paintHighlighter(QPainter& painter, const QRectF& frame, const QColor& color)
{
    // The layer has twice the device's pixels per point, and at least two per point. A 17 × 14
    // frame at ratio 2 becomes 68 × 56 pixels.
    const double scale = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0) * 2;
    QImage layer(QSize(int(std::ceil(frame.width() * scale)), int(std::ceil(frame.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QPointF c(frame.width() / 2, frame.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Only the first ellipse is tilted. The restore brings the origin back to the layer's
        // corner, from which the second ellipse and the letter are placed.
        p.save();
        p.translate(c);
        p.rotate(-10);
        p.drawEllipse(QRectF(-7.5, -5.75, 15, 11.5));
        p.restore();
        p.drawEllipse(QRectF(c.x() + 1.8 - 6.25, c.y() + 1.0 - 5, 12.5, 10));
        QFont font(Theme::Typography::roundedFamily());
        font.setPixelSize(9);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        // DestinationOut erases by the source's opacity, so the black of the pen never shows. Done
        // straight on the caller's painter, it would erase the background too.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(Qt::black);
        p.drawText(QRectF(QPointF(0, 0), frame.size()), Qt::AlignCenter, QStringLiteral("A"));
    }
    painter.drawImage(frame, layer);
}

void paintMosaic(QPainter& painter, const QRectF& frame, const QColor& color)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, 3.2, 3.2);
    // Intersecting keeps the caller's own clip in force while the outer cells get their rounded
    // corners.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            QColor c = color;
            // Cells whose row and column add up to an odd number are faint, which makes a
            // checkerboard that starts solid at the top left.
            if ((row + column) % 2 != 0)
                c.setAlphaF(color.alphaF() * 0.3);
            painter.fillRect(QRectF(frame.left() + column * 3.5, frame.top() + row * 3.5, 3.5, 3.5), c);
        }
    }
    painter.restore();
}

void paintSpotlight(QPainter& painter, const QRectF& frame, const QColor& color)
{
    QColor beam = color;
    beam.setAlphaF(color.alphaF() * 0.55);
    painter.setPen(Qt::NoPen);
    painter.setBrush(beam);
    painter.drawPath(ToolGlyph::spotlightBeamPath(frame));
    painter.setBrush(color);
    // These offsets are plain points, whereas the beam scales with the frame's width. They meet
    // because size gives 30 here, a scale of 1.
    painter.drawEllipse(QPointF(frame.left() + 13.6, frame.top() + 20), 7.2, 2.6);
}

void paintRuler(QPainter& painter, const QRectF& frame, const QColor& color)
{
    painter.save();
    // With the origin at the frame's centre the ruler turns about its own middle; in y-down space
    // a negative angle lifts its right end.
    painter.translate(frame.center());
    painter.rotate(-45);
    strokeInside(painter, QRectF(-8.2, -3.6, 16.4, 7.2), 1.8, 1.4, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = -1; i <= 1; ++i) {
        // The marks sit at -3.4, 0 and 3.4. Their tops, at -2.2, touch the inner edge of the
        // border, which starts at -3.6 and is 1.4 thick.
        const double x = i * (1.25 + 2.15);
        painter.drawRoundedRect(QRectF(x - 0.625, -1.25 - 0.95, 1.25, 2.5), 0.625, 0.625);
    }
    painter.restore();
}

} // namespace

QSizeF ToolGlyph::size(EditorTool tool)
{
    if (const auto symbol = symbolOf(tool))
        return {symbol->pointSize, symbol->pointSize};
    switch (tool) {
    case EditorTool::arrow:
    case EditorTool::spotlight:
        return {30, 30};
    case EditorTool::line:
        return {13, 13};
    case EditorTool::rectangle:
    case EditorTool::rectangleFilled:
        return {15.5, 12};
    case EditorTool::ellipse:
        return {14.5, 14.5};
    case EditorTool::highlighter:
        return {17, 14};
    case EditorTool::pixelate:
        return {14, 14};
    case EditorTool::measure:
        return {17, 17};
    // A tool in neither list still takes up a 14-point square, though paint draws nothing for it.
    default:
        return {14, 14};
    }
}

QPainterPath ToolGlyph::openArrowPath(const QRectF& rect)
{
    const double s = rect.width() / 30;
    const auto at = [&](double x, double y) { return QPointF(rect.left() + x * s, rect.top() + y * s); };
    const QPointF tail(8.8, 21.2);
    const QPointF tip(21.2, 8.8);
    QPainterPath path;
    path.moveTo(at(tail.x(), tail.y()));
    path.lineTo(at(tip.x(), tip.y()));
    path.moveTo(at(tip.x(), tip.y()));
    // The barbs mirror each other across the shaft, each about 5.9 units long and 31 degrees off
    // it. Each starts again at the tip, so the round caps merge there.
    path.lineTo(at(tip.x() - 5.7246899, tip.y() + 1.4273255));
    path.moveTo(at(tip.x(), tip.y()));
    path.lineTo(at(tip.x() - 1.4273255, tip.y() + 5.7246899));
    return path;
}

QPainterPath ToolGlyph::linePath(const QRectF& rect)
{
    QPainterPath path;
    // The inset is half of lineLineWidth, so a change to that width needs the same change here to
    // keep the round caps inside the rectangle.
    path.moveTo(rect.left() + 0.85, rect.bottom() - 0.85);
    path.lineTo(rect.right() - 0.85, rect.top() + 0.85);
    return path;
}

QPainterPath ToolGlyph::spotlightBeamPath(const QRectF& rect)
{
    const double s = rect.width() / 30;
    const auto at = [&](double x, double y) { return QPointF(rect.left() + x * s, rect.top() + y * s); };
    QPainterPath path;
    path.moveTo(at(14.64, 4.21));
    path.lineTo(at(18.56, 4.99));
    path.lineTo(at(20.46, 20.97));
    path.lineTo(at(6.74, 18.23));
    path.closeSubpath();
    return path;
}

void ToolGlyph::paint(QPainter& painter, EditorTool tool, QPointF centre, const QColor& color)
{
    const QSizeF s = size(tool);
    const QRectF frame(centre.x() - s.width() / 2, centre.y() - s.height() / 2, s.width(), s.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto symbol = symbolOf(tool)) {
        Glyphs::draw(painter, QString::fromLatin1(symbol->name), centre, symbol->pointSize, symbol->weight, color);
        // This branch returns early and so needs its own restore to match the save above.
        painter.restore();
        return;
    }
    switch (tool) {
    case EditorTool::arrow:
        painter.setPen(pen(color, arrowLineWidth, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(openArrowPath(frame));
        break;
    case EditorTool::line:
        painter.setPen(pen(color, lineLineWidth, Qt::RoundCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(linePath(frame));
        break;
    case EditorTool::rectangle:
        strokeInside(painter, frame, 3.1, 1.5, color);
        break;
    case EditorTool::rectangleFilled:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(frame, 3.1, 3.1);
        break;
    case EditorTool::ellipse:
        painter.setPen(pen(color, 1.5, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    case EditorTool::highlighter:
        paintHighlighter(painter, frame, color);
        break;
    case EditorTool::pixelate:
        paintMosaic(painter, frame, color);
        break;
    case EditorTool::spotlight:
        paintSpotlight(painter, frame, color);
        break;
    case EditorTool::measure:
        paintRuler(painter, frame, color);
        break;
    default:
        break;
    }
    painter.restore();
}
