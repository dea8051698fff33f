#pragma once

#include <QString>

/// The user's settings that the front ends share: a small INI file in the
/// user's configuration folder, "$XDG_CONFIG_HOME/velto/Velto.conf" (by
/// default "~/.config/velto/Velto.conf"). The pane writes it; VeltoStatus
/// reads it each time it needs a value, so a change reaches a running tray
/// item without a restart. Kept apart from "~/.veltoPrefs", whose format
/// its readers rely on.
class UserSettings {
public:
    UserSettings() = delete;

    static QString defaultPath();

    /// Whether VeltoStatus sends desktop notifications: on unless the file
    /// says otherwise (also when it is missing or unreadable).
    static bool notificationsEnabled();
    static bool notificationsEnabled(const QString &path);
    /// False when the file could not be written.
    static bool setNotificationsEnabled(bool enabled);
    static bool setNotificationsEnabled(bool enabled, const QString &path);
};
