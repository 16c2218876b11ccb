/*
 * Carries out the actions of one history card. Most paths start in withFullImage or
 * withEditSession, which wait for asynchronous reads and then continue in a callback; reopening
 * chains both, and editing falls back from the second to the first. The callbacks work on the
 * shared m_entry and m_env, while dragFile() copies what it needs into a job for CaptureWorkers.
 * Several environment functions are optional and tested before use; others, such as copyImage and
 * deleteEntry, are called directly and must be set.
 */
#include "History/Strip/HistoryCardActions.h"

#include "Capture/Imaging/CaptureWorkers.h"
#include "Capture/Imaging/ImageDecoder.h"
#include "DesignSystem/Theme.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "Platform/FutureWatch.h"
#include "Platform/RegularFileReader.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "QuickAccess/ToastContent.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Utilities/RelativeDateText.h"

// The environment is held by reference and must outlive this object. Waiting callbacks capture
// this object and are tied to the context, so the context must not outlive it either.
HistoryCardActions::HistoryCardActions(HistoryEntry entry, Environment& environment, std::function<void()> dismiss,
                                       QObject* context)
    : m_entry(std::move(entry)), m_env(environment), m_dismiss(std::move(dismiss)), m_context(context)
{
}

CaptureResult HistoryCardActions::capture(const QImage& image) const
{
    // The mode is stored as text, so a value this build does not know still yields a usable
    // capture.
    return CaptureResult{m_entry.id, image, fromRawValue<CaptureMode>(m_entry.mode).value_or(CaptureMode::area),
                         std::nullopt, m_entry.date, m_entry.pixelScale};
}

std::optional<QString> HistoryCardActions::savedFile() const
{
    // The disk is asked on each call, so a saved file that was moved or deleted makes the card
    // count as unsaved again.
    if (m_entry.savedPath && m_env.fileExists && m_env.fileExists(*m_entry.savedPath))
        return m_entry.savedPath;
    return std::nullopt;
}

void HistoryCardActions::withFullImage(std::function<void(const QImage&)> use)
{
    if (!m_env.fullImage)
        return;
    Platform::whenReadyOrNow<QImage>(m_env.fullImage(m_entry), m_context, [use = std::move(use)](const QImage& full) {
        // A null image ends the action silently: nothing is copied and the strip stays open,
        // because dismissal happens inside the callbacks.
        if (!full.isNull())
            use(full);
    });
}

void HistoryCardActions::withEditSession(std::function<void(const std::optional<EditSession>&)> then)
{
    // Unlike withFullImage, this method also reports having nothing, since its callers have a
    // fallback to run.
    if (!m_env.baseImage || !m_env.readAnnotations) {
        then(std::nullopt);
        return;
    }
    Platform::whenFinishedOrNow<QImage>(
        m_env.baseImage(m_entry), m_context, [this, then = std::move(then)](const std::optional<QImage>& read) {
            // A read without a result is turned into a null image, so both cases share one exit.
            const QImage base = read.value_or(QImage());
            if (base.isNull()) {
                then(std::nullopt);
                return;
            }
            // The base size goes along because the annotations are read for a base of exactly that
            // size.
            m_env.readAnnotations(m_entry, base.size(), m_context, [this, base, then](const StoredAnnotations& stored) {
                if (!stored.refusal.isEmpty() && m_env.presentToast)
                    m_env.presentToast(ToastController::annotationsRefused(stored.refusal),
                                       m_env.displayUnderPointer ? m_env.displayUnderPointer() : std::nullopt, true);
                // A refused file may still reach this point; the toast does not decide the
                // outcome, only an empty list does.
                if (stored.annotations.isEmpty())
                    then(std::nullopt);
                else
                    then(EditSession{capture(base), stored.annotations});
            });
        });
}

void HistoryCardActions::reopen(bool thenEdit)
{
    withFullImage([this, thenEdit](const QImage& full) {
        // Copying comes before the display test, so the capture reaches the clipboard even when no
        // card can be shown.
        m_env.copyImage(full);
        const std::optional<DisplayId> display = m_env.targetDisplay ? m_env.targetDisplay() : std::nullopt;
        if (!display || !m_env.quickAccess) {
            m_dismiss();
            return;
        }
        // The strip closes only after the session has been read and the card presented. Without a
        // session the card gets the full image, no base and an empty annotation list.
        withEditSession([this, full, display, thenEdit](const std::optional<EditSession>& session) {
            const std::optional<CaptureResult> base = session ? std::optional<CaptureResult>(session->base) : std::nullopt;
            const AnnotationList annotations = session ? session->annotations : AnnotationList();
            if (thenEdit) {
                m_env.quickAccess->presentAndEdit(capture(full), savedFile(), true, display, base, annotations);
            } else {
                QuickAccessInterface::Presentation presentation;
                presentation.result = capture(full);
                presentation.savedFile = savedFile();
                presentation.didCopyToClipboard = true;
                presentation.display = display;
                presentation.baseResult = base;
                presentation.annotations = annotations;
                m_env.quickAccess->present(presentation);
            }
            m_dismiss();
        });
    });
}

void HistoryCardActions::open() { reopen(true); }

void HistoryCardActions::restore() { reopen(false); }

void HistoryCardActions::copy()
{
    withFullImage([this](const QImage& full) {
        m_env.copyImage(full);
        // Matches by history id, the same id that capture() puts into a presented result.
        if (m_env.quickAccess)
            m_env.quickAccess->markCopied(m_entry.id);
        ToastContent toast;
        toast.message = QStringLiteral("Capture copied to the clipboard");
        toast.detail = QStringLiteral("Taken ") + RelativeDateText::named(m_entry.date, m_env.now());
        toast.icon = QStringLiteral("doc.on.clipboard.fill");
        toast.iconTint = Theme::Colors::success().current();
        toast.copied = true;
        toast.detailStyle = ToastDetailStyle::compact;
        if (m_env.presentToast)
            m_env.presentToast(toast, m_env.displayUnderPointer ? m_env.displayUnderPointer() : std::nullopt, true);
        m_dismiss();
        // The function and the id are copied into the job, and the context is null, so the delayed
        // mark neither refers to this object nor depends on the strip.
        if (m_env.markReused && m_env.after) {
            // The strip may be gone by then; the store outlives it.
            m_env.after(reuseDelayMilliseconds, nullptr, [mark = m_env.markReused, id = m_entry.id] { mark(id); });
        }
    });
}

void HistoryCardActions::edit()
{
    if (!m_env.editors)
        return;
    withEditSession([this](const std::optional<EditSession>& session) {
        // With a session the editor gets the unannotated base plus its annotations, which stay
        // editable. Otherwise it gets the full image and an empty list. Both pass the entry's id
        // as the key.
        if (session) {
            m_env.editors->open(session->base, session->annotations, m_entry.id, std::nullopt);
            m_dismiss();
            return;
        }
        withFullImage([this](const QImage& full) {
            m_env.editors->open(capture(full), AnnotationList(), m_entry.id, std::nullopt);
            m_dismiss();
        });
    });
}

void HistoryCardActions::save()
{
    // A second save of the same capture reveals the existing file and writes no duplicate.
    if (const std::optional<QString> saved = savedFile()) {
        if (m_env.reveal)
            m_env.reveal(*saved);
        return;
    }
    withFullImage([this](const QImage& full) {
        // The path is recorded only when a file was written. This object's own entry keeps its old
        // path until setEntry() is called.
        if (const auto file = m_env.saveToDefaultLocation(full, m_entry.date, m_entry.pixelScale))
            m_env.setSavedPath(*file, m_entry.id);
    });
}

void HistoryCardActions::pin()
{
    withFullImage([this](const QImage& full) {
        if (m_env.pin)
            m_env.pin(full, m_entry.pixelScale, m_env.targetDisplay ? m_env.targetDisplay() : std::nullopt);
        // Runs even when no pin function is set, so the strip closes as soon as the image was
        // read.
        m_dismiss();
    });
}

void HistoryCardActions::deleteEntry() { m_env.deleteEntry(m_entry.id); }

QFuture<std::optional<QString>> HistoryCardActions::dragFile() const
{
    // Without a reader a ready null image stands in, which leads straight to the base file below.
    const QFuture<QImage> full = m_env.fullImage ? m_env.fullImage(m_entry) : QtFuture::makeReadyFuture(QImage());
    // Captures copies and works out the base path now, because the job runs on another thread and
    // must not touch this object.
    const auto write = [full, writeImage = m_env.writeTempImage, writeFile = m_env.writeTempFile,
                        base = m_env.baseImageFile(m_entry), date = m_entry.date]() -> std::optional<QString> {
        // Blocks the worker, not the main thread, until the read is over.
        CaptureWorkers::waitFor(full);
        const QImage image = Platform::resultOf(full).value_or(QImage());
        // A null image and a failed write both fall through to the base file, so the drag can
        // still hand out the unannotated capture.
        if (!image.isNull()) {
            if (auto file = writeImage(image, date))
                return file;
        }
        // The base file's own bytes, copied: the history keeps its file whatever the target does.
        const RegularFileReader::Result bytes = RegularFileReader::read(base, ImageDecoder::maximumFileBytes);
        // The read is capped at the decoder's size limit; any failure means the drag has no file.
        if (bytes.failure != RegularFileReader::Failure::none)
            return std::nullopt;
        return writeFile(bytes.data, QStringLiteral("png"), date);
    };
    return CaptureWorkers::shared().run(write);
}
