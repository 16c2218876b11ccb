#pragma once

#include "Editor/EditorWindowManagerInterface.h"
#include "Editor/Window/EditorWindowEnvironment.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

class EditorWindowController;
class QWindow;

// Owns every editor window of the process and is the one way the rest of Morvex opens the
// editor: after a capture, from a preview card, the history, a pin or an opened file. It keeps
// at most one editor per key, and keeps the active editor window above the other windows while
// Morvex is the active application. An editor opened without annotations on a capture of the
// history that has stored ones opens on the picture as given at once; the stored annotations
// are read off the main thread and, while the editor is untouched, take its place with their
// unannotated image (a file that cannot be used is said, and the editor stays as it is). Made
// once by the composition root. Main thread only.
class EditorWindowManager : public QObject, public EditorWindowManagerInterface {
    Q_OBJECT
public:
    explicit EditorWindowManager(EditorWindowEnvironment environment, QObject* parent = nullptr);
    ~EditorWindowManager() override;

    EditorWindowEnvironment& environment() { return m_env; }

    void open(const CaptureResult& result, const AnnotationList& initialAnnotations, const std::optional<QUuid>& key,
              const std::optional<QString>& sourceFile) override;
    EditorViewModel* open(const CaptureResult& result, const AnnotationList& initialAnnotations,
                          const std::optional<QUuid>& key, const std::optional<QString>& sourceFile,
                          EditorCallbacks callbacks) override;
    void close(const QUuid& key) override;
    // Only a commit that ran closes its editor and counts as done.
    bool commitAndClose(const QUuid& key, bool copy) override;

    // The key of every open editor that has one.
    QSet<QUuid> openEditorKeys() const;
    // The pixels of the pictures the open editors hold, but for the editor under `except`.
    qint64 openPixels(const QUuid& except = {}) const;
    // The open editors, in the order they were opened.
    const QList<EditorWindowController*>& controllers() const { return m_controllers; }

    // The editor windows shown or minimised, for the tray menu's list.
    struct OpenWindow {
        QString title; // "Untitled" for an empty one
        bool isActive = false;
        std::function<void()> bringForward;
    };
    QList<OpenWindow> openWindows();

    // Stored annotations are being read for an editor that opened.
    bool isRestoring() const { return m_restoring > 0; }

    // A window became the focus window (none: Morvex is no longer active).
    void applyKeyState(QWindow* newKey);
    // Every editor window back among the others.
    void parkAll();

private:
    EditorWindowController* controller(const QUuid& key) const;
    void restoreFromHistory(EditorWindowController& controller, const QUuid& id);
    void setAbove(EditorWindowController& controller, bool above);
    void bringForward(EditorWindowController& controller);
    bool applicationIsActive() const;

    EditorWindowEnvironment m_env;
    QList<EditorWindowController*> m_controllers; // children of the manager
    QHash<const EditorWindowController*, bool> m_above;
    int m_restoring = 0;
};
