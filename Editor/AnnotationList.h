#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QSize>
#include <QString>

// The editable marks over a capture as they travel between the capture road, the cards and
// the history: their stored JSON form.
using AnnotationList = QJsonArray;

// A capture's annotations file as read back: its marks in the pixel coordinates of the
// picture, or why the file was refused (see AnnotationFile::load).
struct StoredAnnotations {
    AnnotationList annotations;
    QString refusal;
};

// Reads the annotations file at `path` over a picture of `imageSize` pixels on a thread of the
// global pool, decoding and checking it there as AnnotationFile::load does.
QFuture<StoredAnnotations> readStoredAnnotations(const QString& path, QSize imageSize);
