/*
 * Turns stored chords into system-wide keys, and presses back into actions. registerAll() installs
 * the press handler, syncs the system chords and registers each action that has a chord under a
 * fresh id; handle() finds the action of a pressed id and queues the performer. Three containers
 * describe the same registrations and are filled and cleared together.
 */
#include "App/Services/GlobalHotkeyManager.h"

#include "App/Services/HotkeyActionPerformer.h"
#include "App/Services/SystemShortcutManager.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Settings/HotkeyChords.h"

#include <QCoreApplication>
#include <QPointer>

GlobalHotkeyManager::GlobalHotkeyManager(QObject* parent)
    : QObject(parent)
    , m_keys(Platform::services().find<Platform::GlobalKeys>())
    , m_perform(&HotkeyActionPerformer::perform)
    , m_syncSystemChords([] { SystemShortcutManager::shared().syncOwnership(); })
{
}

GlobalHotkeyManager::~GlobalHotkeyManager()
{
    unregisterAll();
    // Empty handlers replace ours, so the service is left without a callback for a manager that is
    // gone.
    if (m_keys && m_handlerInstalled)
        m_keys->setHandlers(signature, {});
}

GlobalHotkeyManager& GlobalHotkeyManager::shared()
{
    static QPointer<GlobalHotkeyManager> instance;
    if (!instance)
        instance = new GlobalHotkeyManager(QCoreApplication::instance()); // owned by the application
    return *instance;
}

void GlobalHotkeyManager::registerAll()
{
    installHandlerIfNeeded();
    // Paused, the keys and the system chords are left alone, yet the revision still rises and
    // observers are told.
    if (!m_paused) {
        if (m_syncSystemChords)
            m_syncSystemChords();
        for (const HotkeyAction action : allCases<HotkeyAction>()) {
            if (const auto combo = hotkeyCombo(action))
                registerChord(*combo, action);
        }
    }
    ++m_revision;
    emit revisionChanged(m_revision);
}

void GlobalHotkeyManager::unregisterAll()
{
    if (m_keys) {
        for (const std::uint32_t id : m_registered)
            m_keys->unregisterKey(signature, id);
    }
    m_registered.clear();
    m_handlers.clear();
    m_actionIds.clear();
}

void GlobalHotkeyManager::installHandlerIfNeeded()
{
    if (m_handlerInstalled || !m_keys)
        return;
    m_handlerInstalled = true;
    // Only this owner's presses arrive here; the peek's and the selection session's keys
    // reach their own handlers even where their ids equal ours.
    Platform::GlobalKeys::Handlers handlers;
    // The QPointer turns null when the manager is destroyed, so a press that comes later is
    // dropped.
    handlers.pressed = [self = QPointer<GlobalHotkeyManager>(this)](std::uint32_t id) {
        if (self)
            self->handle(id);
    };
    m_keys->setHandlers(signature, std::move(handlers));
}

void GlobalHotkeyManager::registerChord(const KeyCombo& combo, HotkeyAction action)
{
    // Ids are not reused: if the first round takes 1 to 8, the next starts at 9. A late press with
    // an old id then finds no action, rather than the wrong one.
    const std::uint32_t id = m_nextId++;
    const auto status = m_keys ? m_keys->registerKey(combo.keyCode, combo.carbonModifiers, signature, id)
                               : Platform::GlobalKeys::Status::unavailable;
    // A refused chord leaves no entry in the containers, and registerAll() goes on with the next
    // action.
    if (status != Platform::GlobalKeys::Status::ok) {
        Platform::logFailure(QStringLiteral("Morvex: failed to register hotkey (status ") + QString::number(int(status)) + QStringLiteral(")"));
        return;
    }
    m_handlers[id] = action;
    m_registered.push_back(id);
    m_actionIds[action] = id;
}

void GlobalHotkeyManager::handle(std::uint32_t id)
{
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return;
    if (m_pressObserver)
        m_pressObserver();
    // Copied out of the map, because unregisterAll() may clear the entry before the queued call
    // runs.
    const HotkeyAction action = it->second;
    // After the key event has been handled, on a later turn of the main loop.
    QMetaObject::invokeMethod(
        this, [this, action] {
            // Tested and read when the call runs, so a performer set in the meantime is the one
            // used.
            if (m_perform)
                m_perform(action);
        },
        Qt::QueuedConnection);
}
