// Hostile input: damaged preferred-network files, a save on a full disk, and
// malformed scan lists from the driver. Run under AddressSanitizer in CI.
#include <velto/PreferredNetworks.h>
#include <velto/VeltoNIC.h>

#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/mount.h>

using velto::test::SimDaemon;

namespace {

PreferredNetworks::List sampleList(int count)
{
    PreferredNetworks::List list;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<NetProperties>();
        record->setName(QStringLiteral("Network %1").arg(i));
        record->setPrivacy(i % 2 ? PrivacyWEP : PrivacyNONE);
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString(QStringLiteral("secret%1").arg(i), WepKeyLenApplePassword);
        record->setWepKey(key);
        list.push_back(record);
    }
    return list;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every prefix of a valid file loads as an empty list or as a list of
// records (never a crash), and only the whole file gives back all of them.
TEST(BadInput, TruncatedPreferencesFileAtEveryOffset)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good");
    ASSERT_TRUE(PreferredNetworks::save(sampleList(3), good));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString damaged = dir.filePath("damaged");
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        writeBytes(damaged, bytes.left(cut));
        const auto list = PreferredNetworks::load(damaged);
        EXPECT_LT(list.size(), 3u) << "cut at " << cut;
    }
    writeBytes(damaged, bytes);
    EXPECT_EQ(PreferredNetworks::load(damaged).size(), 3u);
}

TEST(BadInput, RandomBytesAsPreferencesFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("random");
    std::mt19937 rng(20261212);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes(int(rng() % 2048), '\0');
        for (auto &b : bytes)
            b = char(rng());
        if (round % 2)
            bytes.replace(0, 8, "bplist00");  // get past the magic number
        writeBytes(path, bytes);
        EXPECT_TRUE(PreferredNetworks::load(path).empty()) << "round " << round;
    }
}

// A real full file system: a small tmpfs (needs root; skipped otherwise).
TEST(BadInput, SaveOnAFullDiskKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toLocal8Bit();
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const QString path = dir.filePath(".veltoPrefs");
    const auto before = sampleList(2);
    ASSERT_TRUE(PreferredNetworks::save(before, path));

    // Fill what is left, then try to save a list that does not fit.
    {
        std::ofstream filler((dir.path() + "/filler").toStdString(), std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            ;
    }
    EXPECT_FALSE(PreferredNetworks::save(sampleList(100), path));
    const auto after = PreferredNetworks::load(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i]->name(), before[i]->name());
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').contains("tmp"))
        << "a temporary file was left behind";
    umount2(mountPoint.constData(), MNT_DETACH);
}

// Random scan lists from the driver: the merge never reads out of bounds and
// never keeps more entries than the bytes could hold.
TEST(BadInput, MalformedScanListsThroughTheController)
{
    SimDaemon sim;
    VeltoNIC nic;
    ASSERT_TRUE(nic.attachToDriver());
    std::mt19937 rng(7);
    const std::string file = sim.registry() + "/raw.bin";
    for (int round = 0; round < 60; ++round) {
        std::string bytes(rng() % 1200, '\0');
        for (auto &b : bytes)
            b = char(rng());
        if (bytes.size() >= 4) {
            const uint32_t claimed = rng() % 64;  // often more than the bytes hold
            std::memcpy(bytes.data(), &claimed, 4);
        }
        std::ofstream(file, std::ios::binary).write(bytes.data(), bytes.size());
        sim.ctlOk({"raw-scan-list", file});
        ASSERT_TRUE(nic.startScan());
        nic.clearScanList();
        if (nic.updateScanList()) {
            const size_t room = bytes.size() < 4 ? 0 : (bytes.size() - 4) / 104;
            EXPECT_LE(nic.scanList()->size(), room) << "round " << round;
        }
    }
}

}  // namespace
