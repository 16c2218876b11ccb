/*
 * Replaces real timers with a list of pending work and a clock that stands still between calls, so
 * timing tests neither wait nor vary.
 */
#pragma once

#include "QuickAccess/Toasts/ToastScheduler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A clock the test moves by hand: work runs only inside advance(), in order of its due time.
class ManualScheduler : public ToastScheduler {
public:
    std::shared_ptr<Work> after(double seconds, std::function<void()> work) override
    {
        auto item = std::make_shared<Work>();
        // A negative delay counts as zero. The sequence number keeps work due at the same moment
        // in the order it was added.
        m_pending.push_back({m_now + std::max(0.0, seconds), m_sequence++, item, std::move(work)});
        return item;
    }

    void advance(double seconds)
    {
        const double end = m_now + seconds;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Entry& a, const Entry& b) {
                return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
            });
            if (next == m_pending.end() || next->due > end)
                break;
            // Taken out of the list before it runs, because the work may call after(), and a
            // growing vector would invalidate the iterator.
            Entry entry = std::move(*next);
            m_pending.erase(next);
            // The clock stops at each due time, so delays added by the work count from there: in
            // advance(5) from 0, work due at 2 that asks for 1 more second gets 3 and still runs
            // in this call.
            m_now = entry.due;
            if (!entry.item->isCancelled())
                entry.work();
        }
        m_now = end;
    }

    double now() const { return m_now; }

private:
    struct Entry {
        double due;
        long sequence;
        std::shared_ptr<Work> item;
        std::function<void()> work;
    };
    std::vector<Entry> m_pending;
    double m_now = 0;
    long m_sequence = 0;
};
