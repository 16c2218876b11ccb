#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text at the picture's fractional sizes (8.5, 10.5, ...). Fonts only come in whole pixels, so
// each is made many times larger and drawn scaled down; the metrics stay in design points.
class IllustrationText {
public:
    IllustrationText(double size, QFont::Weight weight);

    double width(const QString& text) const;
    double lineHeight() const;

    // One line, left-aligned in `box` and centred on its height, elided to the box's width.
    void drawLine(QPainter& painter, const QString& text, const QRectF& box, const QColor& color) const;

    // Wrapped to `width`, at most `maxLines` lines (the last one elided), each `lineSpacing`
    // below the one before; returns the height taken. With no painter only measures.
    double drawWrapped(QPainter* painter, const QString& text, QPointF topLeft, double width, int maxLines,
                       double lineSpacing, const QColor& color) const;

private:
    QFont m_font; // `magnification` times the design size
};
