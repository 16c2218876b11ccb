#pragma once

#include "Models/AnnotationFillStyle.h"
#include "Models/AnnotationKind.h"
#include "Models/AnnotationTextStyle.h"
#include "Platform/Rect.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// One mark on a capture. Positions and lengths are in annotation space: points of the image as
// the editor lays it out, origin at its bottom-left corner, y up; angles in radians,
// counter-clockwise. A copy shares the picture (QImage is implicitly shared).
struct Annotation {
    using Kind = AnnotationKind;
    using FillStyle = AnnotationFillStyle;
    using TextStyle = AnnotationTextStyle;

    QUuid id = QUuid::createUuid(); // never stored
    Kind kind = Kind::pen;
    QList<Platform::Point> points;
    QString colorHex;
    double lineWidth = 0;
    QString text;
    double fontSize = 20;
    std::int64_t stepNumber = 1;
    FillStyle fillStyle = FillStyle::outline;
    TextStyle textStyle = TextStyle::plain;
    bool rounded = false;
    double dimLevel = 0.5;
    QImage image; // null: no picture
    std::optional<Platform::Point> curveControl;
    QList<Platform::Rect> snappedRects;
    bool highlightOnDark = false;
    double rotation = 0;
    std::optional<double> wrapCap;

    // Spanned by the first and last point; zero without points.
    Platform::Rect boundingRect() const;
    // The middle of the segment, or of the quadratic curve through `curveControl`.
    std::optional<Platform::Point> segmentMidpoint() const;
    bool isRotatable() const;
    // A text annotation's box, padding included; zero for other kinds and without points.
    Platform::Rect textRect() const;
    // The width text lines are broken at, for measuring and drawing alike.
    double textWrapWidth() const;
    // Where a speech bubble's tail points.
    Platform::Point bubbleTailTip() const;
    // A copy with every length multiplied by `factor`.
    Annotation scaled(double factor) const;

    // Centre of the box the annotation turns about: its text box for text, else its bounds.
    Platform::Point rotationCentre() const;
    // A point turned back into the annotation's own unturned frame (itself for kinds that do
    // not turn).
    Platform::Point unrotated(Platform::Point p) const;

    struct TextAttributes {
        QFont font;
        std::optional<QColor> color;
    };
    static TextAttributes textAttributes(double fontSize, std::optional<QColor> color);
    // WCAG 2.0 relative luminance, 0 to 1.
    static double relativeLuminance(const QColor& color);

    // The stored form; nothing when a number is not finite.
    std::optional<QJsonObject> toJson() const;
    // Nothing when the record is unreadable; `error` then says why.
    static std::optional<Annotation> fromJson(const QJsonValue& value, QString* error = nullptr);

    // Pictures larger than this are not read back from a file.
    static constexpr int maxStickerSide = 16384;
    static constexpr qint64 maxStickerPixels = 64LL * 1024 * 1024;
    static bool fitsSticker(QSize size)
    {
        return size.width() <= maxStickerSide && size.height() <= maxStickerSide && qint64(size.width()) * size.height() <= maxStickerPixels;
    }

private:
    Platform::Size measuredTextSize(std::optional<double> wrapWidth) const;
};
