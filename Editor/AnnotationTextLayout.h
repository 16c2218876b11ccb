#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

// Word-wrapped lines of annotation text, laid out once and then measured or drawn. Sizes are in
// the caller's user units: a font of size f is f units tall whatever device it lands on, so the
// measurement made without a painter matches what drawing puts on the canvas or the export.
class AnnotationTextLayout {
public:
    // `wrapWidth` <= 0 or infinite: no wrapping.
    AnnotationTextLayout(const QString& text, const QFont& font, double wrapWidth);
    ~AnnotationTextLayout();
    AnnotationTextLayout(const AnnotationTextLayout&) = delete;
    AnnotationTextLayout& operator=(const AnnotationTextLayout&) = delete;

    // Widest line's natural width and the stacked line heights.
    QSizeF size() const { return m_size; }
    // Ascent + descent + leading of the font.
    double lineHeight() const { return m_lineHeight; }

    // In a y-down space: the first line's top-left at `topLeft`, drawn with the painter's pen.
    void draw(QPainter& painter, QPointF topLeft) const;

    // The lines themselves, for carets and selections over the same breaks (y down, the first
    // line's top-left at the origin). Line breaks of the text are line separators here, one
    // character each, so positions match the text's.
    const QTextLayout& lines() const { return *m_layout; }

    // A font set to `size` user units tall (not device points).
    static QFont sized(QFont font, double size);

    // The same layout as the constructor makes, kept per thread for repaints of unchanged text.
    static std::shared_ptr<const AnnotationTextLayout> shared(const QString& text, const QFont& font, double wrapWidth);

private:
    std::unique_ptr<QTextLayout> m_layout;
    QSizeF m_size;
    double m_lineHeight = 0;
};
