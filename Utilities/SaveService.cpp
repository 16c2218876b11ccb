/*
 * Turns an image into encoded bytes and writes them into the save folder, over an existing file,
 * into a temporary folder or where a save dialog points. An image is first checked for being
 * usable, then perhaps reduced by its pixel scale, given a format from the settings, the caller or
 * the file's extension, encoded, and handed to AtomicFileWriter. Editor saves run on a queue of
 * one thread and report back through the application's event loop. Temporary files share one
 * TemporaryCopies store, which also removes them.
 */
#include "Utilities/SaveService.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Platform/AtomicFileWriter.h"
#include "Utilities/FileDialogLayout.h"
#include "Utilities/FileNameFormatter.h"
#include "Utilities/TemporaryCopies.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <chrono>
#include <future>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace K = PreferenceKeys;

namespace {

constexpr double fallbackScale = 2.0;

// The focused window's screen goes first, so with screens of different scales the one in use
// decides.
double screenScaleOnMainThread()
{
    QScreen* screen = nullptr;
    if (QWindow* window = QGuiApplication::focusWindow())
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : fallbackScale;
}

// Screens belong to the main thread; other threads ask it, and do not wait long for a main
// thread that is busy.
double mainScreenScale()
{
    // Without a GUI application there are no screens to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fallbackScale;
    if (QThread::currentThread() == qApp->thread())
        return screenScaleOnMainThread();
    // Shared with the queued call, which may run after the wait below has given up and this
    // function has returned; a promise on the stack would be gone by then.
    auto answer = std::make_shared<std::promise<double>>();
    auto future = answer->get_future();
    QMetaObject::invokeMethod(qApp, [answer] { answer->set_value(screenScaleOnMainThread()); }, Qt::QueuedConnection);
    // A main thread that is itself waiting for this one could never answer, so the limit also ends
    // that standstill.
    if (future.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
        return future.get();
    return fallbackScale;
}

// The flag tells the caller whether bytes encoded from the original image still match this one.
struct Prepared {
    QImage image;
    bool scaled = false;
};

// Reduces the image to one pixel per point when the setting asks for it. A given pixel scale is
// preferred to the screen's: with 2.0 the image is resized by 0.5.
Prepared retinaAdjusted(const QImage& image, std::optional<double> pixelScale, const Platform::DefaultsStore& defaults)
{
    if (!defaults.boolValue(K::retinaDownscale))
        return {image, false};
    const double scale = pixelScale ? *pixelScale : mainScreenScale();
    // Written as a negation so that NaN also leaves the image as it is.
    if (!(scale > 1.0))
        return {image, false};
    if (auto smaller = ImageExtensions::resized(image, 1.0 / scale, InterpolationQuality::high))
        return {*smaller, true};
    // A failed reduction saves the image at full size rather than losing the save.
    return {image, false};
}

double jpegQuality(const Platform::DefaultsStore& defaults) { return defaults.doubleValue(K::jpegQuality); }

QString fileName(const QString& stem, ImageFormat format) { return stem + QLatin1Char('.') + rawValue(format); }

QString templateName(const Preferences& preferences, const QDateTime& date)
{
    return FileNameFormatter::format(preferences.fileNameTemplate(), date);
}

// A file must hold the format its extension names: a name whose extension names another
// format, or none, gets the format's appended.
QString withExtensionOf(const QString& path, ImageFormat format)
{
    // An extension is added, never swapped: "a.jpg" saved as PNG keeps that whole name and gets
    // the PNG extension behind it, while "a.jpg" saved as JPEG stays unchanged.
    if (imageFormatFromFileExtension(QFileInfo(path).suffix()) == format)
        return path;
    return path + QLatin1Char('.') + rawValue(format);
}

QString nameFilter(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("PNG image (*.png)");
    case ImageFormat::jpeg:
        return QStringLiteral("JPEG image (*.jpeg *.jpg)");
    case ImageFormat::heic:
        return QStringLiteral("HEIC image (*.heic *.heif)");
    case ImageFormat::tiff:
        return QStringLiteral("TIFF image (*.tiff *.tif)");
    }
    return {};
}

bool sameFolder(const QString& a, const QString& b)
{
    // Compares cleaned absolute paths as text. "." and ".." parts drop out, but links are not
    // followed, so a folder and a link to it count as different.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Makes the folder and its missing parents; the errno of the step that failed, else 0.
int makeFolders(const QString& path)
{
    QStringList missing;
    QString current = QDir::cleanPath(path);
    // Climbs until something exists and puts each missing folder in front, so parents come first:
    // for /a/b/c with only /a present the list is /a/b, /a/b/c. exists() follows links, hence the
    // extra test, which stops the climb at a link whose target is gone.
    while (!QFileInfo::exists(current) && !QFileInfo(current).isSymLink()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        // The root is its own parent; without this the loop would not end there.
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& folder : std::as_const(missing)) {
        // EEXIST is no failure, since another process may have made the folder since the check.
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

struct SaveFolder {
    QString path;
    QString problem; // for the user; empty when the folder can be used
};

// The save folder for a new file. A chosen folder is never silently swapped for the default
// one: one that has gone away is made again, and one that cannot be used is named in the
// failure. The bookmark is the folder's absolute path (Preferences::saveFolderBookmark).
SaveFolder folderForNewFile(const Preferences& preferences)
{
    const auto bookmark = preferences.defaults().data(K::saveLocationBookmark);
    const QString chosen = bookmark ? QString::fromUtf8(*bookmark) : QString();
    // No bookmark, an empty one or a relative path means that no usable choice was stored.
    if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen))
        return {preferences.resolvedSaveDirectory(), {}};
    const QFileInfo info(chosen);
    // isDir() follows links, so a link to a folder is accepted here.
    if (info.isDir())
        return {chosen, {}};
    // What remains is a file or a link leading to no folder; making a folder of that name could
    // not succeed.
    if (info.exists() || info.isSymLink())
        return {chosen, QStringLiteral("The save folder ") + chosen + QStringLiteral(" is not a folder.")};
    if (const int code = makeFolders(chosen))
        return {chosen, QStringLiteral("The save folder ") + chosen + QStringLiteral(" could not be created: ")
                            + QString::fromLocal8Bit(std::strerror(code))};
    return {chosen, {}};
}

void reveal(const QString& path)
{
    if (auto workspace = Platform::services().find<Platform::Workspace>())
        workspace->revealInFileManager(path);
}

} // namespace

std::optional<QString> SaveService::saveToDefaultLocation(const QImage& image, const QDateTime& date,
                                                          std::optional<double> pixelScale,
                                                          const std::optional<QByteArray>& preEncodedPNG,
                                                          QString* failure)
{
    // Stores the reason if the caller wants it and gives back the empty result, so each early exit
    // is a single return. On success the caller's text is left untouched.
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    if (!ImageExtensions::isUsable(image))
        return fail(QStringLiteral("The image is empty or too large to save."));
    const Preferences preferences = Preferences::shared();
    const Platform::DefaultsStore& defaults = preferences.defaults();
    const SaveFolder folder = folderForNewFile(preferences);
    if (!folder.problem.isEmpty()) {
        Platform::logFailure(QStringLiteral("Morvex save failed: ") + folder.problem);
        return fail(folder.problem);
    }
    // Reduction comes before the choice of format because the automatic choice depends on the
    // pixel count: 2000 × 1000 at scale 2 becomes 1000 × 500, which falls below the JPEG
    // threshold.
    const Prepared prepared = retinaAdjusted(image, pixelScale, defaults);
    const ImageFormat format = resolvedFormat(prepared.image);

    std::optional<QByteArray> bytes;
    // Ready-made PNG bytes spare an encoding, but they show the image before any reduction. The
    // caller must pass bytes of this same image, as nothing here compares them.
    if (format == ImageFormat::png && !prepared.scaled && preEncodedPNG && !preEncodedPNG->isEmpty())
        bytes = *preEncodedPNG;
    else
        bytes = ImageExtensions::encoded(prepared.image, format, jpegQuality(defaults));
    if (!bytes)
        return fail(QStringLiteral("The image could not be encoded as ") + rawValue(format).toUpper() + QLatin1Char('.'));

    const auto result = AtomicFileWriter::createUnique(folder.path, fileName(templateName(preferences, date), format), *bytes);
    if (!result.path) {
        Platform::logFailure(QStringLiteral("Morvex save failed: ") + result.error);
        return fail(result.error);
    }
    return result.path;
}

ImageFormat SaveService::resolvedFormat(const QImage& image)
{
    // The transparency test reads pixels: only when the setting asks for it.
    const bool automatic = Preferences::shared().defaults().boolValue(K::saveFormatAuto);
    return resolvedFormat(image.size(), automatic && ImageExtensions::hasVisibleTransparency(image));
}

ImageFormat SaveService::resolvedFormat(QSize pixels, bool visiblyTransparent)
{
    const Platform::DefaultsStore& defaults = Preferences::shared().defaults();
    if (defaults.boolValue(K::saveFormatAuto)) {
        // Transparency is decided before size, because JPEG has no alpha channel.
        if (visiblyTransparent)
            return ImageFormat::png;
        // Widened before multiplying so large sizes cannot overflow an int. 1000 × 1000 reaches
        // the limit and gives JPEG; 999 × 1000 gives PNG.
        return qint64(pixels.width()) * pixels.height() >= 1'000'000 ? ImageFormat::jpeg : ImageFormat::png;
    }
    // An unset or unknown format name reads as PNG.
    return fromRawValue<ImageFormat>(defaults.string(K::imageFormat).value_or(QString())).value_or(ImageFormat::png);
}

// Writes an edited image over a file saved earlier. The file's extension decides the format,
// whatever the settings say now, and the same reduction applies as in a first save.
bool SaveService::overwrite(const QImage& image, const QString& path, std::optional<double> pixelScale)
{
    if (!ImageExtensions::isUsable(image))
        return false;
    const Preferences preferences = Preferences::shared();
    const QFileInfo target(path);
    // Only a file still directly in the current save folder is replaced. After the folder setting
    // changed or the file was moved away this returns false, and the editor's save then makes a
    // new file.
    if (!sameFolder(target.absolutePath(), preferences.resolvedSaveDirectory()) || !target.exists())
        return false;
    // Only an extension that names a format may be written; anything else would put bytes
    // of one format under another's name.
    const auto format = imageFormatFromFileExtension(target.suffix());
    if (!format)
        return false;
    const Prepared prepared = retinaAdjusted(image, pixelScale, preferences.defaults());
    const auto bytes = ImageExtensions::encoded(prepared.image, *format, jpegQuality(preferences.defaults()));
    if (!bytes)
        return false;
    const auto result = AtomicFileWriter::replace(path, *bytes);
    if (!result.path)
        Platform::logFailure(QStringLiteral("Morvex re-save failed: ") + result.error);
    return result.path.has_value();
}

// Unlike overwrite(), accepts a file in any folder and never reduces the image, so the file gets
// every pixel of the edit.
bool SaveService::overwriteFile(const QImage& image, const QString& path)
{
    if (!ImageExtensions::isUsable(image))
        return false;
    const QFileInfo target(path);
    if (!target.exists())
        return false;
    const auto format = imageFormatFromFileExtension(target.suffix());
    if (!format)
        return false;
    const auto bytes = ImageExtensions::encoded(image, *format, jpegQuality(Preferences::shared().defaults()));
    if (!bytes)
        return false;
    // The user opened this file, through a link too: the edit goes into the file it points at.
    const auto result = AtomicFileWriter::replace(target.canonicalFilePath(), *bytes);
    if (!result.path)
        Platform::logFailure(QStringLiteral("Morvex file overwrite failed: ") + result.error);
    return result.path.has_value();
}

// No reduction by pixel scale takes place here; the format follows the settings for the image's
// full size.
std::optional<QString> SaveService::writeTempImage(const QImage& image, const QDateTime& date)
{
    if (!ImageExtensions::isUsable(image))
        return std::nullopt;
    const ImageFormat format = resolvedFormat(image);
    const auto bytes = ImageExtensions::encoded(image, format, jpegQuality(Preferences::shared().defaults()));
    if (!bytes)
        return std::nullopt;
    return writeTempFile(*bytes, rawValue(format), date);
}

// The extension comes without its dot. Each call asks for a folder of its own, so the file can
// carry the plain template name without a number to tell it from others.
std::optional<QString> SaveService::writeTempFile(const QByteArray& data, const QString& ext, const QDateTime& date)
{
    const QString name = templateName(Preferences::shared(), date) + QLatin1Char('.') + ext;
    TemporaryCopies& copies = TemporaryCopies::shared();
    const auto folder = copies.newFolder();
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(AtomicFileWriter::fittedName(*folder, name));
    const auto written = AtomicFileWriter::replace(path, data).path;
    // A failed write would otherwise leave the new folder behind.
    if (!written)
        copies.remove(path); // its folder
    return written;
}

void SaveService::removeTempFile(const QString& path) { TemporaryCopies::shared().remove(path); }

void SaveService::removeTempFiles() { TemporaryCopies::shared().close(); }

void SaveService::removeLeftOverTempFiles() { TemporaryCopies::shared().removeLeftOvers(); }

// Returns as soon as the dialog is up; the outcome arrives through the callbacks. Cancelling calls
// neither of them. Format and quality come from the caller, not from the settings, and the image
// is not reduced.
void SaveService::saveWithPanel(const QImage& image, const QString& suggestedName, ImageFormat format, double quality,
                                QWidget* attachedTo, std::function<void(const QString&)> onSaved,
                                std::function<void(const QString& why)> onFailed)
{
    if (!ImageExtensions::isUsable(image))
        return;
    auto* dialog = new QFileDialog(attachedTo); // deleted when it finishes
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(format));
    dialog->setDefaultSuffix(rawValue(format));
    const QString folder = Preferences::shared().resolvedSaveDirectory();
    dialog->setDirectory(folder);
    dialog->selectFile(AtomicFileWriter::fittedName(folder, fileName(suggestedName, format)));
    FileDialogLayout::prepare(*dialog);
    // The image and callbacks are captured by value because this function has long returned when
    // the user answers. Copying a QImage shares its pixels, so it costs little. With the dialog as
    // context the connection ends with it.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, image, format, quality, onSaved, onFailed](int answer) {
        // The dialog is still emitting its signal, so it may be deleted only once control is back
        // in the event loop.
        dialog->deleteLater();
        const QStringList chosen = dialog->selectedFiles();
        if (answer != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
            return;
        const QString confirmed = chosen.first();
        const QString path = withExtensionOf(confirmed, format);
        const auto bytes = ImageExtensions::encoded(image, format, quality);
        if (!bytes) {
            if (onFailed)
                onFailed(QStringLiteral("The image could not be encoded as ") + rawValue(format).toUpper() + QLatin1Char('.'));
            return;
        }
        // The dialog asked before replacing only the name it showed; a name we extended
        // gets a fresh number rather than replacing a file nobody confirmed.
        const QFileInfo target(path);
        // An unchanged path was confirmed in the dialog and is replaced. If "a.jpg" was confirmed
        // for a PNG, the extended name goes through createUnique() instead.
        const auto result = path == confirmed ? AtomicFileWriter::replace(path, *bytes)
                                              : AtomicFileWriter::createUnique(target.absolutePath(), target.fileName(), *bytes);
        if (!result.path) {
            Platform::logFailure(QStringLiteral("Morvex save-as failed: ") + result.error);
            if (onFailed)
                onFailed(result.error);
            return;
        }
        reveal(*result.path);
        if (onSaved)
            onSaved(*result.path);
    });
    if (attachedTo) {
        dialog->open(); // window-modal on its window
    } else {
        // With no parent window to attach to, the dialog blocks the whole application and is
        // brought to the front explicitly.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

// Tries the opened source file first, then the file of an earlier save, then a new file in the
// save folder. Each failed attempt falls through to the next, and the failure text is filled only
// by the last one.
void SaveService::saveEditorImageInBackground(const QImage& image, const std::optional<QString>& sourceFile,
                                              const std::optional<QString>& existingSavedFile,
                                              std::optional<double> pixelScale,
                                              std::function<void(std::optional<QString> file, QString failure)> completion)
{
    // Everything is captured by value, since the caller's references may be gone when the worker
    // starts.
    editorSaveQueue().start([image, sourceFile, existingSavedFile, pixelScale, completion] {
        std::optional<QString> saved;
        QString failure;
        if (sourceFile && overwriteFile(image, *sourceFile))
            saved = sourceFile;
        else if (existingSavedFile && overwrite(image, *existingSavedFile, pixelScale))
            saved = existingSavedFile;
        else
            saved = saveToDefaultLocation(image, QDateTime::currentDateTime(), pixelScale, std::nullopt, &failure);
        // Queued to the application object so that the completion runs on its thread instead of
        // the worker's. Without an application there is no event loop to deliver it, and the
        // completion is not called.
        if (completion && QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [completion, saved, failure] { completion(saved, failure); }, Qt::QueuedConnection);
    });
}

void SaveService::removeLeftOverSideFiles()
{
    const auto bookmark = Preferences::shared().defaults().data(K::saveLocationBookmark);
    const auto chosen = bookmark ? Preferences::resolveSaveFolderBookmark(*bookmark) : std::nullopt;
    // The minimum age of one minute spares side files that a save in progress may still be
    // writing.
    AtomicFileWriter::removeStaleSideFiles(chosen.value_or(Preferences::defaultSaveDirectory()), std::chrono::minutes(1));
}

QThreadPool& SaveService::editorSaveQueue()
{
    static QThreadPool queue;
    static const bool configured = [] {
        queue.setObjectName(QStringLiteral("com.morvex.editor-save"));
        // One thread runs the saves in the order they were queued, so two saves of the same file
        // cannot overlap and the later edit ends up in it. The static initialiser sets this once,
        // before the first caller gets the queue.
        queue.setMaxThreadCount(1);
        return true;
    }();
    (void)configured;
    return queue;
}
