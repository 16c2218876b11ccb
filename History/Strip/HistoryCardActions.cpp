#include "History/Strip/HistoryCardActions.h"

#include "DesignSystem/Theme.h"
#include "Editor/EditorWindowManagerInterface.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "QuickAccess/ToastContent.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Utilities/RelativeDateText.h"

#include <QFile>

HistoryCardActions::HistoryCardActions(HistoryEntry entry, Environment& environment, std::function<void()> dismiss,
                                       QObject* context)
    : m_entry(std::move(entry)), m_env(environment), m_dismiss(std::move(dismiss)), m_context(context)
{
}

CaptureResult HistoryCardActions::capture(const QImage& image) const
{
    return CaptureResult{m_entry.id, image, fromRawValue<CaptureMode>(m_entry.mode).value_or(CaptureMode::area),
                         std::nullopt, m_entry.date, m_entry.pixelScale};
}

std::optional<QString> HistoryCardActions::savedFile() const
{
    if (m_entry.savedPath && m_env.fileExists && m_env.fileExists(*m_entry.savedPath))
        return m_entry.savedPath;
    return std::nullopt;
}

void HistoryCardActions::withEditSession(std::function<void(const std::optional<EditSession>&)> then)
{
    const QImage base = m_env.baseImage ? m_env.baseImage(m_entry) : QImage();
    if (base.isNull() || !m_env.readAnnotations) {
        then(std::nullopt);
        return;
    }
    m_env.readAnnotations(m_entry, base.size(), m_context, [this, base, then = std::move(then)](const StoredAnnotations& read) {
        if (!read.refusal.isEmpty() && m_env.presentToast)
            m_env.presentToast(ToastController::annotationsRefused(read.refusal),
                               m_env.displayUnderPointer ? m_env.displayUnderPointer() : std::nullopt, true);
        if (read.annotations.isEmpty())
            then(std::nullopt);
        else
            then(EditSession{capture(base), read.annotations});
    });
}

bool HistoryCardActions::reopen(bool thenEdit)
{
    const QImage full = m_env.fullImage(m_entry);
    if (full.isNull())
        return false;
    m_env.copyImage(full);
    const std::optional<DisplayId> display = m_env.targetDisplay ? m_env.targetDisplay() : std::nullopt;
    if (!display || !m_env.quickAccess) {
        m_dismiss();
        return true;
    }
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
    return true;
}

void HistoryCardActions::open() { reopen(true); }

void HistoryCardActions::restore() { reopen(false); }

void HistoryCardActions::copy()
{
    const QImage full = m_env.fullImage(m_entry);
    if (full.isNull())
        return;
    m_env.copyImage(full);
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
    if (m_env.markReused && m_env.after) {
        // The strip may be gone by then; the store outlives it.
        m_env.after(reuseDelayMilliseconds, nullptr, [mark = m_env.markReused, id = m_entry.id] { mark(id); });
    }
}

void HistoryCardActions::edit()
{
    if (!m_env.editors)
        return;
    withEditSession([this](const std::optional<EditSession>& session) {
        if (session) {
            m_env.editors->open(session->base, session->annotations, m_entry.id, std::nullopt);
        } else {
            const QImage full = m_env.fullImage(m_entry);
            if (full.isNull())
                return;
            m_env.editors->open(capture(full), AnnotationList(), m_entry.id, std::nullopt);
        }
        m_dismiss();
    });
}

void HistoryCardActions::save()
{
    if (const std::optional<QString> saved = savedFile()) {
        if (m_env.reveal)
            m_env.reveal(*saved);
        return;
    }
    const QImage full = m_env.fullImage(m_entry);
    if (full.isNull())
        return;
    if (const auto file = m_env.saveToDefaultLocation(full, m_entry.date, m_entry.pixelScale))
        m_env.setSavedPath(*file, m_entry.id);
}

void HistoryCardActions::pin()
{
    const QImage full = m_env.fullImage(m_entry);
    if (full.isNull())
        return;
    if (m_env.pin)
        m_env.pin(full, m_entry.pixelScale, m_env.targetDisplay ? m_env.targetDisplay() : std::nullopt);
    m_dismiss();
}

void HistoryCardActions::deleteEntry() { m_env.deleteEntry(m_entry.id); }

std::optional<QString> HistoryCardActions::dragFile() const
{
    const QImage full = m_env.fullImage(m_entry);
    if (!full.isNull()) {
        if (auto file = m_env.writeTempImage(full, m_entry.date))
            return file;
    }
    // The base file's own bytes, copied: the history keeps its file whatever the target does.
    QFile base(m_env.baseImageFile(m_entry));
    if (!base.open(QIODevice::ReadOnly))
        return std::nullopt;
    return m_env.writeTempFile(base.readAll(), QStringLiteral("png"), m_entry.date);
}
