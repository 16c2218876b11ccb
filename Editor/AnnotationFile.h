#pragma once

#include "Editor/Annotation.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The annotations file of a capture: one JSON array of annotation records in drawing order.
namespace AnnotationFile {

// The capture id, upper-case and hyphenated, followed by "_annotations.json".
QString fileName(const QUuid& captureId);

// Nothing when some number is not finite: such a list must not be stored at all.
std::optional<QJsonArray> toJsonArray(const QList<Annotation>& annotations);
std::optional<QByteArray> encode(const QList<Annotation>& annotations);

// Every readable record, in order; an unreadable one is logged and skipped.
QList<Annotation> fromJsonArray(const QJsonArray& array);

// Every readable record, in order. An unreadable record is logged and skipped so that one bad
// mark does not cost the capture all the others; data that is no JSON array gives none.
QList<Annotation> decode(const QByteArray& data);

// Writes atomically. An empty list removes the file. A list that cannot be encoded leaves the
// file as it was and returns false, so the last good annotations survive.
bool write(const QString& path, const QList<Annotation>& annotations);

// A missing file means no annotations.
QList<Annotation> read(const QString& path);

} // namespace AnnotationFile
