#pragma once

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastEnvironment.h"
#include "Settings/Preferences.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <memory>
#include <vector>

// A clock the test moves by hand: work runs only inside advance(), in order of its due time.
class ManualScheduler : public ToastScheduler {
public:
    std::shared_ptr<Work> after(double seconds, std::function<void()> work) override
    {
        auto item = std::make_shared<Work>();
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
            Entry entry = std::move(*next);
            m_pending.erase(next);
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

// The environment of a toast test: one 1440 × 900 screen with a 24-point top bar and a dock at
// the bottom, a pointer far from the toast, a counted sound.
struct ToastTestRig {
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::vector<ToastScreen> screens{{1, QRectF(0, 0, 1440, 900), QRectF(0, 24, 1440, 806)}};
    QPointF pointer{100, 500};
    bool reduceMotion = false;
    int sounds = 0;
    std::vector<QString> revealed;
    std::shared_ptr<Platform::Fake::FakeWindowRoles> roles = std::make_shared<Platform::Fake::FakeWindowRoles>();

    ToastTestRig() { Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>()); }
    ~ToastTestRig() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ToastEnvironment environment()
    {
        ToastEnvironment env;
        env.scheduler = clock;
        env.screens = [this] { return screens; };
        env.pointer = [this] { return pointer; };
        env.reduceMotion = [this] { return reduceMotion; };
        env.windowRoles = roles;
        env.playToastSound = [this] { ++sounds; };
        env.revealFile = [this](const QString& path) { revealed.push_back(path); };
        return env;
    }
};
