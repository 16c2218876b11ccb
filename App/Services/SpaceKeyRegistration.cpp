/*
 * Ties one key registration at the global-keys service to a pair of handlers. registerKey()
 * installs service callbacks that filter by id and queue deliver() on m_context, which then picks
 * the pressed or released handler. Unregistering gives up the key but leaves the callbacks
 * installed for the next registration.
 */
#include "App/Services/SpaceKeyRegistration.h"

#include "Platform/Log.h"
#include "Platform/Services.h"

#include <QMetaObject>
#include <QPointer>

SpaceKeyRegistration::SpaceKeyRegistration(Platform::GlobalKeys::Owner owner, std::uint32_t id)
    : m_owner(owner), m_id(id), m_context(std::make_unique<QObject>())
{
}

SpaceKeyRegistration::~SpaceKeyRegistration()
{
    // The service's callbacks capture this, so they are cleared before the members go.
    unregisterKey();
    if (m_keys)
        m_keys->setHandlers(m_owner, {});
}

void SpaceKeyRegistration::setHandlers(std::function<void()> pressed, std::function<void()> released)
{
    m_pressed = std::move(pressed);
    m_released = std::move(released);
}

bool SpaceKeyRegistration::registerKey(bool whenHeld)
{
    // A registration in place keeps its mode; a different `whenHeld` takes effect only after
    // unregisterKey().
    if (m_registered)
        return true;
    const auto keys = Platform::services().find<Platform::GlobalKeys>();
    if (!keys)
        return false;
    // Handlers are installed once per service object; if the service was replaced, the old one
    // first loses its callbacks.
    if (keys != m_keys) {
        if (m_keys)
            m_keys->setHandlers(m_owner, {});
        m_keys = keys;
        // The key event is over before anyone hears of it.
        QPointer<QObject> context = m_context.get();
        const auto handler = [this, context](bool pressed) {
            return [this, context, pressed](std::uint32_t id) {
                if (id != m_id || !context)
                    return;
                // With the context as receiver, Qt drops a queued call once the context is
                // destroyed, so deliver() never runs on a dead object.
                QMetaObject::invokeMethod(context, [this, pressed] { deliver(pressed); }, Qt::QueuedConnection);
            };
        };
        m_keys->setHandlers(m_owner, {.pressed = handler(true), .released = handler(false)});
    }
    const Platform::GlobalKeys::Status status = whenHeld
        ? m_keys->registerHeldKey(spaceKey, 0, m_owner, m_id, holdMilliseconds)
        : m_keys->registerKey(spaceKey, 0, m_owner, m_id);
    if (status != Platform::GlobalKeys::Status::ok) {
        Platform::logFailure(QStringLiteral("Morvex: SpacePeek failed to register key ") + QString::number(spaceKey)
                             + QStringLiteral(" (status ") + QString::number(int(status)) + QLatin1Char(')'));
        return false;
    }
    m_registered = true;
    return true;
}

void SpaceKeyRegistration::unregisterKey()
{
    if (!m_registered)
        return;
    m_registered = false;
    if (m_keys)
        m_keys->unregisterKey(m_owner, m_id);
}

void SpaceKeyRegistration::deliver(bool pressed)
{
    // Chosen at delivery, so a queued event reaches the handlers set by then.
    const auto& handler = pressed ? m_pressed : m_released;
    if (handler)
        handler();
}
