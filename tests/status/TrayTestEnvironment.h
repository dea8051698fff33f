// The environment the tray's tests run in.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

namespace status_test {

// Once per test process: the C locale, no driver information file (the
// version reads as unknown) and no desktop notifications.
inline void setUpProcess()
{
    qputenv("LC_ALL", "C");
    qputenv("VELTO_DRIVER_INFO", "/nonexistent/Info.plist");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Before each test: a home folder of its own (HOME, XDG_CONFIG_HOME in it)
// and the default preferences host and pane. Null if none could be made.
inline std::unique_ptr<QTemporaryDir> freshHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    if (!home->isValid())
        return nullptr;
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral(".config")).toLocal8Bit());
    qunsetenv("VELTO_PREFS_HOST");
    qunsetenv("VELTO_PANE_BUNDLE");
    return home;
}

}  // namespace status_test
