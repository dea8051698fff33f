#include "StatusInstance.h"

#include <velto/iokit_wire.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

StatusInstance::StatusInstance(QObject *parent)
    : QObject(parent),
      m_socketPath(QString::fromStdString(velto::wire::registryDir()) + QStringLiteral("/VeltoStatus.instance"))
{
}

StatusInstance::~StatusInstance() = default;

bool StatusInstance::takeOver(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    {
        QLocalSocket running;
        running.connectToServer(m_socketPath);
        if (running.waitForConnected(timeoutMs / 2)) {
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
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine().trimmed() == "quit") {
                    m_server->close();  // the newcomer listens from now on
                    emit quitRequested();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}
