#include "App/FileEditorOpener.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "QuickAccess/RefusedFilesToast.h"
#include "QuickAccess/ToastInterface.h"
#include "Settings/PreferenceKeys.h"
#include "Utilities/DefaultImageEditor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace {

// Two spellings of one path are one file; links are not followed.
QString standardisedPath(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QHash<QString, QUuid>& sessionKeys()
{
    static QHash<QString, QUuid> keys;
    return keys;
}

void offerAlwaysOpenNudge()
{
    auto& defaults = Platform::services().get<Platform::DefaultsStore>();
    if (defaults.boolValue(PreferenceKeys::defaultEditorNudgeShown))
        return;
    if (DefaultImageEditor::isDefault())
        return;
    defaults.set(PreferenceKeys::defaultEditorNudgeShown, true);

    const FileEditorOpener::Neighbours& n = FileEditorOpener::neighbours();
    if (!n.toasts)
        return;
    ToastContent content;
    content.message = FileEditorOpener::nudgeMessage;
    content.detail = QStringLiteral("Double-clicking an image will open it here, ready to edit.");
    content.icon = QStringLiteral("photo");
    content.iconTint = Theme::Colors::accent().current();
    content.actions.push_back(ToastAction{QUuid::createUuid(), QStringLiteral("Always open"), [] { DefaultImageEditor::set(true); }});
    content.detailStyle = ToastDetailStyle::preview;
    n.toasts->present(content, n.displayUnderPointer ? n.displayUnderPointer() : std::nullopt, true);
}

void openInEditor(const QString& path, const QImage& image)
{
    QUuid& key = sessionKeys()[standardisedPath(path)];
    if (key.isNull())
        key = QUuid::createUuid();

    CaptureResult result;
    result.id = key;
    result.image = image;
    result.mode = CaptureMode::area;
    result.displayID = std::nullopt;
    result.date = QDateTime::currentDateTime();
    result.pixelScale = 1;
    if (EditorWindowManagerInterface* editors = FileEditorOpener::neighbours().editors)
        editors->open(result, {}, key, path);
}

// One call of open(): its files in order, and what became of them.
struct Request {
    QStringList paths;
    qsizetype next = 0;
    QList<std::pair<QString, QString>> refused; // path, why
    qsizetype left = 0;                         // files beyond the burst's share, never read
    bool openedAny = false;
};

struct Decoded {
    std::optional<QImage> image;
    QString refusal;
};

// The requests in arrival order; one file is read at a time, on a thread of its own.
struct Queue {
    std::deque<Request> requests;
    bool reading = false;
    quint64 generation = 0; // bumped by a cancel: a read still running belongs to nobody
    int takenInBurst = 0;   // files taken up since the queue was last empty
    QThreadPool reader;
    Queue() { reader.setMaxThreadCount(1); }
};

Queue& queue()
{
    static Queue q;
    return q;
}

void finish(const Request& request)
{
    const FileEditorOpener::Neighbours& n = FileEditorOpener::neighbours();
    if (!request.refused.isEmpty() || request.left > 0) {
        // Said rather than the offer, which then waits for a request that opens cleanly.
        if (n.toasts)
            n.toasts->present(FileEditorOpener::refusalToast(request.refused, request.left),
                              n.displayUnderPointer ? n.displayUnderPointer() : std::nullopt, true);
        return;
    }
    if (request.openedAny)
        offerAlwaysOpenNudge();
}

void delivered(const QString& path, quint64 generation, const Decoded& decoded);

void pump()
{
    Queue& q = queue();
    while (!q.reading && !q.requests.empty()) {
        Request& request = q.requests.front();
        if (request.next < request.paths.size() && q.takenInBurst == FileEditorOpener::maximumFilesAtOnce) {
            request.left += request.paths.size() - request.next;
            request.next = request.paths.size();
        }
        if (request.next == request.paths.size()) {
            Request done = std::move(request);
            q.requests.pop_front();
            if ((!done.refused.isEmpty() || done.left > 0) && !q.requests.empty()) {
                // A burst of requests names what it refused and left once, at its end.
                Request& next = q.requests.front();
                next.refused = done.refused + next.refused;
                next.left += done.left;
                continue;
            }
            if (q.requests.empty())
                q.takenInBurst = 0;
            finish(done);
            continue;
        }
        ++q.takenInBurst;
        const QString path = request.paths.at(request.next++);
        q.reading = true;
        // The room left beside the other editors' pictures; the file's own editor, open
        // already, only comes forward.
        const FileEditorOpener::Neighbours& n = FileEditorOpener::neighbours();
        const qint64 open = n.openEditorPixels ? n.openEditorPixels(sessionKeys().value(standardisedPath(path))) : 0;
        const qint64 room = std::max<qint64>(0, FileEditorOpener::maximumEditorPixels - open);
        (void)QtConcurrent::run(&q.reader, [path, room, generation = q.generation] {
            Decoded decoded;
            decoded.image = FileEditorOpener::loadImage(path, &decoded.refusal, room);
            // Always through the event loop, even when the read ends before open() returns:
            // run inside open(), a burst's first request would end before the rest arrived.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [path, generation, decoded] { delivered(path, generation, decoded); }, Qt::QueuedConnection);
        });
    }
}

void delivered(const QString& path, quint64 generation, const Decoded& decoded)
{
    Queue& q = queue();
    q.reading = false;
    if (generation != q.generation) {
        pump();
        return;
    }
    Request& request = q.requests.front();
    if (decoded.image) {
        openInEditor(path, *decoded.image);
        request.openedAny = true;
    } else {
        Platform::logFailure(QStringLiteral("Morvex could not open image file: ") + path);
        request.refused.append({path, decoded.refusal});
    }
    pump();
}

} // namespace

FileEditorOpener::Neighbours& FileEditorOpener::neighbours()
{
    static Neighbours n;
    return n;
}

std::optional<QImage> FileEditorOpener::loadImage(const QString& path, QString* refusal, qint64 room)
{
    return ImageDecoder::decodeFile(path, ImageDecoder::Orientation::upright, refusal, room);
}

void FileEditorOpener::open(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    Request request;
    QSet<QString> named;
    for (const QUrl& url : files) {
        const QString path = url.toLocalFile();
        const QString standardised = standardisedPath(path);
        if (named.contains(standardised))
            continue; // one editor, brought forward again
        named.insert(standardised);
        request.paths.append(path);
    }
    queue().requests.push_back(std::move(request));
    pump();
}

void FileEditorOpener::cancelPending()
{
    Queue& q = queue();
    q.requests.clear();
    q.takenInBurst = 0;
    ++q.generation;
    // Its delivery, left for an event loop that may not run again, then belongs to nobody.
    q.reader.waitForDone();
}

bool FileEditorOpener::isIdle()
{
    const Queue& q = queue();
    return !q.reading && q.requests.empty();
}

ToastContent FileEditorOpener::refusalToast(const QList<std::pair<QString, QString>>& refused, qsizetype left)
{
    if (left > 0) {
        const QString leftOut = QStringLiteral("%1 more were not opened: Morvex opens up to %2 files at a time.")
                                    .arg(left)
                                    .arg(maximumFilesAtOnce);
        ToastContent content;
        if (refused.isEmpty()) {
            content.icon = QStringLiteral("exclamationmark.triangle.fill");
            content.iconTint = Theme::Colors::error().current();
            content.message = QStringLiteral("Opened the first %1 files").arg(maximumFilesAtOnce);
            content.detail = leftOut;
        } else {
            content = refusalToast(refused);
            content.detail = content.detail.value_or(QString()) + QLatin1Char(' ') + leftOut;
        }
        content.failure = true;
        content.detailStyle = ToastDetailStyle::preview;
        return content;
    }
    ToastContent content = RefusedFilesToast::make(refused, QStringLiteral(" could not be opened"), QStringLiteral("files"));
    content.failure = true;
    return content;
}
