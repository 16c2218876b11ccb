/*
 * Builds the picture and the annotation list in code, with no file to load. Each of the two
 * functions makes its own generator from a constant seed, so repeated calls in one build return
 * the same content and timings stay comparable between runs. They share only the image size; the
 * number ranges in both are literals chosen to suit it, so a new size means changing them too.
 */
#pragma once

// The busy capture the drawing benchmarks share: a 2560 x 1600 image with coloured blocks on a
// gradient, and a mix of every kind of annotation spread over it.

#include "Editor/Annotation.h"

#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace BenchScene {

using Platform::Point;

inline const QSize kImageSize(2560, 1600);

inline QImage baseImage()
{
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, kImageSize.width(), kImageSize.height());
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(240, 220, 180));
    p.fillRect(image.rect(), gradient);
    // Blocks are 60 by 40, so the largest offsets, 2499 and 1559, put their far edges at 2559 and
    // 1599, still inside the image.
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i)
        p.fillRect(random.bounded(2500), random.bounded(1560), 60, 40, QColor::fromRgb(random.generate()));
    return image;
}

// Item i doesn't depend on `count`: each pass draws the same number of random values whatever its
// kind, so a shorter list is the start of a longer one. Zero gives an empty list.
inline QList<Annotation> mixedAnnotations(int count)
{
    static const QList<Annotation::Kind> kinds{
        Annotation::Kind::pen,      Annotation::Kind::highlighter, Annotation::Kind::arrow, Annotation::Kind::line,
        Annotation::Kind::rectangle, Annotation::Kind::ellipse,    Annotation::Kind::text,  Annotation::Kind::blur,
        Annotation::Kind::pixelate, Annotation::Kind::step,        Annotation::Kind::spotlight, Annotation::Kind::measure,
        Annotation::Kind::image};
    static const QStringList colors{QStringLiteral("#FF3B30"), QStringLiteral("#FFDC2C"), QStringLiteral("#2F6BFF"), QStringLiteral("#34C759")};
    QImage sticker(120, 80, QImage::Format_ARGB32_Premultiplied);
    sticker.fill(QColor(200, 80, 160));

    QRandomGenerator random(42);
    const auto point = [&] { return Point{random.bounded(2400.0) + 80, random.bounded(1450.0) + 80}; };
    QList<Annotation> list;
    for (int i = 0; i < count; ++i) {
        Annotation a;
        // With 13 kinds and 4 colours, which share no factor, a kind changes colour on each round:
        // the pen is item 0 with colour 0, then item 13 with colour 1.
        a.kind = kinds[i % kinds.size()];
        a.colorHex = colors[i % colors.size()];
        a.lineWidth = 2 + i % 5;
        const Point start = point();
        // The end lies up to 150 across and 100 down from the start on either side, so a shape may
        // cross the image's edge.
        const Point end{start.x + random.bounded(300.0) - 150, start.y + random.bounded(200.0) - 100};
        a.points = {start, end};
        if (a.kind == Annotation::Kind::pen || a.kind == Annotation::Kind::highlighter) {
            // Freehand kinds replace the two points with 40, running 234 to the right in a wave 30
            // high.
            a.points = {start};
            for (int k = 1; k < 40; ++k)
                a.points.append({start.x + k * 6, start.y + 30 * std::sin(k / 4.0)});
        }
        // The styles advance once per full round of kinds: items 0 to 12 take case 0, items 13 to
        // 25 case 1, and item 52 returns to case 0.
        a.fillStyle = allCases<Annotation::FillStyle>()[size_t(i / kinds.size()) % 4];
        a.textStyle = allCases<Annotation::TextStyle>()[size_t(i / kinds.size()) % 4];
        a.rounded = i % 2 == 0;
        a.rotation = a.isRotatable() && i % 3 == 0 ? 0.3 : 0;
        a.stepNumber = i;
        a.fontSize = 18;
        a.text = a.kind == Annotation::Kind::measure ? QStringLiteral("%1px").arg(i) : QStringLiteral("Note %1: check this value").arg(i);
        if (a.kind == Annotation::Kind::text)
            a.points = {start};
        // The arrow's index switches parity each round, so item 2 is curved and item 15 is
        // straight.
        if (a.kind == Annotation::Kind::arrow && i % 2 == 0)
            a.curveControl = Point{start.x + 40, start.y + 120};
        if (a.kind == Annotation::Kind::image)
            a.image = sticker;
        a.dimLevel = 0.4;
        list.append(a);
    }
    return list;
}

} // namespace BenchScene
