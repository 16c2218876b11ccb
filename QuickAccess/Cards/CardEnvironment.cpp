/*
 * Fills a CardEnvironment with closures over the application's services. The window server and the
 * workspace are looked up at each call and may be absent, while the default opener is looked up
 * once, when the environment is made. Encoding, rotating, searching for QR codes and rewriting
 * saved files are handed to workers; the worker closures own copies of their inputs, so the caller
 * need not keep those alive.
 */
#include "QuickAccess/Cards/CardEnvironment.h"

#include "Capture/CaptureChrome.h"
#include "DesignSystem/ReduceMotion.h"
#include "History/CaptureHistoryStore.h"
#include "History/OpenCapturesRegistry.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "QuickAccess/Toasts/ToastTimerScheduler.h"
#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Capture/Imaging/PngWriter.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/TextRecognizer.h"
#include "Platform/DefaultOpener.h"
#include "Platform/Workspace.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/SaveService.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Null when there is no window server, so each caller tests the result and has an answer of its
// own for that case.
std::shared_ptr<Platform::WindowServer> server()
{
    return Platform::services().find<Platform::WindowServer>();
}

// Rewrites of saved files go one at a time, so a later picture is never overtaken.
QThreadPool& rewriteQueue()
{
    // Made on first use, and the application object has to exist by then to become its parent.
    // Only the pointer is static: the pool goes with the application, and its destructor waits for
    // the rewrites still queued.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance()); // lives as long as the application
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

CardEnvironment CardEnvironment::system()
{
    CardEnvironment env;
    env.scheduler = std::make_shared<ToastTimerScheduler>();
    env.now = [] { return QDateTime::currentDateTime(); };
    env.displays = [] {
        const auto s = server();
        // Without a window server the list is empty, so code that goes through the displays simply
        // finds none.
        return s ? s->displays() : QList<Platform::DisplayInfo>();
    };
    env.screenSpace = [] {
        const auto s = server();
        return s ? s->screenSpace() : Platform::ScreenSpace::current();
    };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    env.registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    env.refreshOpenCaptures = [] { OpenCapturesRegistry::shared().refresh(); };
    env.showSavedToast = [](const QString& path, std::optional<DisplayId> display) {
        ToastController::shared().showSaved(path, display);
    };
    env.showSaveFailedToast = [](const QString& why, std::optional<DisplayId> display) {
        // The last argument asks for the sound, as in presentToast below.
        ToastController::shared().present(ToastController::saveFailure(why), display, true);
    };
    env.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale,
                                   const std::optional<QByteArray>& png) {
        CaptureCard::SaveOutcome outcome;
        // The call writes its reason into outcome.error, so the file and the reason for having
        // none travel back together.
        outcome.file = SaveService::saveToDefaultLocation(image, date, pixelScale, png, &outcome.error);
        return outcome;
    };
    env.setHistorySavedPath = [](const QString& path, const QUuid& id) { CaptureHistoryStore::shared().setSavedPath(path, id); };
    env.reveal = [](const QString& path) {
        // Without a workspace the request is dropped and the caller is not told.
        if (const auto workspace = Platform::services().find<Platform::Workspace>())
            workspace->revealInFileManager(path);
    };
    env.copyImage = [](const EncodedImage& image) {
        // The bytes go on the clipboard as they are; the pixels only while there are none yet.
        ClipboardService::copyInBackground(image.holdsPixels() ? image.pixelsNow() : QImage(), image.png());
    };
    env.copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // To the caller this is the same answer as a text that did not arrive on the clipboard.
        if (!clipboard)
            return false;
        clipboard->setText(text);
        // Read back: where the clipboard could not be taken over, the text is not there.
        return clipboard->text() == text;
    };
    env.presentToast = [](const ToastContent& content, std::optional<DisplayId> display, bool sound) {
        ToastController::shared().present(content, display, sound);
    };
    env.encodePNG = [](const QImage& image) {
        // Copying a QImage shares its pixels until one side writes to them, so the worker gets its
        // own handle without a copy of the frame.
        return CaptureWorkers::shared().run([image] { return PngWriter::encode(image); });
    };
    env.resolvedFormat = [](QSize pixels, bool visiblyTransparent) { return SaveService::resolvedFormat(pixels, visiblyTransparent); };
    env.writeTempImage = [](const QImage& image, const QDateTime& date) { return SaveService::writeTempImage(image, date); };
    env.writeTempFile = [](const QByteArray& data, const QString& ext, const QDateTime& date) {
        return SaveService::writeTempFile(data, ext, date);
    };
    env.removeTempFile = [](const QString& path) { SaveService::removeTempFile(path); };
    env.inBackground = [](std::function<std::optional<QString>()> work) { return CaptureWorkers::shared().run(std::move(work)); };
    env.recognize = [](const QImage& image) { return OCR::TextRecognizer::shared().recognize(image); };
    env.overwriteSaved = [](const QImage& image, const QString& path, double pixelScale) {
        // The pool's single thread takes these in the order they were asked for: after two quick
        // changes to one card, the file ends with the second picture. The future finishes only
        // once the rewrites queued before it are done.
        return QtConcurrent::run(&rewriteQueue(), [image, path, pixelScale] { return SaveService::overwrite(image, path, pixelScale); });
    };
    env.rotate = [](const QImage& image, bool clockwise) {
        return CaptureWorkers::shared().run([image, clockwise] { return ImageExtensions::rotated90(image, clockwise); });
    };
    // One search at a time on the capture road's workers: a burst of cards has no more than one
    // frame decoded for its searches, and that one only as the grey the readers search (a
    // quarter of its colour pixels) while the search runs.
    env.detectQRCodes = [](const EncodedImage& image, bool fullPass, bool tilePass) {
        // Runs on the in-order workers and not on the shared ones used for encoding and rotating,
        // so a long search does not take a place in that queue.
        return CaptureWorkers::sharedInOrder().run([image, fullPass, tilePass] {
            // The colour image is a temporary, let go at the end of this statement and before the
            // search starts. A frame of 4000 by 3000 pixels takes 48 MB at four bytes a pixel, but
            // 12 MB as grey.
            const QImage grey = image.pixelsNow().convertToFormat(QImage::Format_Grayscale8);
            QStringList payloads;
            for (const auto& code : OCR::QRCodeDetector::detectCodesSync(grey, fullPass, tilePass))
                payloads.append(code.payload);
            return payloads;
        });
    };
    // Without an opener ownApplicationId keeps the value it was constructed with.
    if (const auto opener = Platform::services().find<Platform::DefaultOpener>())
        env.ownApplicationId = opener->ownApplication();
    return env;
}
