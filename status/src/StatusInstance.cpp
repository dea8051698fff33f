/*
 * Makes one instance of the program take over from another through a local socket in the runtime
 * folder. The constructor fixes the socket path and keeps any error the folder reported. takeOver
 * first acts as a client: it connects to a running instance, checks that the peer is trusted,
 * sends "quit" and waits for it to hang up. It then clears any leftover socket file and listens in
 * its place. From then on it accepts only trusted peers, and emits quitRequested when one sends a
 * "quit" line.
 */
#include "StatusInstance.h"

#include <velto/RuntimeFolder.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

StatusInstance::StatusInstance(QObject *parent) : QObject(parent)
{
    const velto::runtime::Folder folder = velto::runtime::folder();
    m_socketPath = QString::fromStdString(folder.path) + QStringLiteral("/VeltoStatus.instance");
    m_errorString = QString::fromStdString(folder.error);
}

StatusInstance::~StatusInstance() = default;

bool StatusInstance::takeOver(int timeoutMs)
{
    if (!m_errorString.isEmpty())
        return false;  // a folder others may write to: neither ask nor listen there
    QElapsedTimer clock;
    clock.start();
    {
        QLocalSocket running;
        running.connectToServer(m_socketPath);
        // Connecting and writing each get half of timeoutMs. The hang-up wait below is capped by
        // what is left of the whole timeoutMs. With the default 4000 ms: at most 2000 ms to
        // connect, then waiting stops once 4000 ms have passed since the start. A failed connect
        // means no instance answers, so the code goes straight to listening.
        if (running.waitForConnected(timeoutMs / 2)) {
            uid_t peer = 0;
            if (!velto::runtime::peerIsTrusted(int(running.socketDescriptor()), &peer)) {
                m_errorString =
                    QStringLiteral("%1 is served by user %2; not asking it to quit").arg(m_socketPath).arg(peer);
                return false;
            }
            running.write("quit\n");
            running.flush();
            running.waitForBytesWritten(timeoutMs / 2);
            // The running one closes the connection as it goes.
            while (running.state() == QLocalSocket::ConnectedState && clock.elapsed() < timeoutMs)
                running.waitForDisconnected(int(timeoutMs - clock.elapsed()));
        }
    }
    QLocalServer::removeServer(m_socketPath);  // left by the old one, or by one that died
    m_server = new QLocalServer(this);
    // Restricts the socket file to the current user, on top of the peer check each connection
    // gets.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_errorString = QStringLiteral("%1: %2").arg(m_socketPath, m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!velto::runtime::peerIsTrusted(int(peer->socketDescriptor()))) {
                peer->abort();  // only this user's own instances may ask us to quit
                continue;
            }
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // A partial line waits for a later readyRead. Once a full line is read, the peer
                // is disconnected whatever it said.
                if (!peer->canReadLine())
                    return;
                if (peer->readLine().trimmed() == "quit") {
                    // Closing the listener stops this instance from accepting or answering further
                    // connections while it quits.
                    m_server->close();  // the newcomer listens from now on
                    emit quitRequested();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}
