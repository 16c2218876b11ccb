#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

// The work one owner hands to other threads (a pool, a queue, a thread of its own), so that
// none of it outlives the owner. Work goes out wrapped; close() stops intake: wrapped work
// that has not started does nothing when its turn comes (giving a default value), and close()
// returns once the wrapped work running now has ended. An owner closes its scope first thing
// in its destructor, before any member its work uses goes. Safe from any thread; a task that
// closes its own scope waits only for the others.
class TaskScope {
public:
    using Clock = std::chrono::steady_clock;

    TaskScope() : m_state(std::make_shared<State>()) {}
    ~TaskScope() { close(); }
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // `work`, to be run anywhere: it runs only while the scope is open.
    template <class Work>
    auto wrap(Work work)
    {
        auto ticket = std::make_shared<Ticket>(m_state);
        return [ticket = std::move(ticket), work = std::move(work)]() mutable {
            using Result = std::invoke_result_t<Work&>;
            const Entry entry(*ticket);
            if (!entry.entered()) {
                if constexpr (!std::is_void_v<Result>)
                    return Result{};
                else
                    return;
            }
            return work();
        };
    }

    // Stops intake and waits for the running work (of other threads).
    void close();
    bool isClosed() const;
    // Waits until every piece of work handed out so far has run or been dropped, or until
    // `deadline`; true when none is left.
    bool waitForIdle(Clock::time_point deadline) const;
    // The same for as long as the work gets on: gives up (false) only once none of it has
    // ended for `stall`, so a long queue is seen through and a hung one is not.
    bool waitForIdleUnlessStalled(Clock::duration stall) const;

private:
    struct State {
        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        bool closed = false;
        int outstanding = 0;                  // wrapped work not yet run nor dropped
        std::vector<std::thread::id> running; // one per task running now
    };
    // One piece of work: outstanding until it has run, or until its last copy goes unrun.
    struct Ticket {
        explicit Ticket(std::shared_ptr<State> s);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void settleLocked();
        std::shared_ptr<State> state;
        bool settled = false; // guarded by the state's mutex
    };
    // A run of the work: it enters unless the scope is closed, and settles its ticket.
    class Entry {
    public:
        explicit Entry(Ticket& ticket);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        bool entered() const { return m_entered; }

    private:
        Ticket& m_ticket;
        bool m_entered = false;
    };

    std::shared_ptr<State> m_state;
};

} // namespace Platform
