#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// The capture road's CPU work (PNG bands and encodings, saves, QR searches, decodes of kept
// captures, history writes) runs on one set of threads, no more than there are cores, made as
// work comes and let go a while after it stops. Each owner starts its work through a Tasks of
// its own and closes and waits for it before anything that work uses goes.
namespace CaptureWorkers {

QThreadPool& pool();

// Blocks until `future` has finished. On a worker the thread is lent back to the set while it
// waits, so work the future stands for can always run.
template <typename T>
void waitFor(const QFuture<T>& future);

class Tasks {
public:
    // serial: one at a time, in the order they were started.
    enum class Order { any, serial };
    explicit Tasks(Order order = Order::any);
    ~Tasks(); // closes, then waits
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;

    // Starts `work` on the workers; once closed, nothing starts and the future is cancelled.
    template <typename F>
    auto run(F work) -> QFuture<std::invoke_result_t<F&>>;

    // Takes no more work; what was started still runs.
    void close();
    bool isClosed() const;
    // Until every piece of work started so far has ended.
    void wait();
    // The work started and not ended yet.
    int pending() const;

private:
    struct State;
    bool post(std::function<void()> job);
    std::shared_ptr<State> m_state;
};

// Work of the capture road that has no owner of its own (clipboard copies, the cards' decodes,
// drag files and turns), and the part of it that runs one at a time, in order (the cards' QR
// searches, each with the frame it decodes for itself). The composition root closes and waits
// for both at quit.
Tasks& shared();
Tasks& sharedInOrder();

template <typename F>
auto Tasks::run(F work) -> QFuture<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    const bool taken = post([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    if (!taken) {
        future.cancel();
        promise->finish();
    }
    return future;
}

void lendThreadWhile(const std::function<void()>& wait);

template <typename T>
void waitFor(const QFuture<T>& future)
{
    if (future.isFinished())
        return;
    lendThreadWhile([&future] { QFuture<T>(future).waitForFinished(); });
}

} // namespace CaptureWorkers
