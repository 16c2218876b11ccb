#include "Editor/AnnotationList.h"

#include "Editor/AnnotationFile.h"

#include <QJsonDocument>

std::optional<AnnotationList> decodeAnnotationList(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return AnnotationFile::toJsonArray(AnnotationFile::fromJsonArray(document.array()));
}
