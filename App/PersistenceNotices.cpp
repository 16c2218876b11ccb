/*
 * Turns storage trouble into warning toasts. watch() hooks up the write failures of the history
 * and settings stores, and presentSetAside() reports files put aside at start. Both end in
 * present(), which gives every notice the same look and sound.
 */
#include "App/PersistenceNotices.h"

#include "DesignSystem/Theme.h"
#include "History/CaptureHistoryStore.h"
#include "Platform/DefaultsStore.h"
#include "QuickAccess/ToastInterface.h"

#include <QFileInfo>

namespace {

// Shows the file name without its folders: /a/b/settings.json gives “settings.json”.
QString quoted(const QString& path) { return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”"); }

} // namespace

// The toasts are held by reference and have to outlive this object.
PersistenceNotices::PersistenceNotices(ToastInterface& toasts,
                                       std::function<std::optional<DisplayId>()> displayUnderPointer, QObject* parent)
    : QObject(parent), m_toasts(toasts), m_displayUnderPointer(std::move(displayUnderPointer))
{
}

void PersistenceNotices::watch(CaptureHistoryStore& history, Platform::DefaultsStore& defaults)
{
    // With `this` as context the connections end with this object. A second watch() on the same
    // stores would connect again and show each failure twice.
    connect(&history, &CaptureHistoryStore::writeFailed, this,
            [this](const QString& error) { present(QStringLiteral("Capture history could not be written"), error); });
    // The settings writer reports from its own thread; the toast comes on this one.
    connect(&defaults, &Platform::DefaultsStore::writeFailed, this,
            [this](const QString& error) { present(QStringLiteral("Settings could not be saved"), error); },
            Qt::QueuedConnection);
}

void PersistenceNotices::presentSetAside(const QString& settingsAside, const QString& historyAside)
{
    // The case of both files is tested first, since either later branch would name just one of
    // them. With both names empty no toast appears.
    if (!settingsAside.isEmpty() && !historyAside.isEmpty())
        present(QStringLiteral("Settings and capture history could not be read"),
                QStringLiteral("Both start afresh; the old files were kept as ") + quoted(settingsAside)
                    + QStringLiteral(" and ") + quoted(historyAside) + QLatin1Char('.'));
    else if (!settingsAside.isEmpty())
        present(QStringLiteral("Settings could not be read"),
                QStringLiteral("They start afresh; the old file was kept as ") + quoted(settingsAside) + QLatin1Char('.'));
    else if (!historyAside.isEmpty())
        present(QStringLiteral("Capture history could not be read"),
                QStringLiteral("What could be read was kept; the old index was kept as ") + quoted(historyAside)
                    + QLatin1Char('.'));
}

void PersistenceNotices::present(const QString& message, const QString& detail)
{
    ToastContent content;
    content.message = message;
    // An empty error leaves the detail unset instead of set to an empty string.
    if (!detail.isEmpty())
        content.detail = detail;
    content.icon = QStringLiteral("exclamationmark.triangle.fill");
    content.iconTint = Theme::Colors::error().current();
    content.failure = true;
    // The display is asked for as the toast is shown, not when the failure was hooked up; without
    // a callback it is nullopt.
    m_toasts.present(content, m_displayUnderPointer ? m_displayUnderPointer() : std::nullopt, true);
}
