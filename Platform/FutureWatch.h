#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <optional>

namespace Platform {

// Runs `handler` on `context`'s thread once the future has finished, with its result, or
// nothing when it was cancelled or gave none; nothing at all when `context` goes first.
// Unlike QFuture::then, any number of these may wait on one future, which is how a shared
// task (a capture's one PNG encoding) reaches all its consumers.
template <class T>
void whenFinished(const QFuture<T>& future, QObject* context, std::function<void(const std::optional<T>&)> handler)
{
    auto* watcher = new QFutureWatcher<T>(context); // owned by context, gone when done
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handler = std::move(handler)] {
        std::optional<T> result;
        if (!watcher->future().isCanceled() && watcher->future().resultCount() > 0)
            result = watcher->future().result();
        watcher->deleteLater();
        handler(result);
    });
    watcher->setFuture(future);
}

// The same, for a result only: nothing runs for a future that gave none.
template <class T>
void whenReady(const QFuture<T>& future, QObject* context, std::function<void(const T&)> handler)
{
    whenFinished<T>(future, context, [handler = std::move(handler)](const std::optional<T>& result) {
        if (result)
            handler(*result);
    });
}

// whenFinished, but at once, before it returns, when the future has finished already (a
// picture at hand): the caller's turn then goes on with the result.
template <class T>
void whenFinishedOrNow(const QFuture<T>& future, QObject* context, std::function<void(const std::optional<T>&)> handler)
{
    if (!future.isFinished()) {
        whenFinished<T>(future, context, std::move(handler));
        return;
    }
    std::optional<T> result;
    if (!future.isCanceled() && future.resultCount() > 0)
        result = future.result();
    handler(result);
}

// The same, for a result only.
template <class T>
void whenReadyOrNow(const QFuture<T>& future, QObject* context, std::function<void(const T&)> handler)
{
    whenFinishedOrNow<T>(future, context, [handler = std::move(handler)](const std::optional<T>& result) {
        if (result)
            handler(*result);
    });
}

// The future's result once it has finished (this waits); nothing when it was cancelled, gave
// none or failed. For work that takes the result of other work, which may be cancelled.
template <class T>
std::optional<T> resultOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        return std::nullopt;
    }
    if (future.isCanceled() || future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

} // namespace Platform
