#pragma once

#include <QByteArray>
#include <QJsonArray>

#include <optional>

// The editable marks over a capture as they travel between the capture road, the cards and
// the history: their stored JSON form.
using AnnotationList = QJsonArray;

// Reads an annotations file's bytes: every good record kept, bad ones skipped and logged;
// nothing when the data is not a JSON array.
std::optional<AnnotationList> decodeAnnotationList(const QByteArray& data);
