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

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QUuid>

namespace {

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

} // namespace

FileEditorOpener::Neighbours& FileEditorOpener::neighbours()
{
    static Neighbours n;
    return n;
}

std::optional<QImage> FileEditorOpener::loadImage(const QString& path)
{
    return ImageDecoder::decodeFile(path, ImageDecoder::Orientation::upright);
}

void FileEditorOpener::open(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    bool openedAny = false;
    for (const QUrl& url : files) {
        const QString path = url.toLocalFile();
        const std::optional<QImage> image = loadImage(path);
        if (!image) {
            Platform::logFailure(QStringLiteral("Morvex could not open image file: ") + path);
            continue;
        }
        const QString standardised = QDir::cleanPath(QDir(path).absolutePath());
        QUuid& key = sessionKeys()[standardised];
        if (key.isNull())
            key = QUuid::createUuid();

        CaptureResult result;
        result.id = key;
        result.image = *image;
        result.mode = CaptureMode::area;
        result.displayID = std::nullopt;
        result.date = QDateTime::currentDateTime();
        result.pixelScale = 1;
        if (EditorWindowManagerInterface* editors = neighbours().editors)
            editors->open(result, {}, key, path);
        openedAny = true;
    }
    if (openedAny)
        offerAlwaysOpenNudge();
}
