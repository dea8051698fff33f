#pragma once

#include <QObject>
#include <QString>

/// Desktop notifications through the notification service of the session
/// bus (org.freedesktop.Notifications). Nothing here waits: a call goes out
/// and its answer arrives later; without a session bus or a service on it
/// nothing is shown and nothing else happens.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    /// Shows one notification. `category`: the specification's category
    /// hint ("network.connected", "device.removed", ...); `icon`: an icon
    /// name of the desktop's theme.
    void notify(const QString &summary, const QString &body, const QString &icon, const QString &category);

    /// Calls sent and not answered yet.
    int pending() const { return m_pending; }

signals:
    /// The last call sent was answered (or failed): nothing is pending.
    void idle();

private:
    int m_pending = 0;
};
