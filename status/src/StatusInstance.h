// One tray item per user and adaptor registry: a VeltoStatus that starts
// while another runs takes over, and the older one quits. The launcher
// starts a new instance only after it saw the card absent, so the newest one
// is the one that belongs to the card now present; an older one may have
// missed the absence and would otherwise stay as a second icon.
//
// Protocol on a local socket in the user's private runtime folder (the one
// the adaptor's registry lives in): the newcomer sends "quit\n"; the running
// instance emits quitRequested() and closes. Both ends talk only to a peer
// of the same user (or root), and a folder that is not the user's own is
// not used at all.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class StatusInstance : public QObject {
    Q_OBJECT

public:
    explicit StatusInstance(QObject *parent = nullptr);
    ~StatusInstance() override;

    // Asks a running instance to quit (waiting at most timeoutMs for it to
    // go) and listens in its place. False, with errorString(), when the
    // socket cannot be set up; the program then runs unguarded.
    bool takeOver(int timeoutMs = 4000);

    QString socketPath() const { return m_socketPath; }
    QString errorString() const { return m_errorString; }

signals:
    // A newer instance took over.
    void quitRequested();

private:
    QString m_socketPath;
    QString m_errorString;
    QLocalServer *m_server = nullptr;
};
