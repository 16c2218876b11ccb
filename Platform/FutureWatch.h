#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>

namespace Platform {

// Runs `handler` with the future's result on `context`'s thread once it is ready; nothing when
// `context` goes first. Unlike QFuture::then, any number of these may wait on one future,
// which is how a shared task (a capture's one PNG encoding) reaches all its consumers.
template <class T>
void whenReady(const QFuture<T>& future, QObject* context, std::function<void(const T&)> handler)
{
    auto* watcher = new QFutureWatcher<T>(context); // owned by context, gone when done
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, handler = std::move(handler)] {
        if (!watcher->future().isCanceled() && watcher->future().resultCount() > 0)
            handler(watcher->future().result());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

} // namespace Platform
