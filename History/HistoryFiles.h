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

// The whole file is replaced at once: a reader, or a crash, never sees half of it.
bool writeAtomically(const QString& path, const QByteArray& data);

} // namespace HistoryFiles
