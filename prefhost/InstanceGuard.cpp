/*
 * Keeps one host per key. The constructor derives the socket path from the private runtime folder
 * and a hash of the key. claim() first asks any host already listening there and listens itself
 * only when nobody answers the connection; a socket left by a dead host is removed and listening
 * retried once. acceptConnections() answers raise and reveal lines from trusted peers, each in one
 * line, then disconnects.
 */
#include "InstanceGuard.h"

#include <velto/RuntimeFolder.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace velto {

namespace {

// Request and answer lines of the protocol; a reveal line carries base64 after the space and its
// own newline.
const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
const QByteArray kRevealRequest = QByteArrayLiteral("reveal ");
const QByteArray kRaisedAnswer = QByteArrayLiteral("raised\n");
// A request is one short line; anything longer is not ours.
constexpr qint64 kMaxRequest = 4096;

}  // namespace

InstanceGuard::InstanceGuard(const QString &key, QObject *parent) : QObject(parent)
{
    // The suite's private runtime folder, never a name others could claim
    // first. A hash keeps the name short for sun_path whatever the bundle
    // path is.
    const velto::runtime::Folder folder = velto::runtime::folder();
    m_folderError = QString::fromStdString(folder.error);
    // The first 16 hex digits, 8 of SHA-256's 32 bytes, keep the name short whatever the key.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_socketPath = QString::fromStdString(folder.path) + QStringLiteral("/velto-prefs-") + QString::fromLatin1(hash);
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::keyForBundle(const QString &bundlePath)
{
    const QFileInfo info(bundlePath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString InstanceGuard::socketPath() const
{
    return m_socketPath;
}

QString InstanceGuard::errorString() const
{
    return m_errorString;
}

InstanceGuard::Ask InstanceGuard::askRunning(int timeoutMs, const QString &anchor)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return Ask::NoServer;
    // The peer is checked before anything is written, so nothing reaches a socket of another user.
    if (!velto::runtime::peerIsTrusted(int(socket.socketDescriptor())))
        return Ask::Stranger;
    // Base64 keeps any anchor, even one with a newline, inside the single request line.
    socket.write(anchor.isEmpty() ? kRaiseRequest
                                  : kRevealRequest + anchor.toUtf8().toBase64() + QByteArrayLiteral("\n"));
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    // Each wait may take the full timeout; an answer with anything beyond "raised\n" counts as no
    // answer.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == kRaisedAnswer ? Ask::Raised : Ask::NoAnswer;
}

InstanceGuard::Claim InstanceGuard::claim(int timeoutMs, const QString &anchor)
{
    m_errorString.clear();
    // Without the private folder no socket is made at all.
    if (!m_folderError.isEmpty()) {
        m_errorString = m_folderError;
        return Claim::Unguarded;
    }
    switch (askRunning(timeoutMs, anchor)) {
    case Ask::Raised:
        return Claim::RaisedOther;
    case Ask::NoAnswer:
        m_errorString = QStringLiteral("%1: the running host did not answer").arg(m_socketPath);
        return Claim::Unguarded;
    case Ask::Stranger:
        m_errorString = QStringLiteral("%1 is served by another user").arg(m_socketPath);
        return Claim::Unguarded;
    case Ask::NoServer:
        break;
    }

    // A server from an earlier claim() is replaced.
    delete m_server;
    m_server = new QLocalServer(this);
    // Limits who may connect to the socket to this user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only an address in use is retried; any other listen error falls through to the check below.
    if (!m_server->listen(m_socketPath) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Either a host started just now, or one died and left its socket.
        const Ask again = askRunning(timeoutMs, anchor);
        if (again == Ask::Raised)
            return Claim::RaisedOther;
        if (again == Ask::NoServer) {
            // Still nobody accepting means a socket file left behind: removed, then one more
            // listen.
            QLocalServer::removeServer(m_socketPath);
            m_server->listen(m_socketPath);
        }
    }
    // Reached also when the second ask got no answer or a stranger; then the listen error is
    // reported.
    if (!m_server->isListening()) {
        m_errorString = QStringLiteral("%1: cannot listen: %2").arg(m_socketPath, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return Claim::Unguarded;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::acceptConnections);
    return Claim::First;
}

void InstanceGuard::acceptConnections()
{
    // Drains every pending connection; each socket deletes itself once it disconnects.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!velto::runtime::peerIsTrusted(int(socket->socketDescriptor()))) {
            socket->abort();  // only this user's own hosts may ask
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data, unless it already exceeds the limit.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequest + 1);
            // A reveal line must end in a newline, so a line cut at the read limit is not taken as
            // one.
            const bool reveal = line.startsWith(kRevealRequest) && line.endsWith('\n');
            if (line == kRaiseRequest || reveal) {
                // Raise comes first so the window is in front before the part is shown; any other
                // line gets no answer and the asker sees NoAnswer.
                emit raiseRequested();
                if (reveal) {
                    const auto decoded = QByteArray::fromBase64Encoding(line.mid(kRevealRequest.size()).chopped(1),
                                                                        QByteArray::AbortOnBase64DecodingErrors);
                    if (decoded)
                        emit revealRequested(QString::fromUtf8(*decoded));
                }
                socket->write(kRaisedAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

}  // namespace velto
