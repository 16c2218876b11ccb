/*
 * Paints made-up screenshots in memory, with text and controls from QPainter and photo areas
 * computed pixel by pixel from waves plus random grain. The busy picture covers the screen with
 * such a photo and lays the plainer one over it as a window. Fixed seeds repeat the same random
 * draws for a given size.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// Pictures the benchmarks encode and show: screenshots as people take them.
namespace BenchPictures {

// A desktop: title bar, sidebar, lines of text, a button and a photo with grain.
inline QImage screenshotLike(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    // Text and grain draw from this one generator in turn, so a change to the text loop also
    // changes the photo's grain.
    QRandomGenerator rng(7);
    {
        // The block ends the painter before the loop below writes to the same pixels through
        // scanLine.
        QPainter painter(&image);
        painter.fillRect(0, 0, w, 28, QColor(50, 50, 55));
        painter.fillRect(0, 28, 260, h - 28, QColor(246, 246, 248));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        for (int y = 44; y < h * 0.55; y += 18) {
            QString line;
            const int length = rng.bounded(20, 110);
            for (int i = 0; i < length; ++i)
                line += rng.bounded(6) ? QChar(u'a' + rng.bounded(26)) : QChar(u' ');
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(280, y, line);
            painter.setPen(QColor(80, 80, 90));
            painter.drawText(12, y, QStringLiteral("Item %1").arg(y));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 120, 215));
        painter.drawRoundedRect(300, h - 120, 160, 40, 8, 8);
    }
    // The photo starts at the centre and stops 40 pixels short of the right and bottom edges: 1920
    // by 1080 gives 920 by 500.
    const int px = w / 2;
    const int py = h / 2;
    for (int y = 0; y < h / 2 - 40; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py + y));
        for (int x = 0; x < w / 2 - 40; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.013 + y * 0.007) + 0.25 * std::cos(x * 0.004 - y * 0.011);
            const int grain = rng.bounded(10);
            row[px + x] = qRgb(std::clamp(int(v * 200) + grain, 0, 255), std::clamp(int(v * 150 + y * 0.05) + grain, 0, 255),
                               std::clamp(int(120 - v * 60) + grain, 0, 255));
        }
    }
    return image;
}

// A busy desktop: a photograph-like picture with grain over the whole screen, and a window of
// text and controls on it.
inline QImage busyDesktop(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The amplitudes 0.2, 0.2 and 0.1 around 0.5 keep v between 0 and 1.
            const double v = 0.5 + 0.2 * std::sin(x * 0.011 + y * 0.004) + 0.2 * std::cos(x * 0.003 - y * 0.013)
                + 0.1 * std::sin((x + y) * 0.05);
            const int grain = rng.bounded(14);
            row[x] = qRgb(std::clamp(int(v * 90 + y * 0.06) + grain, 0, 255), std::clamp(int(v * 170) + grain, 0, 255),
                          std::clamp(int(230 - v * 120) + grain, 0, 255));
        }
    }
    // Multiplying first matters, since 3 / 5 alone is 0 in integers; 1920 by 1080 gives a 1152 by
    // 648 window.
    const QImage window = screenshotLike(w * 3 / 5, h * 3 / 5);
    QPainter painter(&image);
    painter.drawImage(w / 8, h / 7, window);
    return image;
}

} // namespace BenchPictures
