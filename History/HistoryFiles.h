#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

// Names of the files of the history folder, and the one way the store writes a file.
namespace HistoryFiles {

inline const QString indexName = QStringLiteral("index.json");

QString stem(const QUuid& id); // upper-case UUID
QString baseImageName(const QUuid& id);
QString editedImageName(const QUuid& id);
QString thumbnailName(const QUuid& id);
QString annotationsName(const QUuid& id);

// The whole file is replaced at once: a reader, or a crash, never sees half of it. On
// failure `error` (when given) gets the system's description.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Whether a file name belongs to a capture (it starts with an upper-case UUID).
bool isCaptureFileName(const QString& name);

} // namespace HistoryFiles
