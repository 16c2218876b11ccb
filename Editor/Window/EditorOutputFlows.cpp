/*
 * Carries an edited image out of the editor: saving, saving under a chosen name, copying, and
 * finishing. Each flow first ends text editing and then flattens, so text still being typed is
 * part of the result. performSave() queues snapshots on a shared SaveChain that writes one at a
 * time; the copying and finishing flows write an opened file back directly through writeToDisk().
 * The model's savedFile is the shared state that tells later writes which file to reuse.
 */
#include "Editor/Window/EditorOutputFlows.h"

#include "Editor/EditorCanvasInterface.h"
#include "Editor/EditorViewModel.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/FileNameFormatter.h"

#include <QFileInfo>
#include <QPointer>

#include <deque>

// The saves of one editor, which may outlive it: a save still waiting when the window closes is
// written all the same, from the file the one before it wrote.
struct EditorOutputFlows::SaveChain {
    struct Request {
        QImage image;
        Annotations annotations;
    };
    // Holds saves not yet started; the one being written has left the queue and is marked by
    // `writing`.
    std::deque<Request> waiting;
    bool writing = false;
    // What the next save starts from once the editor is gone.
    std::optional<QString> sourceFile;
    std::optional<QString> savedFile;
    double pixelScale = 1;
    EditorOutputServices services;
    // Becomes null once the editor's flows are destroyed, which is how the chain knows to rely on
    // its own fields.
    QPointer<EditorOutputFlows> flows;
};

EditorOutputFlows::EditorOutputFlows(EditorViewModel& model, EditorOutputServices services, QObject* parent)
    : QObject(parent), m_vm(model), m_services(std::move(services)), m_saves(std::make_shared<SaveChain>())
{
    m_saves->services = m_services;
    m_saves->flows = this;
}

// Hands the model's last state to the chain, which a running save's callback may still keep alive.
// The model is read here, so it must outlive this object.
EditorOutputFlows::~EditorOutputFlows()
{
    m_saves->sourceFile = m_vm.sourceFile;
    m_saves->savedFile = m_vm.savedFile;
    m_saves->pixelScale = m_vm.capturePixelScale();
}

int EditorOutputFlows::pendingSaves() const { return int(m_saves->waiting.size()) + (m_saves->writing ? 1 : 0); }

void EditorOutputFlows::endTextEditing()
{
    if (EditorCanvasInterface* canvas = m_vm.canvasView())
        canvas->finishTextEditing();
}

// Falls back to the base image when flattening yields nothing.
QImage EditorOutputFlows::flattened() const { return m_vm.flattened().value_or(m_vm.baseImage()); }

void EditorOutputFlows::failed(const QString& why)
{
    if (m_services.showSaveFailure)
        m_services.showSaveFailure(why.isEmpty() ? QStringLiteral("The image could not be written.") : why,
                                   window ? window() : nullptr);
}

void EditorOutputFlows::performSave()
{
    endTextEditing();
    // A snapshot of this moment: edits made while the save waits do not enter it.
    SaveChain::Request request{flattened(), m_vm.annotations()};
    m_vm.setSelectedIDs({});
    m_vm.lastCommittedID.reset();
    m_saves->waiting.push_back(std::move(request));
    advance(m_saves);
}

// Starts the next waiting save, if none is running. Static in effect: it works on the chain alone
// and touches the flows only while they exist.
void EditorOutputFlows::advance(const std::shared_ptr<SaveChain>& chain)
{
    if (chain->writing || chain->waiting.empty() || !chain->services.saveInBackground)
        return;
    SaveChain::Request request = std::move(chain->waiting.front());
    chain->waiting.pop_front();
    // Read at the start of each write and not when queued, because an earlier save or a save under
    // a new name may have changed savedFile since.
    if (EditorOutputFlows* flows = chain->flows) {
        chain->sourceFile = flows->m_vm.sourceFile;
        chain->savedFile = flows->m_vm.savedFile;
        chain->pixelScale = flows->m_vm.capturePixelScale();
    }
    // Set before the call, so that a service which calls back immediately finds the flag set and
    // can clear it.
    chain->writing = true;
    // Copied out first: the callback's capture moves from `request`, and the order in which
    // arguments are evaluated is not fixed.
    const QImage image = request.image;
    chain->services.saveInBackground(
        image, chain->sourceFile, chain->savedFile, chain->pixelScale,
        [chain, request = std::move(request)](const EditorOutputServices::SaveOutcome& outcome) {
            chain->writing = false;
            // This is what makes two queued saves share one file: the first creates it and the
            // second receives it as savedFile, even with the editor gone. A failure keeps the
            // earlier path.
            if (outcome.file)
                chain->savedFile = outcome.file;
            if (EditorOutputFlows* flows = chain->flows) {
                if (outcome.file) {
                    flows->m_vm.savedFile = outcome.file;
                    if (flows->onSaved)
                        flows->onSaved(request.image, request.annotations, outcome.file);
                } else {
                    flows->failed(outcome.failure);
                }
            }
            // Runs after success and failure alike, so one failed save does not hold up the rest.
            advance(chain);
        });
}

void EditorOutputFlows::saveAs()
{
    endTextEditing();
    const QImage image = flattened();
    const ImageFormat format = m_services.resolvedFormat ? m_services.resolvedFormat(image) : ImageFormat::png;
    const Preferences preferences = Preferences::shared();
    // The clock can be supplied by the services; the suggested name is formatted from it.
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const QString stem = FileNameFormatter::format(preferences.fileNameTemplate(), now);
    const double quality = preferences.defaults().doubleValue(PreferenceKeys::jpegQuality);
    if (!m_services.saveWithPanel)
        return;
    QPointer<EditorOutputFlows> self(this);
    m_services.saveWithPanel(
        image, stem, format, quality, window ? window() : nullptr,
        [self, image](const QString& path) {
            // The panel may be answered after the editor is gone, and then nothing is left to
            // update.
            if (!self)
                return;
            // Recorded before onDone, so a listener reading the model sees the new path.
            self->m_vm.savedFile = path;
            if (self->onDone)
                self->onDone(image, self->m_vm.annotations());
            if (self->closeWindow)
                self->closeWindow();
        },
        [self](const QString& why) {
            if (self)
                self->failed(why);
        });
}

bool EditorOutputFlows::writeBackOpenedFile(const QImage& image)
{
    // With no opened file there is nothing to write back, which counts as success and lets the
    // caller go on.
    if (!m_vm.sourceFile)
        return true;
    QString why;
    if (writeToDisk(image, &why))
        return true;
    failed(QStringLiteral("Neither ") + QFileInfo(*m_vm.sourceFile).fileName()
           + QStringLiteral(" nor a new file in the save folder could be written. ") + why);
    return false;
}

// The write back comes first: if it fails, nothing is copied or reported and the window stays
// open. Staying open reports through onSaved without a file, finishing through onDone.
void EditorOutputFlows::copyImageAndConfirm(bool stayOpen)
{
    endTextEditing();
    const QImage image = flattened();
    if (!writeBackOpenedFile(image))
        return;
    if (stayOpen) {
        if (onSaved)
            onSaved(image, m_vm.annotations(), std::nullopt);
    } else if (onDone) {
        onDone(image, m_vm.annotations());
    }
    if (m_services.copyImage)
        m_services.copyImage(image);
    if (onCopied)
        onCopied();
    if (stayOpen) {
        if (confirmCopied)
            confirmCopied();
    } else if (closeWindow) {
        // Comes last, so nothing here runs on the object after the window was told to close.
        closeWindow();
    }
}

void EditorOutputFlows::commitDone() { copyImageAndConfirm(false); }

// Like finishing, but leaves the window to the caller and copies only on request. False means the
// write back failed and neither onDone nor the copy took place.
bool EditorOutputFlows::externalCommit(bool copy)
{
    endTextEditing();
    const QImage image = flattened();
    if (!writeBackOpenedFile(image))
        return false;
    if (onDone)
        onDone(image, m_vm.annotations());
    if (copy) {
        if (m_services.copyImage)
            m_services.copyImage(image);
        if (onCopied)
            onCopied();
    }
    return true;
}

// Tries three targets in turn: the opened file, the file saved earlier, then a new file in the
// default location. A missing service counts like a failed attempt. `failure` is filled only when
// the last attempt was made and failed.
std::optional<QString> EditorOutputFlows::writeToDisk(const QImage& image, QString* failure)
{
    if (m_vm.sourceFile && m_services.overwriteFile && m_services.overwriteFile(image, *m_vm.sourceFile)) {
        // The opened file now holds the edit, so it also becomes the saved file.
        m_vm.savedFile = m_vm.sourceFile;
        return m_vm.sourceFile;
    }
    if (m_vm.savedFile && m_services.overwrite && m_services.overwrite(image, *m_vm.savedFile, m_vm.capturePixelScale()))
        return m_vm.savedFile;
    if (!m_services.saveToDefaultLocation)
        return std::nullopt;
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const EditorOutputServices::SaveOutcome outcome = m_services.saveToDefaultLocation(image, now, m_vm.capturePixelScale());
    if (!outcome.file) {
        if (failure)
            *failure = outcome.failure;
        return std::nullopt;
    }
    // Remembered so that the next write can overwrite this file instead of making another.
    m_vm.savedFile = outcome.file;
    return outcome.file;
}
