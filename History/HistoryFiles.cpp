/*
 * Derives the file names of a capture from its id and recognises such names again. The names share
 * one stem, so the upper-casing here and the pattern below must stay in step.
 */
#include "History/HistoryFiles.h"

#include "Platform/AtomicFileWriter.h"

#include <QRegularExpression>

namespace HistoryFiles {

QString stem(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
QString baseImageName(const QUuid& id) { return stem(id) + QStringLiteral(".png"); }
QString editedImageName(const QUuid& id) { return stem(id) + QStringLiteral("_edited.png"); }
QString thumbnailName(const QUuid& id) { return stem(id) + QStringLiteral("_thumb.jpg"); }
QString annotationsName(const QUuid& id) { return stem(id) + QStringLiteral("_annotations.json"); }

bool writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    const AtomicFileWriter::Result result = AtomicFileWriter::replace(path, data);
    // An empty path is the failure signal; error is left untouched on success.
    if (!result.path && error)
        *error = result.error;
    return result.path.has_value();
}

bool isCaptureFileName(const QString& name)
{
    // The closing [._] accepts both a plain extension and a suffix such as "_thumb.jpg", while
    // "index.json" never matches.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}[._]"));
    return pattern.match(name).hasMatch();
}

} // namespace HistoryFiles
