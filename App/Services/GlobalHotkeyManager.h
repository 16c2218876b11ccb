#pragma once

#include "Models/HotkeyAction.h"
#include "Platform/GlobalKeys.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Registers the stored chords of the eight hot-key actions as system-wide keys and runs the
// action of a pressed chord on a later turn of the main loop. Re-registration is always
// unregisterAll() then registerAll(); a written chord takes effect only then. Main thread only.
class GlobalHotkeyManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    static constexpr Platform::GlobalKeys::Owner signature = Platform::GlobalKeys::owner("MRVX");

    // Over the installed global-keys service; presses run HotkeyActionPerformer::perform and
    // the system chords are synced through SystemShortcutManager::shared().
    explicit GlobalHotkeyManager(QObject* parent = nullptr);
    ~GlobalHotkeyManager() override;

    // The one instance of the application, made on first use.
    static GlobalHotkeyManager& shared();

    void registerAll();
    void unregisterAll();

    // While paused (a chord is being recorded) registerAll() registers nothing.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    // Raised by one at the end of every registerAll().
    int revision() const { return m_revision; }

    // What a press runs, what it stamps first, and what lines up the system chords before
    // each registration; tests and the capture trace set these.
    void setPerformer(std::function<void(HotkeyAction)> perform) { m_perform = std::move(perform); }
    void setPressObserver(std::function<void()> observer) { m_pressObserver = std::move(observer); }
    void setSystemChordSync(std::function<void()> sync) { m_syncSystemChords = std::move(sync); }

    // The id each registered action got in the last registerAll(), for observers and tests.
    std::map<HotkeyAction, std::uint32_t> registeredIds() const { return m_actionIds; }

signals:
    void revisionChanged(int revision);

private:
    void installHandlerIfNeeded();
    void registerChord(const KeyCombo& combo, HotkeyAction action);
    void handle(std::uint32_t id);

    std::shared_ptr<Platform::GlobalKeys> m_keys;
    std::function<void(HotkeyAction)> m_perform;
    std::function<void()> m_pressObserver;
    std::function<void()> m_syncSystemChords;

    int m_revision = 0;
    std::map<std::uint32_t, HotkeyAction> m_handlers;
    std::vector<std::uint32_t> m_registered; // in registration order
    std::map<HotkeyAction, std::uint32_t> m_actionIds;
    std::uint32_t m_nextId = 1;
    bool m_handlerInstalled = false;
    bool m_paused = false;
};
