/*
 * Sends freedesktop notifications over the session bus without waiting. It counts calls in flight
 * in m_pending and emits idle when the last one is answered.
 */
#include "DesktopNotifier.h"

#include "velto/SystemLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The server decides how long a notification stays.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent)
{
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &icon, const QString &category)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("category"), category}};
    // Notify's arguments in the specification's order: application name, replaces id 0 for a new
    // notification, icon, summary, body, no actions, hints, expiry.
    call << QCoreApplication::applicationName() << uint(0) << icon << summary << body << QStringList() << hints
         << kServerDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // Counted only once a call is really sent: without a bus, notify returns early and idle is not
    // emitted.
    ++m_pending;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        // The watcher is parented to this notifier and freed once its answer has been handled.
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            velto::systemLog(QStringLiteral("Cannot show a desktop notification: ") + reply.error().message());
        if (--m_pending == 0)
            emit idle();
    });
}
