/*
 * Fills a card's action environment with recorders and ready answers, so that actions can run in a
 * test without real windows, clipboard or waiting. The callbacks note their arguments in fields of
 * the rig or answer from them, and read those fields when called, so a test may change the answers
 * after construction. The base image and the temporary files are the exception: they are really
 * written to disk.
 */
#include "HistoryStripRig.h"

#include "Utilities/SaveService.h"

#include <QFile>

HistoryStripRig::HistoryStripRig()
{
    baseFile = folder.filePath(QStringLiteral("base.png"));
    base.save(baseFile, "PNG");
    // Already finished, so a continuation need not wait for a worker.
    env.fullImage = [this](const HistoryEntry&) { return QtFuture::makeReadyFuture(full); };
    env.baseImage = [this](const HistoryEntry&) { return QtFuture::makeReadyFuture(base); };
    env.readAnnotations = [this](const HistoryEntry&, QSize, QObject*, std::function<void(const StoredAnnotations&)> done) {
        // done runs before readAnnotations returns, with either the annotations or the refusal,
        // never both.
        done(annotationsRefusal.isEmpty() ? StoredAnnotations{annotations, {}} : StoredAnnotations{{}, annotationsRefusal});
    };
    env.baseImageFile = [this](const HistoryEntry&) { return baseFile; };
    env.fileExists = [this](const QString& path) { return existing.contains(path); };
    env.copyImage = [this](const QImage& image) {
        copied.push_back(image);
        calls << "copy";
    };
    env.quickAccess = &quickAccess;
    env.editors = &editors;
    env.targetDisplay = [this] { return target; };
    env.displayUnderPointer = [this] { return target; };
    env.presentToast = [this](const ToastContent& content, std::optional<DisplayId>, bool) { toasts.push_back(content); };
    // Records the date and answers with saveResult; nothing is written, and an empty optional
    // plays a failed save.
    env.saveToDefaultLocation = [this](const QImage&, const QDateTime& date, double) {
        saveDates.push_back(date);
        return saveResult;
    };
    env.setSavedPath = [this](const QString& path, const QUuid& id) { savedPaths.emplace_back(path, id); };
    env.reveal = [this](const QString& path) { revealed << path; };
    env.pin = [this](const QImage& image, double, std::optional<DisplayId> display) { pins.emplace_back(image, display); };
    env.deleteEntry = [this](const QUuid& id) { deleted.push_back(id); };
    env.markReused = [this](const QUuid& id) { reused.push_back(id); };
    env.writeTempImage = [this](const QImage& image, const QDateTime& date) -> std::optional<QString> {
        if (!tempWrites)
            return std::nullopt;
        return SaveService::writeTempImage(image, date);
    };
    env.writeTempFile = [](const QByteArray& data, const QString& ext, const QDateTime& date) {
        return SaveService::writeTempFile(data, ext, date);
    };
    env.now = [] { return QDateTime(QDate(2026, 5, 4), QTime(12, 0)); };
    // Kept, not run: a test looks at the delay and calls the work itself when it wants time to
    // pass.
    env.after = [this](int ms, QObject*, std::function<void()> work) { deferred.emplace_back(ms, std::move(work)); };
}

HistoryEntry HistoryStripRig::entry(const QString& mode)
{
    HistoryEntry e;
    e.id = QUuid::createUuid();
    // Five minutes before env.now, which fixes the age a card shows.
    e.date = QDateTime(QDate(2026, 5, 4), QTime(11, 55));
    e.mode = mode;
    e.pixelScale = 2;
    return e;
}

QImage HistoryStripRig::picture(Qt::GlobalColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}
