#include "History/HistoryFiles.h"

#include "Utilities/AtomicFileWriter.h"

namespace HistoryFiles {

QString stem(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
QString baseImageName(const QUuid& id) { return stem(id) + QStringLiteral(".png"); }
QString editedImageName(const QUuid& id) { return stem(id) + QStringLiteral("_edited.png"); }
QString thumbnailName(const QUuid& id) { return stem(id) + QStringLiteral("_thumb.jpg"); }
QString annotationsName(const QUuid& id) { return stem(id) + QStringLiteral("_annotations.json"); }

bool writeAtomically(const QString& path, const QByteArray& data)
{
    return AtomicFileWriter::replace(path, data).path.has_value();
}

} // namespace HistoryFiles
