#include "Editor/AnnotationList.h"

#include "Editor/AnnotationFile.h"

#include <QtConcurrent/QtConcurrentRun>

QFuture<StoredAnnotations> readStoredAnnotations(const QString& path, QSize imageSize)
{
    return QtConcurrent::run([path, imageSize] {
        const AnnotationFile::Loaded loaded = AnnotationFile::load(path, imageSize);
        // Encoded here too: the pictures of dropped images are PNG again in the JSON form.
        return StoredAnnotations{AnnotationFile::toJsonArray(loaded.annotations).value_or(AnnotationList()), loaded.refusal};
    });
}
