// One host window per user and bundle: the first velto-prefs for a bundle
// listens on a local socket in the suite's private runtime folder; a later
// one asks it to come to the front and exits. Only a host of the same user
// (or root) is asked or answered; when the folder is not the user's own, the
// host runs unguarded rather than give up its window.
//
// Protocol: the newcomer sends "raise\n", or "reveal <anchor>\n" (the
// anchor's UTF-8 in base64) to have a part of the pane shown as well; the
// running host brings its window to the front and answers "raised\n".
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velto {

class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,  // this process is the one; it now listens
        RaisedOther,  // a running host was asked to the front and answered
        Unguarded,  // no socket could be set up, or the other did not answer
    };

    // key: what makes two hosts the same (see keyForBundle).
    explicit InstanceGuard(const QString &key, QObject *parent = nullptr);
    ~InstanceGuard() override;

    // Hands over to a running host, or becomes the one. Blocks at most about
    // timeoutMs; call before the event loop runs. A running host is also
    // asked to reveal `anchor` when one is given.
    Claim claim(int timeoutMs = 2000, const QString &anchor = QString());

    QString socketPath() const;
    // Why the last claim() returned Unguarded.
    QString errorString() const;

    // The key of a bundle folder: its canonical path, so two spellings of
    // one bundle meet.
    static QString keyForBundle(const QString &bundlePath);

signals:
    // Another host asked this one to come to the front.
    void raiseRequested();
    // ... and to show the part of the pane `anchor` names.
    void revealRequested(const QString &anchor);

private:
    enum class Ask { Raised, NoServer, NoAnswer, Stranger };
    Ask askRunning(int timeoutMs, const QString &anchor);
    void acceptConnections();

    QString m_socketPath;
    QString m_folderError;
    QLocalServer *m_server = nullptr;
    QString m_errorString;
};

}  // namespace velto
