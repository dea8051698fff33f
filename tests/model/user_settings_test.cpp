// The settings file both front ends read (UserSettings): its place, its
// default, and a change made by another program seen at the next read.
#include "velto/UserSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

TEST(UserSettings, LivesInTheUsersConfigurationFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1), 0);
    EXPECT_EQ(UserSettings::defaultPath(), config.filePath(QStringLiteral("velto/Velto.conf")));
    // On by default; a write makes the folder and the file.
    EXPECT_TRUE(UserSettings::notificationsEnabled());
    ASSERT_TRUE(UserSettings::setNotificationsEnabled(false));
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("velto/Velto.conf"))));
    EXPECT_FALSE(UserSettings::notificationsEnabled());
    unsetenv("XDG_CONFIG_HOME");
}

TEST(UserSettings, ReadsWhatAnotherProgramWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velto.conf"));
    ASSERT_TRUE(UserSettings::setNotificationsEnabled(true, path));
    EXPECT_TRUE(UserSettings::notificationsEnabled(path));
    // Rewritten behind this process's back, as the pane does from its own.
    const struct {
        const char *text;
        bool enabled;
    } files[] = {
        {"[notifications]\nenabled=false\n", false},
        {"[notifications]\nenabled=true\n", true},
        {"[notifications]\nenabled=0\n", false},
        {"not an ini file at all", true},
        {"", true},
    };
    for (const auto &f : files) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.text);
        out.close();
        EXPECT_EQ(UserSettings::notificationsEnabled(path), f.enabled) << f.text;
    }
    QFile::remove(path);
    EXPECT_TRUE(UserSettings::notificationsEnabled(path));
}

TEST(UserSettings, UnwritablePlaceIsSaid)
{
    QTemporaryDir dir;
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Velto.conf")));
    EXPECT_FALSE(UserSettings::setNotificationsEnabled(false, dir.filePath(QStringLiteral("Velto.conf"))));
    EXPECT_TRUE(UserSettings::notificationsEnabled(dir.filePath(QStringLiteral("Velto.conf"))));
}
