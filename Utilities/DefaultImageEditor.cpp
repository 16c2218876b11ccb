/*
 * Makes this application the desktop's default for its image types, or hands each type back.
 * Enabling records the earlier handlers before anything changes; disabling uses those records and
 * removes each one as its change succeeds. Results arrive through callbacks, and one notification
 * follows when the last has reported, whether or not the changes worked.
 */
#include "Utilities/DefaultImageEditor.h"

#include "Platform/DefaultOpener.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QTimer>

#include <memory>

namespace {

Platform::DefaultOpener& opener() { return Platform::services().get<Platform::DefaultOpener>(); }
Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

QVariantMap previousHandlers()
{
    QVariantMap out;
    for (auto [type, app] : defaults().dictionary(PreferenceKeys::defaultEditorPreviousHandlers).value_or(QVariantMap()).asKeyValueRange()) {
        if (app.typeId() == QMetaType::QString)
            out.insert(type, app);
    }
    return out;
}

void storePreviousHandlers(const QVariantMap& handlers)
{
    if (handlers.isEmpty())
        defaults().remove(PreferenceKeys::defaultEditorPreviousHandlers);
    else
        defaults().set(PreferenceKeys::defaultEditorPreviousHandlers, handlers);
}

void announce()
{
    // The zero timer posts from the event loop, so observers do not run inside the call that made
    // the change.
    QTimer::singleShot(0, [] { Platform::NotificationCenter::shared().post(Platform::Notifications::defaultEditorChanged); });
}

} // namespace

bool DefaultImageEditor::isDefault()
{
    const QString own = opener().ownApplication();
    for (const QString& type : contentTypes()) {
        // One type with another handler, or with none, is enough for a no.
        if (opener().defaultApplication(type) != std::optional<QString>(own))
            return false;
    }
    return true;
}

void DefaultImageEditor::set(bool enabled)
{
    Platform::DefaultOpener& desktop = opener();
    const QString own = desktop.ownApplication();
    QVariantMap previous = previousHandlers();
    std::vector<std::pair<QString, QString>> targets; // type, application

    if (enabled) {
        for (const QString& type : contentTypes()) {
            const std::optional<QString> current = desktop.defaultApplication(type);
            // A type that is already ours keeps its older record; recording it now would name this
            // application as its own predecessor.
            if (current == std::optional<QString>(own))
                continue;
            if (const std::optional<QString> before = current ? current : desktop.systemImageViewer())
                previous.insert(type, *before);
        }
        storePreviousHandlers(previous);
        for (const QString& type : contentTypes())
            targets.emplace_back(type, own);
    } else {
        const std::optional<QString> viewer = desktop.systemImageViewer();
        for (const QString& type : contentTypes()) {
            const QString recorded = previous.value(type).toString();
            // A recorded application is used only if it is another one and still installed;
            // otherwise the system viewer takes the type. With neither, the type is left
            // unchanged.
            if (!recorded.isEmpty() && recorded != own && desktop.isInstalled(recorded))
                targets.emplace_back(type, recorded);
            else if (viewer)
                targets.emplace_back(type, *viewer);
        }
    }

    // With no targets no callback would ever run, so the announcement is made here.
    if (targets.empty()) {
        announce();
        return;
    }
    // The record of a type goes only once its handler was given back; a refused change
    // keeps it for the next try.
    auto outstanding = std::make_shared<size_t>(targets.size());
    for (const auto& [type, app] : targets) {
        desktop.setDefaultApplication(app, type, [enabled, outstanding, type = type](const std::optional<QString>& error) {
            if (error) {
                Platform::logFailure(QStringLiteral("Morvex default-editor change failed for ") + type + QStringLiteral(": ") + *error);
            } else if (!enabled) {
                // Read again for each callback, since earlier ones may have removed their types;
                // writing back the map read at the start would restore those.
                QVariantMap record = previousHandlers();
                record.remove(type);
                storePreviousHandlers(record);
            }
            if (--*outstanding == 0)
                announce();
        });
    }
}
