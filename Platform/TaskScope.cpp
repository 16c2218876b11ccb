/*
 * Tracks wrapped work in a mutex-guarded State that tickets share with the scope, so it outlives
 * the scope if they do. A Ticket counts work as outstanding from wrapping on; an Entry lists the
 * thread for the length of a run, which close() waits on.
 */
#include "Platform/TaskScope.h"

#include <algorithm>

namespace Platform {

TaskScope::Ticket::Ticket(std::shared_ptr<State> s) : state(std::move(s))
{
    std::lock_guard lock(state->mutex);
    ++state->outstanding;
}

TaskScope::Ticket::~Ticket()
{
    std::lock_guard lock(state->mutex);
    settleLocked();
}

void TaskScope::Ticket::settleLocked()
{
    // Both a run and the ticket's destructor settle, but the count may drop only once.
    if (settled)
        return;
    settled = true;
    --state->outstanding;
    state->changed.notify_all();
}

TaskScope::Entry::Entry(Ticket& ticket) : m_ticket(ticket)
{
    State& state = *m_ticket.state;
    std::lock_guard lock(state.mutex);
    if (state.closed) {
        m_ticket.settleLocked();
        return;
    }
    state.running.push_back(std::this_thread::get_id());
    m_entered = true;
}

TaskScope::Entry::~Entry()
{
    if (!m_entered)
        return;
    State& state = *m_ticket.state;
    std::lock_guard lock(state.mutex);
    // Removes a single element, as a thread running one task inside another is listed twice.
    state.running.erase(std::find(state.running.begin(), state.running.end(), std::this_thread::get_id()));
    m_ticket.settleLocked();
    state.changed.notify_all();
}

void TaskScope::close()
{
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    const std::thread::id self = std::this_thread::get_id();
    m_state->changed.wait(lock, [&] {
        // Skips the caller's own runs, which could not end while it waits here.
        return std::all_of(m_state->running.begin(), m_state->running.end(), [&](std::thread::id t) { return t == self; });
    });
}

bool TaskScope::isClosed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

bool TaskScope::waitForIdle(Clock::time_point deadline) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_until(lock, deadline, [&] { return m_state->outstanding == 0; });
}

bool TaskScope::waitForIdleUnlessStalled(Clock::duration stall) const
{
    std::unique_lock lock(m_state->mutex);
    while (m_state->outstanding > 0) {
        const int before = m_state->outstanding;
        // Each drop starts a fresh `stall`: going from 3 outstanding to 2 buys another full wait.
        if (!m_state->changed.wait_for(lock, stall, [&] { return m_state->outstanding < before; }))
            return false;
    }
    return true;
}

} // namespace Platform
