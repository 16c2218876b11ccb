#pragma once

#include "Editor/Annotation.h"
#include "Editor/Window/EditorOutputServices.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class EditorViewModel;
class QWidget;

// The ways an edit leaves the editor: Save, Save As, Copy (closing or staying open), Done and a
// commit asked for from outside. Each ends inline typing, flattens the edit once and reports it
// through the three reports. A file that cannot be written stops the flow where it stands: the
// window stays open, nothing is reported as saved, and the notice says why. Saves run one after
// another, each starting from the file the one before it wrote. Main thread only.
class EditorOutputFlows : public QObject {
    Q_OBJECT
public:
    using Annotations = QList<Annotation>;

    EditorOutputFlows(EditorViewModel& model, EditorOutputServices services, QObject* parent = nullptr);
    ~EditorOutputFlows() override;

    // The reports, in display coordinates: the edit is finished; it was saved (or handed out)
    // and the editor stays open; the image went to the clipboard.
    std::function<void(const QImage& image, const Annotations& annotations)> onDone;
    std::function<void(const QImage& image, const Annotations& annotations, const std::optional<QString>& file)> onSaved;
    std::function<void()> onCopied;

    // The editor's window: the save dialog's owner and where the notices show; the flows that
    // finish the edit close it; a copy that stays open confirms itself.
    std::function<QWidget*()> window;
    std::function<void()> closeWindow;
    std::function<void()> confirmCopied;

    // Ctrl+S: written in the background; reports once written.
    void performSave();
    // Ctrl+Shift+S: the save dialog; reports and closes once a file is written.
    void saveAs();
    // Ctrl+C (closing) and the Copy button (staying open while Alt is held).
    void copyImageAndConfirm(bool stayOpen);
    // Done: Copy, closing.
    void commitDone();
    // The editor window manager's commit: reports, copies when asked; the caller closes.
    // Whether it ran.
    bool externalCommit(bool copy);

    // An editor opened on a file writes it back: over the file, else over the file saved
    // before, else a new file. Nothing, with why, when every write failed.
    std::optional<QString> writeToDisk(const QImage& image, QString* failure);

    // Saves written or waiting to be.
    int pendingSaves() const;

private:
    struct SaveChain;

    void endTextEditing();
    QImage flattened() const;
    // Writes the opened file back when there is one; false (having said why) when it could not.
    bool writeBackOpenedFile(const QImage& image);
    void failed(const QString& why);
    // Starts the next waiting save once the one before it has reported.
    static void advance(const std::shared_ptr<SaveChain>& chain);

    EditorViewModel& m_vm;
    EditorOutputServices m_services;
    std::shared_ptr<SaveChain> m_saves;
};
