/*
 * Reads and writes the notifications switch in an INI file under the user's generic configuration
 * folder. Each call opens its own QSettings on the given path, so different paths never share
 * state.
 */
#include "velto/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The key "enabled" inside the "notifications" group of the INI file.
const QString kNotifications = QStringLiteral("notifications/enabled");

}  // namespace

QString UserSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/velto/Velto.conf");
}

bool UserSettings::notificationsEnabled()
{
    return notificationsEnabled(defaultPath());
}

bool UserSettings::notificationsEnabled(const QString &path)
{
    // Read anew each time: QSettings notices a file another program rewrote.
    const QSettings settings(path, QSettings::IniFormat);
    // A missing key, or a missing file, reads as enabled.
    return settings.value(kNotifications, true).toBool();
}

bool UserSettings::setNotificationsEnabled(bool enabled)
{
    return setNotificationsEnabled(enabled, defaultPath());
}

bool UserSettings::setNotificationsEnabled(bool enabled, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kNotifications, enabled);
    settings.sync();
    // NoError after sync means the value reached the file; a write or access error gives false.
    return settings.status() == QSettings::NoError;
}
