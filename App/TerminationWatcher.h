#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (and SIGINT) into an ordinary quit on the main thread: the handler only
// writes a byte to a self-pipe, a socket notifier reads it in the event loop.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signal);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
