/*
 * Gathers the record at once on the calling thread and, when its size is pending, encodes the
 * image on a pool thread and patches the result in on the application's thread. infoChanged is
 * emitted for the record and again for an accepted estimate; m_generation ties an estimate to its
 * opening.
 */
#include "Editor/Window/EditorInfoLoader.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/EditorViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/SaveService.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

EditorInfoLoader::EditorInfoLoader(QObject* parent) : QObject(parent), m_estimator(&EditorInfoLoader::encodedSize) {}

qint64 EditorInfoLoader::encodedSize(const QImage& image)
{
    const ImageFormat format = SaveService::resolvedFormat(image);
    const double quality = Preferences::shared().defaults().doubleValue(PreferenceKeys::jpegQuality);
    const auto bytes = ImageExtensions::encoded(image, format, quality);
    return bytes ? bytes->size() : 0;
}

void EditorInfoLoader::refresh(const EditorViewModel& model)
{
    m_info = EditorImageInfo::make(model, QDateTime::currentDateTime());
    // If opening 1 is still encoding when opening 2 begins, its token 1 no longer matches 2 and
    // its result is dropped.
    const int token = ++m_generation;
    emit infoChanged();
    if (!m_info->sizePending || !m_estimator)
        return;
    // Continued on the application, not on this object: the loader may be gone by then.
    QPointer<EditorInfoLoader> self(this);
    // Estimator and image are captured by value, so the worker reads neither this object nor the
    // model.
    QtConcurrent::run(QThreadPool::globalInstance(), [estimate = m_estimator, image = model.baseImage()] {
        return estimate(image);
    }).then(qApp, [self, token](qint64 bytes) {
        // An opening since then wants its own estimate.
        if (!self || self->m_generation != token || !self->m_info)
            return;
        self->m_info->fileSize = EditorImageInfo::estimateText(bytes);
        emit self->infoChanged();
    });
}
