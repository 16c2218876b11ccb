#include "App/FileEditorOpener.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "QuickAccess/ToastInterface.h"
#include "Settings/PreferenceKeys.h"
#include "Utilities/DefaultImageEditor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace {

constexpr int kNamesInDetail = 3;

// Two spellings of one path share a key; links are not followed.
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
    const QString standardised = QDir::cleanPath(QDir(path).absolutePath());
    QUuid& key = sessionKeys()[standardised];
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
    if (!request.refused.isEmpty()) {
        // Said rather than the offer, which then waits for a request that opens cleanly.
        if (n.toasts)
            n.toasts->present(FileEditorOpener::refusalToast(request.refused),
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
        if (request.next == request.paths.size()) {
            Request done = std::move(request);
            q.requests.pop_front();
            if (!done.refused.isEmpty() && !q.requests.empty()) {
                // A burst of requests names what it refused once, at its end.
                q.requests.front().refused = done.refused + q.requests.front().refused;
                continue;
            }
            finish(done);
            continue;
        }
        const QString path = request.paths.at(request.next++);
        q.reading = true;
        (void)QtConcurrent::run(&q.reader, [path, generation = q.generation] {
            Decoded decoded;
            decoded.image = FileEditorOpener::loadImage(path, &decoded.refusal);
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

QString quotedName(const QString& path) { return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”"); }

} // namespace

FileEditorOpener::Neighbours& FileEditorOpener::neighbours()
{
    static Neighbours n;
    return n;
}

std::optional<QImage> FileEditorOpener::loadImage(const QString& path, QString* refusal)
{
    return ImageDecoder::decodeFile(path, ImageDecoder::Orientation::upright, refusal);
}

void FileEditorOpener::open(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    Request request;
    for (const QUrl& url : files)
        request.paths.append(url.toLocalFile());
    queue().requests.push_back(std::move(request));
    pump();
}

void FileEditorOpener::cancelPending()
{
    Queue& q = queue();
    q.requests.clear();
    ++q.generation;
    // Its delivery, left for an event loop that may not run again, then belongs to nobody.
    q.reader.waitForDone();
}

bool FileEditorOpener::isIdle()
{
    const Queue& q = queue();
    return !q.reading && q.requests.empty();
}

ToastContent FileEditorOpener::refusalToast(const QList<std::pair<QString, QString>>& refused)
{
    ToastContent content;
    content.icon = QStringLiteral("exclamationmark.triangle.fill");
    content.iconTint = Theme::Colors::error().current();
    if (refused.size() == 1) {
        content.message = quotedName(refused.first().first) + QStringLiteral(" could not be opened");
        content.detail = refused.first().second;
        return content;
    }
    content.message = QStringLiteral("%1 files could not be opened").arg(refused.size());
    QStringList names;
    for (qsizetype i = 0; i < refused.size() && i < kNamesInDetail; ++i)
        names.append(quotedName(refused.at(i).first));
    QString detail = names.join(QStringLiteral(", "));
    if (refused.size() > kNamesInDetail)
        detail += QStringLiteral(" and %1 more").arg(refused.size() - kNamesInDetail);
    content.detail = detail;
    return content;
}
