#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

// The editable marks over a capture, in their stored JSON form. Decoding gives nothing when the
// data is not a JSON array.
using AnnotationList = QJsonArray;

inline std::optional<AnnotationList> decodeAnnotationList(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}
