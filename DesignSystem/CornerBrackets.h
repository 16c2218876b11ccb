#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// Thin L-shaped marks in the four corners that frame a window's content. Takes no pointer
// events; fills whatever its parent gives it.
class CornerBrackets : public QWidget {
    Q_OBJECT
public:
    CornerBrackets(double length, double inset, const QColor& color, QWidget* parent = nullptr);

    // The four open strokes for a width × height view, origin top left, y down.
    static QPainterPath path(double width, double height, double length, double inset);

    static constexpr double lineWidth = 1.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_length;
    double m_inset;
    QColor m_color;
};
