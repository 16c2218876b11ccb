#pragma once

#include <QImage>
#include <QRectF>

class CaptureCard;
class QPainter;
class QPainterPath;

// The capture on the card: the image filling the card (cut at its edges, never letterboxed),
// a dark backdrop behind a capture with see-through pixels, dimmed while the capture is in the
// editor and blurred under a dark veil while the card's chrome shows. The blur is worked out
// once per size on a cached copy and cross-faded, so no frame blurs anything.
class CardPhotoFace {
public:
    // `dim` and `blur` run from 0 (sharp, full) to 1 (dimmed to 0.3; blurred and veiled).
    void paint(QPainter& painter, const QRectF& rect, const CaptureCard& card, double dim, double blur, bool compositor);

    // The face blurred, as the material of the capsules drawn over it: `shape` filled with the
    // part of the blurred face under it. Nothing before the face was first painted.
    void fillWithBlur(QPainter& painter, const QPainterPath& shape);

    // The sharp face at the painted size and pixel ratio, and its blurred copy.
    const QImage& sharp() const { return m_sharp; }
    const QImage& blurred();
    const QRectF& paintedRect() const { return m_rect; }

    static constexpr double blurRadius = 7;
    static constexpr double dimmedOpacity = 0.3;
    static constexpr double veil = 0.2;

private:
    void prepare(const CaptureCard& card, QSizeF size, double dpr);

    qint64 m_source = 0;
    QSizeF m_size;
    double m_dpr = 0;
    QRectF m_rect;
    QImage m_sharp;
    QImage m_blurred;
};
