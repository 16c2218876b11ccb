#include "Editor/AnnotationFile.h"

#include "Editor/AnnotationFlattener.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/Log.h"
#include "Platform/RegularFileReader.h"
#include "Settings/Preferences.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace AnnotationFile {

namespace {

// What the JSON holds beyond the counts a file may have, before anything is decoded.
QString overCounts(const QJsonArray& array)
{
    if (array.size() > maximumAnnotations)
        return QStringLiteral("It holds more than %1 annotations.").arg(maximumAnnotations);
    qsizetype points = 0;
    qint64 pictures = 0;
    for (const QJsonValue& value : array) {
        const QJsonObject record = value.toObject();
        for (const QLatin1String key : {QLatin1String("points"), QLatin1String("snappedRects")}) {
            const qsizetype count = record.value(key).toArray().size();
            if (count > maximumPointsPerAnnotation)
                return QStringLiteral("An annotation in it has more than %1 points.").arg(maximumPointsPerAnnotation);
            points += count;
        }
        if (points > maximumPoints)
            return QStringLiteral("It holds more than %1 points in all.").arg(maximumPoints);
        if (record.value(QLatin1String("text")).toString().size() > maximumTextLength)
            return QStringLiteral("A text in it is longer than %1 characters.").arg(maximumTextLength);
        // Dropped pictures by what their headers say, before any is decoded: a small file may
        // hold many a vast plain picture.
        if (const QJsonValue sticker = record.value(QLatin1String("sticker")); sticker.isString()) {
            QBuffer buffer;
            buffer.setData(QByteArray::fromBase64(sticker.toString().toLatin1()));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            if (const QSize size = reader.size(); size.isValid())
                pictures += qint64(size.width()) * size.height();
            if (pictures > Annotation::maxStickerPixels)
                return QStringLiteral("Its pictures hold more than %1 million pixels in all.")
                    .arg(Annotation::maxStickerPixels / 1000000);
        }
    }
    return {};
}

// The ink a mark's strokes lay down, as their drawing costs: the stroke's width times its length,
// and at each of its points a join as wide as the stroke.
double inkArea(const Annotation& a)
{
    using Kind = Annotation::Kind;
    double width = std::max(a.lineWidth, 1.0);
    switch (a.kind) {
    case Kind::pen:
    case Kind::line:
    case Kind::arrow:
    case Kind::measure:
        break;
    case Kind::highlighter:
        if (!a.snappedRects.isEmpty())
            return 0;
        width *= 3; // a freehand highlight is three widths wide
        break;
    default:
        return 0;
    }
    double length = 0;
    for (qsizetype i = 1; i < a.points.size(); ++i)
        length += std::hypot(a.points[i].x - a.points[i - 1].x, a.points[i].y - a.points[i - 1].y);
    return width * (length + double(a.points.size()) * width);
}

// Why the marks cannot lie over a picture of `imageSize` pixels: a number not finite, a length
// no picture could hold, or a mark (a point, or its ink: a stroke, a text box, a bubble's tail)
// beyond reach; empty when they can.
QString outOfReach(const QList<Annotation>& annotations, QSize imageSize)
{
    const double width = std::max(0, imageSize.width());
    const double height = std::max(0, imageSize.height());
    const double reach = std::max({width, height, minimumReach});
    const double longest = std::max(maximumLength, reach);
    const auto within = [reach](double v, double extent) { return std::isfinite(v) && v >= -reach && v <= extent + reach; };
    const auto inside = [&](Platform::Point p) { return within(p.x, width) && within(p.y, height); };
    const auto length = [longest](double v) { return std::isfinite(v) && v >= 0 && v <= longest; };
    const double widest = Preferences::maximumStrokeWidth * std::max(4.0, std::max(width, height) / narrowestShownSide);
    const QString beyond = QStringLiteral("An annotation in it reaches far beyond the picture.");
    // Numbers first, so that nothing is laid out with absurd ones.
    for (const Annotation& a : annotations) {
        if (!std::all_of(a.points.cbegin(), a.points.cend(), inside) || (a.curveControl && !inside(*a.curveControl)))
            return beyond;
        for (const Platform::Rect& r : a.snappedRects) {
            if (!inside(r.origin) || !inside({r.origin.x + r.size.width, r.origin.y + r.size.height}))
                return beyond;
        }
        if (!length(a.lineWidth) || !length(a.fontSize) || (a.wrapCap && !length(*a.wrapCap)) || !std::isfinite(a.dimLevel)
            || !std::isfinite(a.rotation))
            return QStringLiteral("An annotation in it has a size no picture could hold.");
        if (a.lineWidth > widest)
            return QStringLiteral("An annotation in it is drawn wider than the editor draws.");
    }
    // The ink of every stroke, so that no repaint takes long however the marks lie.
    double ink = 0;
    for (const Annotation& a : annotations)
        ink += inkArea(a);
    if (ink > std::max(inkPerPicture * width * height, minimumInk))
        return QStringLiteral("Its strokes hold more ink than Morvex draws quickly.");
    // The ink of a mark at the edge of the reach, and the margin the picture grows by around it.
    constexpr double inkAllowance = 64;
    const Platform::Rect content = AnnotationFlattener::contentRect({width, height}, annotations);
    const Platform::Rect allowed(-reach - inkAllowance, -reach - inkAllowance, width + 2 * (reach + inkAllowance),
                                 height + 2 * (reach + inkAllowance));
    if (content.minX() < allowed.minX() || content.minY() < allowed.minY() || content.maxX() > allowed.maxX()
        || content.maxY() > allowed.maxY())
        return beyond;
    return {};
}

} // namespace

QString fileName(const QUuid& captureId)
{
    return captureId.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("_annotations.json");
}

std::optional<QJsonArray> toJsonArray(const QList<Annotation>& annotations)
{
    QJsonArray array;
    for (const Annotation& annotation : annotations) {
        auto object = annotation.toJson();
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return array;
}

std::optional<QByteArray> encode(const QList<Annotation>& annotations)
{
    const auto array = toJsonArray(annotations);
    if (!array)
        return std::nullopt;
    return QJsonDocument(*array).toJson(QJsonDocument::Compact);
}

QList<Annotation> fromJsonArray(const QJsonArray& array)
{
    QList<Annotation> annotations;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString error;
        if (auto annotation = Annotation::fromJson(array[i], &error))
            annotations.append(std::move(*annotation));
        else
            Platform::logFailure(QStringLiteral("Morvex: skipped annotation %1: %2").arg(QString::number(i), error));
    }
    return annotations;
}

QList<Annotation> decode(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Platform::logFailure(QStringLiteral("Morvex: annotations are not valid JSON (") + parseError.errorString() + QLatin1Char(')'));
        return {};
    }
    if (!document.isArray()) {
        Platform::logFailure(QStringLiteral("Morvex: annotations are not a JSON list"));
        return {};
    }
    return fromJsonArray(document.array());
}

bool write(const QString& path, const QList<Annotation>& annotations)
{
    if (annotations.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    const auto data = encode(annotations);
    if (!data) {
        Platform::logFailure(QStringLiteral("Morvex: annotations not saved, a value is not a finite number"));
        return false;
    }
    const AtomicFileWriter::Result result = AtomicFileWriter::replace(path, *data);
    if (!result.path) {
        Platform::logFailure(QStringLiteral("Morvex: failed to write annotations file ") + path + QStringLiteral(": ") + result.error);
        return false;
    }
    return true;
}

Loaded load(const QString& path, QSize imageSize)
{
    const RegularFileReader::Result file = RegularFileReader::read(path, maximumFileBytes);
    switch (file.failure) {
    case RegularFileReader::Failure::none:
        break;
    case RegularFileReader::Failure::missing:
        return {};
    case RegularFileReader::Failure::unreadable:
        Platform::logFailure(QStringLiteral("Morvex: failed to read annotations file ") + path + QStringLiteral(": ")
                             + RegularFileReader::unreadableText(file.error));
        return {{}, RegularFileReader::unreadableText(file.error) + QLatin1Char('.')};
    case RegularFileReader::Failure::notRegular:
        return {{}, QStringLiteral("It is not a regular file.")};
    case RegularFileReader::Failure::tooLarge:
        return {{}, QStringLiteral("It is larger than %1 MB.").arg(maximumFileBytes >> 20)};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        decode(file.data); // says what is wrong in the log
        return {{}, QStringLiteral("It is damaged or incomplete.")};
    }
    const QJsonArray array = document.array();
    if (QString refusal = overCounts(array); !refusal.isEmpty())
        return {{}, refusal};
    QList<Annotation> annotations = fromJsonArray(array);
    // One bad record costs only itself; a file of nothing but bad ones is no annotations file.
    if (annotations.isEmpty() && !array.isEmpty())
        return {{}, QStringLiteral("It holds no annotation Morvex can read.")};
    if (QString refusal = outOfReach(annotations, imageSize); !refusal.isEmpty())
        return {{}, refusal};
    return {annotations, {}};
}

QFuture<Loaded> loadInBackground(const QString& path, QSize imageSize)
{
    return QtConcurrent::run([path, imageSize] { return load(path, imageSize); });
}

} // namespace AnnotationFile
