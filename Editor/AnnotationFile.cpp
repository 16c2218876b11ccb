#include "Editor/AnnotationFile.h"

#include "Platform/Log.h"
#include "Platform/AtomicFileWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace AnnotationFile {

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

QList<Annotation> read(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Platform::logFailure(QStringLiteral("Morvex: failed to read annotations file ") + path);
        return {};
    }
    return decode(file.readAll());
}

} // namespace AnnotationFile
