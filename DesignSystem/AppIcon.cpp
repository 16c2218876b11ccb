/*
 * Draws the tray and application icons from vector shapes through a custom QIconEngine. Each icon
 * is a function-local static built on first request; its engine holds a drawing callback, renders
 * a square pixmap when a side length is first asked for, and serves later requests for that side
 * from its own cache. Both callbacks end in the same mark, which takes its proportions from the
 * width of the box it is given.
 */
#include "DesignSystem/AppIcon.h"

#include "DesignSystem/Theme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

// Expects a square box: stroke, arms and dot scale from the width alone. A box 100 wide gets a
// stroke of 10, arms of 30 and a dot of 22.
void AppIcon::drawMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    const double side = box.width();
    // Below a width of 10 the stroke stops shrinking, so the mark does not fade out at small
    // sizes.
    const double stroke = std::max(1.0, side * 0.1);
    const double arm = side * 0.3;
    // The pen straddles its path, so the path moves in by half a stroke to keep the outer edge of
    // the line on the box.
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPainterPath corners;
    for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        const double dx = corner.x() < r.center().x() ? arm : -arm;
        const double dy = corner.y() < r.center().y() ? arm : -arm;
        corners.moveTo(corner.x(), corner.y() + dy);
        corners.lineTo(corner);
        corners.lineTo(corner.x() + dx, corner.y());
    }
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(corners);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double dot = side * 0.22;
    painter.drawEllipse(QRectF(box.center().x() - dot / 2, box.center().y() - dot / 2, dot, dot));
}

namespace {

using Drawing = std::function<void(QPainter&, double)>;

// Draws the icon when a size of it is first asked for, not every size at start-up.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Drawing draw) : m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A pixmap with a zero side is null and cannot be painted on, hence at least 1.
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto cached = m_pixmaps.constFind(side);
        if (cached != m_pixmaps.constEnd())
            return *cached;
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        m_draw(painter, side);
        // Painting ends before the pixmap is shared with the cache and the caller.
        painter.end();
        m_pixmaps.insert(side, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : {16, 18, 22, 24, 32, 36, 48, 64, 128, 256})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(m_draw); } // QIcon owns its engine

private:
    Drawing m_draw;
    QHash<int, QPixmap> m_pixmaps;
};

QIcon drawnIcon(Drawing draw) { return QIcon(new DrawnIconEngine(std::move(draw))); } // QIcon owns its engine

} // namespace

QColor AppIcon::applicationFill() { return Theme::Colors::accent().light(); }

QIcon AppIcon::trayIcon()
{
    static const QIcon icon = drawnIcon([](QPainter& painter, double side) {
        // Light strokes with a dark halo read on light and dark panels alike.
        const QRectF box(side * 0.12, side * 0.12, side * 0.76, side * 0.76);
        // The halo goes underneath and 3% of the side lower; restoring the painter puts the light
        // mark back on the box itself.
        painter.save();
        painter.translate(0, side * 0.03);
        drawMark(painter, box, QColor(0, 0, 0, 110));
        painter.restore();
        drawMark(painter, box, QColor(0xF2, 0xF2, 0xF5));
    });
    return icon;
}

QIcon AppIcon::applicationIcon()
{
    static const QIcon icon = drawnIcon([](QPainter& painter, double side) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(applicationFill());
        painter.drawRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
        drawMark(painter, QRectF(side * 0.24, side * 0.24, side * 0.52, side * 0.52), Qt::white);
    });
    return icon;
}
