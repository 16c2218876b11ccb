#pragma once

#include "Editor/AnnotationList.h"
#include "History/HistoryEntry.h"
#include "Models/CaptureResult.h"

#include <QDateTime>
#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

class EditorWindowManagerInterface;
class QuickAccessInterface;
struct ToastContent;

// What a history card does with its capture: reopen it (as a card, and in the editor), copy,
// edit, save or show the saved file, pin, delete, and the file a drag hands out. Operations
// that hand the capture elsewhere close the strip through `dismiss`; saving, deleting and
// dragging leave it open. Each waits for the images it needs and reopening and editing for the
// stored annotations too, all read off the main thread; what waits is dropped should `context`
// go first. Main thread.
class HistoryCardActions {
public:
    struct Environment {
        // The images as the history's reads give them: null when they give none.
        std::function<QFuture<QImage>(const HistoryEntry&)> fullImage;
        std::function<QFuture<QImage>(const HistoryEntry&)> baseImage;
        // The entry's stored annotations over a base of that size, read off the main thread;
        // `done` runs on the main thread while `context` lives (none: the application's).
        std::function<void(const HistoryEntry&, QSize baseSize, QObject* context, std::function<void(const StoredAnnotations&)> done)>
            readAnnotations;
        // The file of the entry's unannotated image in the history folder.
        std::function<QString(const HistoryEntry&)> baseImageFile;
        std::function<bool(const QString& path)> fileExists;
        std::function<void(const QImage&)> copyImage;
        QuickAccessInterface* quickAccess = nullptr;
        EditorWindowManagerInterface* editors = nullptr;
        // The display under the pointer, else the main one; none without displays.
        std::function<std::optional<DisplayId>()> targetDisplay;
        // The display under the pointer only.
        std::function<std::optional<DisplayId>()> displayUnderPointer;
        std::function<void(const ToastContent&, std::optional<DisplayId>, bool sound)> presentToast;
        std::function<std::optional<QString>(const QImage&, const QDateTime&, double pixelScale)> saveToDefaultLocation;
        std::function<void(const QString& path, const QUuid& id)> setSavedPath;
        std::function<void(const QString& path)> reveal;
        std::function<void(const QImage&, double pixelScale, std::optional<DisplayId>)> pin;
        std::function<void(const QUuid&)> deleteEntry;
        std::function<void(const QUuid&)> markReused;
        // Copies handed to other applications, each in a fresh private folder.
        std::function<std::optional<QString>(const QImage&, const QDateTime&)> writeTempImage;
        std::function<std::optional<QString>(const QByteArray&, const QString& extension, const QDateTime&)> writeTempFile;
        std::function<QDateTime()> now;
        // Runs `work` after that many milliseconds on the main thread while `context` lives.
        std::function<void(int milliseconds, QObject* context, std::function<void()> work)> after;
    };

    // The reuse mark of a copy waits until the strip has been asked to close.
    static constexpr int reuseDelayMilliseconds = 200;

    HistoryCardActions(HistoryEntry entry, Environment& environment, std::function<void()> dismiss, QObject* context);

    void open();
    void restore();
    void copy();
    void edit();
    void save();
    void pin();
    void deleteEntry();
    // The file a drag of the card hands out, made off the main thread: always a private copy,
    // never the history's own file (a move would take it away from the history); none when no
    // copy can be written.
    QFuture<std::optional<QString>> dragFile() const;

    // The entry's capture with that image: its history id, its mode (area when unknown).
    CaptureResult capture(const QImage& image) const;
    // Set and present on disk now.
    std::optional<QString> savedFile() const;
    bool isSaved() const { return savedFile().has_value(); }

    struct EditSession {
        CaptureResult base;
        AnnotationList annotations;
    };
    // The base image and the stored annotations over it, to edit them again; none without
    // either. `then` runs once they are read, a refused file said in a toast first.
    void withEditSession(std::function<void(const std::optional<EditSession>&)> then);

    const HistoryEntry& entry() const { return m_entry; }
    void setEntry(HistoryEntry entry) { m_entry = std::move(entry); }

private:
    void reopen(bool thenEdit);
    // Runs `use` with the full image once it is read; nothing when there is none.
    void withFullImage(std::function<void(const QImage&)> use);

    HistoryEntry m_entry;
    Environment& m_env;
    std::function<void()> m_dismiss;
    QObject* m_context;
};
