#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A symbol of the project's glyph set in one colour, with a soft glow of its own colour round
// it when the glow has an opacity; the glow spills past the widget without taking room.
class GlowingGlyph : public QWidget {
    Q_OBJECT
public:
    GlowingGlyph(const QString& symbol, double pointSize, QFont::Weight weight, const QColor& color, double glowOpacity,
                 double glowRadius, QWidget* parent = nullptr);

    // A new symbol and colour; the glow takes the colour too.
    void setGlyph(const QString& symbol, const QColor& color);

    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGlow();

    QString m_symbol;
    double m_pointSize;
    QFont::Weight m_weight;
    QColor m_color;
    double m_glowOpacity;
    double m_glowRadius;
};
