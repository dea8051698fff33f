// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so
// that the host closes its window (and the pane is unselected and destroyed)
// instead of dying in the middle.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace velto {

class UnixSignalWatcher : public QObject {
    Q_OBJECT

public:
    // One watcher per process; it restores the default actions when destroyed.
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

    bool isWatching() const;

signals:
    void received(int signalNumber);

private:
    static void handle(int signalNumber);
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};

}  // namespace velto
