/*
 * Keeps the desktop's screenshot shortcuts in step with the chords the application claims.
 * syncOwnership() works out the target set, and reconcile() compares it with the stored list of
 * ids, switches the differences and stores the result. That list separates shortcuts switched off
 * here from those that were off already, so every change of ownership must end up in it.
 * startMaintaining() is independent of this and renews the application's own hot keys after
 * session events.
 */
#include "App/Services/SystemShortcutManager.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "Models/HotkeyAction.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Platform/SystemScreenshotKeys.h"
#include "Settings/PreferenceKeys.h"

#include <QCoreApplication>
#include <QPointer>

#include <limits>

namespace {

Platform::DefaultsStore& defaults()
{
    return Platform::services().get<Platform::DefaultsStore>();
}

} // namespace

SystemShortcutManager::SystemShortcutManager(QObject* parent)
    : QObject(parent)
    , m_keys(Platform::services().find<Platform::SystemScreenshotKeys>())
    , m_hasScreenAccess([] { return true; })
{
}

SystemShortcutManager& SystemShortcutManager::shared()
{
    // The QPointer turns null when the application object deletes the manager, so a later call
    // makes a new one instead of using a dead pointer.
    static QPointer<SystemShortcutManager> instance;
    if (!instance)
        instance = new SystemShortcutManager(QCoreApplication::instance()); // owned by the application
    return *instance;
}

std::optional<bool> SystemShortcutManager::isEnabled(std::int32_t id) const
{
    if (!m_keys || !m_keys->available())
        return std::nullopt;
    return m_keys->isEnabled(id);
}

SystemShortcutManager::Status SystemShortcutManager::syncOwnership()
{
    // Either condition is enough. The check starts out as one that returns true; an empty function
    // counts as no access.
    const bool mayTake = (m_hasScreenAccess && m_hasScreenAccess()) || defaults().boolValue(PreferenceKeys::hasCompletedOnboarding);
    return reconcile(mayTake ? hotkeyClaimedNativeHotKeyIds() : std::set<std::int32_t>{});
}

// Works from the stored ids, not from what is off at the moment. With {1, 2} stored and a target
// of {2, 3}, 2 is skipped, 3 is switched off if it is on, 1 is switched back on, and {2, 3} is
// stored with the result holding. One failed id does not stop the others.
SystemShortcutManager::Status SystemShortcutManager::reconcile(const std::set<std::int32_t>& target)
{
    if (!m_keys || !m_keys->available())
        return Status::failed;
    std::set<std::int32_t> held = disabledByUs();
    bool ok = true;
    for (const std::int32_t id : target) {
        if (held.contains(id))
            continue;
        if (!m_keys->isEnabled(id))
            continue; // off for another reason; it does not become ours
        // A zero result alone is not enough: the shortcut is read back, and only one that is
        // really off is recorded as held.
        if (m_keys->setEnabled(id, false) == 0 && !m_keys->isEnabled(id)) {
            held.insert(id);
        } else {
            Platform::logFailure(QStringLiteral("Morvex: failed to disable system screenshot hotkey ") + QString::number(id));
            ok = false;
        }
    }
    // erase() returns the next iterator, so the loop advances by hand. An id that cannot be
    // restored stays in the set, and the next reconcile tries it again.
    for (auto it = held.begin(); it != held.end();) {
        if (target.contains(*it)) {
            ++it;
        } else if (m_keys->setEnabled(*it, true) == 0) {
            it = held.erase(it);
        } else {
            Platform::logFailure(QStringLiteral("Morvex: failed to restore system screenshot hotkey ") + QString::number(*it));
            ok = false;
            ++it;
        }
    }
    // Stored even after a failure, so the changes that did succeed are remembered.
    storeDisabledByUs(held);
    if (!ok)
        return Status::failed;
    return held.empty() ? Status::released : Status::holding;
}

SystemShortcutManager::Status SystemShortcutManager::forceEnableAllNative()
{
    if (!m_keys || !m_keys->available())
        return Status::failed;
    Status status = Status::released;
    for (const std::int32_t id : Platform::kSystemScreenshotIds) {
        // The result is ignored; the state read back next decides success.
        m_keys->setEnabled(id, true);
        if (!m_keys->isEnabled(id)) {
            Platform::logFailure(QStringLiteral("Morvex: failed to force-enable system screenshot hotkey ") + QString::number(id));
            status = Status::failed;
        }
    }
    storeDisabledByUs({});
    return status;
}

void SystemShortcutManager::startMaintaining(GlobalHotkeyManager& manager)
{
    if (m_maintaining)
        return;
    const auto events = Platform::services().find<Platform::SessionEvents>();
    if (!events)
        return;
    // Set only once the events service is found, so a call made without it can be repeated. After
    // that, further calls change nothing, even with another manager.
    m_maintaining = true;
    // The hot-key manager may be destroyed before this object; the events then do nothing.
    QPointer<GlobalHotkeyManager> target(&manager);
    const auto reregister = [target] {
        if (!target)
            return;
        target->unregisterAll();
        target->registerAll();
    };
    connect(events.get(), &Platform::SessionEvents::didWake, this, reregister);
    connect(events.get(), &Platform::SessionEvents::sessionDidBecomeActive, this, reregister);
}

void SystemShortcutManager::startMaintaining()
{
    startMaintaining(GlobalHotkeyManager::shared());
}

std::set<std::int32_t> SystemShortcutManager::disabledByUs() const
{
    const auto list = defaults().list(PreferenceKeys::disabledNativeHotKeys);
    if (!list)
        return {};
    std::set<std::int32_t> ids;
    for (const QVariant& item : *list) {
        // Anything but a list of whole numbers in range reads as an empty list.
        bool isInt = false;
        const qlonglong value = item.toLongLong(&isInt);
        // Strings and booleans could convert to integers too, so their types are excluded. The
        // comparison as doubles rejects fractions: 2.5 becomes a whole number that no longer
        // equals it, while 2.0 passes.
        const bool number = item.typeId() != QMetaType::QString && item.typeId() != QMetaType::Bool && isInt && item.toDouble() == double(value);
        if (!number || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            return {};
        ids.insert(std::int32_t(value));
    }
    return ids;
}

void SystemShortcutManager::storeDisabledByUs(const std::set<std::int32_t>& held)
{
    QVariantList list;
    for (const std::int32_t id : held) // a set iterates in ascending order
        list.append(qint64(id));
    defaults().set(PreferenceKeys::disabledNativeHotKeys, list);
}
