// One tray item per user and adaptor registry: a VeltoStatus that starts
// while another runs takes over, and the older one quits. The launcher
// starts a new instance only after it saw the card absent, so the newest one
// is the one that belongs to the card now present; an older one may have
// missed the absence and would otherwise stay as a second icon.
//
// Protocol on a local socket in the registry folder: the newcomer sends
// "quit\n"; the running instance emits quitRequested() and closes.
#ifndef VELTO_STATUSINSTANCE_H
#define VELTO_STATUSINSTANCE_H

#include <QObject>
#include <QString>

class QLocalServer;

class StatusInstance : public QObject
{
    Q_OBJECT

public:
    explicit StatusInstance(QObject *parent = nullptr);
    ~StatusInstance() override;

    // Asks a running instance to quit (waiting at most timeoutMs for it to
    // go) and listens in its place. False when the socket cannot be set up;
    // the program then runs unguarded.
    bool takeOver(int timeoutMs = 4000);

    QString socketPath() const { return m_socketPath; }

signals:
    // A newer instance took over.
    void quitRequested();

private:
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

#endif
