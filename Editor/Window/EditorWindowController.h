#pragma once

#include "Editor/Annotation.h"
#include "Editor/AnnotationList.h"
#include "Editor/EditorCallbacks.h"
#include "Editor/Window/EditorLayout.h"
#include "Editor/Window/EditorWindowEnvironment.h"
#include "Models/CaptureResult.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class EditorView;
class EditorViewModel;
class EditorWindow;

// One open editor: sizes and places its window for the image on the display under the pointer,
// builds the window's view model and view, and turns what the view reports into the opener's
// callbacks after recording each edit in the history and in the coordinator's record of the
// capture. Annotations cross its boundary in the pixels of the base image and live in the view
// model in display points. Made and shown by the editor window manager. Main thread only.
class EditorWindowController : public QObject {
    Q_OBJECT
public:
    struct Opening {
        CaptureResult result;
        QList<Annotation> initialAnnotations; // in the pixels of result.image
        std::optional<QUuid> editKey;
        std::optional<QString> sourceFile;
        EditorCallbacks callbacks;
    };

    // Builds the window hidden; `onClose` runs last when it closes.
    EditorWindowController(Opening opening, EditorWindowEnvironment environment,
                           std::function<void(EditorWindowController&)> onClose, QObject* parent = nullptr);
    ~EditorWindowController() override;

    EditorViewModel& viewModel() const { return *m_vm; }
    EditorView& view() const { return *m_view; }
    EditorWindow& window() const { return *m_window; }
    const std::optional<QUuid>& editKey() const { return m_editKey; }
    EditorCallbacks& callbacks() { return m_callbacks; }
    const EditorLayout::WindowSizes& sizes() const { return m_sizes; }

    // Closes the window through its close handling.
    void close();

    // The capture's stored edit, read after the window opened on the flattened picture: its
    // unannotated image and its annotations (in that image's pixels) take the picture's place,
    // while nothing has been done in the editor. Whether they were taken.
    bool adoptStoredEdit(const QImage& base, const QList<Annotation>& annotations);

    // Records a reported edit (annotations in display points) in the history and the
    // coordinator's record: the base is handed on only when it is new since the last record,
    // and to the coordinator only with annotations. Returns the base and the annotations in
    // its pixels.
    struct Recorded {
        QImage base;
        AnnotationList annotations;
    };
    Recorded recordEdit(const QImage& image, const QList<Annotation>& annotations, const std::optional<QString>& savedFile);

    // The title of a capture's window: the opened file's name, else the file-name template
    // applied to the capture's date.
    static QString title(const CaptureResult& result, const std::optional<QString>& sourceFile);

private:
    void reportEdited(const QImage& image, const QList<Annotation>& annotations);
    void reportSaved(const QImage& image, const QList<Annotation>& annotations, const std::optional<QString>& file);
    void reportCopied();
    void windowWillClose();
    void place(const std::optional<Platform::DisplayInfo>& display);

    EditorWindowEnvironment m_env;
    QUuid m_captureID;
    std::optional<QUuid> m_editKey;
    EditorCallbacks m_callbacks;
    std::function<void(EditorWindowController&)> m_onClose;
    QImage m_lastRecordedBase;
    EditorLayout::WindowSizes m_sizes;
    // The view model outlives the window and its view, which hold it.
    std::unique_ptr<EditorViewModel> m_vm;
    std::unique_ptr<EditorWindow> m_window;
    EditorView* m_view = nullptr;
};
