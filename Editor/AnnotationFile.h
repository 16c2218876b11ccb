#pragma once

#include "Editor/Annotation.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonArray>
#include <QList>
#include <QSize>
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

// What a file read back may hold. A file is Morvex's own, but whatever lies in its place is
// outside input: beyond these it is refused whole. The editor makes nothing near them.
inline constexpr qint64 maximumFileBytes = qint64(64) << 20; // room for a few dropped pictures
inline constexpr qsizetype maximumAnnotations = 1000;
inline constexpr qsizetype maximumPointsPerAnnotation = 20000; // a long freehand stroke
inline constexpr qsizetype maximumPoints = 200000;             // in all, so every repaint stays quick
inline constexpr qsizetype maximumTextLength = 10000;
// How far beyond the picture a mark or its ink may reach: the picture's larger side, and at
// least this many pixels (a small capture in a large editor window has room around it).
inline constexpr double minimumReach = 2048;
// A font size: up to this, or the reach when that is more (a vast picture shown small has its
// marks' sizes in its own large pixels).
inline constexpr double maximumLength = 1000;
// A stroke width: up to the editor's own widest, in the pixels of a picture the editor shows
// with its longer side in as few as this many points (and never fewer than four pixels a point).
inline constexpr double narrowestShownSide = 320;
// The ink of the strokes in all, their widths times their lengths in the picture's pixels and a
// width's square for every point, where each joins the next: a repaint costs about that much.
// Up to this many times the picture's area, and at least minimumInk (a small picture has room
// around it).
inline constexpr double inkPerPicture = 8;
inline constexpr double minimumInk = 16e6;

// What reading a capture's annotations file gave.
struct Loaded {
    QList<Annotation> annotations; // in the pixel coordinates of the picture
    QString refusal;               // why the file was refused, for the user; empty when none was
};

// Reads the annotations over a picture of `imageSize` pixels, by the bounds above. A missing
// file gives no annotations and no refusal. Every other file that gives none is refused, with
// why for the user: one that cannot be read, is not a regular file, is too large, is no JSON
// list of annotations (cut off, garbled, of another shape, nested beyond reason), holds more
// than the bounds, or has marks (their ink included) reaching further. A record that does not
// read is logged and skipped while others do. Never blocks on a pipe or a device. Safe from
// any thread; it may take a while, so it belongs off the main thread.
Loaded load(const QString& path, QSize imageSize);
// load() on a thread of the global pool.
QFuture<Loaded> loadInBackground(const QString& path, QSize imageSize);

} // namespace AnnotationFile
