#include "History/HistoryFiles.h"

#include <QSaveFile>

namespace HistoryFiles {

QString stem(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
QString baseImageName(const QUuid& id) { return stem(id) + QStringLiteral(".png"); }
QString editedImageName(const QUuid& id) { return stem(id) + QStringLiteral("_edited.png"); }
QString thumbnailName(const QUuid& id) { return stem(id) + QStringLiteral("_thumb.jpg"); }
QString annotationsName(const QUuid& id) { return stem(id) + QStringLiteral("_annotations.json"); }

bool writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace HistoryFiles
