// The adaptor controller against velto-simd running as a real process; the
// simulator's call log shows which driver calls were made, in which order.
#include "velto/PreferredNetworks.h"
#include "velto/VeltoNIC.h"

#include "PlistBuilder.h"
#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using velto::test::SimDaemon;

namespace {

// The WEP network of the demo scenario uses this 40-bit key.
const QString kDemoWepKeyHex = QStringLiteral("0a1b2c3d4e");

std::vector<uint32_t> methods(SimDaemon &sim)
{
    std::vector<uint32_t> out;
    for (const auto &c : sim.calls())
        out.push_back(c.method);
    return out;
}

// A scan list of items (name, last BSSID byte, RSSI, privacy, channel frequency).
struct Item {
    std::string name;
    uint8_t mac;
    int32_t rssi = -50;
    uint32_t privacy = 0;
    uint32_t kHz = 2437000;
    uint32_t mode = Ndis802_11Infrastructure;
};

std::string writeScanList(const std::string &dir, const std::vector<Item> &items)
{
    std::vector<uint8_t> bytes(4 + 104 * items.size(), 0);
    uint32_t count = uint32_t(items.size());
    std::memcpy(bytes.data(), &count, 4);
    for (size_t i = 0; i < items.size(); ++i) {
        NDIS_WLAN_BSSID item;
        std::memset(&item, 0, sizeof item);
        item.Length = sizeof item;
        const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, items[i].mac};
        std::memcpy(item.MacAddress, mac, 6);
        item.Ssid.SsidLength = uint32_t(items[i].name.size());
        std::memcpy(item.Ssid.Ssid, items[i].name.data(), items[i].name.size());
        item.Privacy = items[i].privacy;
        item.Rssi = items[i].rssi;
        item.Configuration.DSConfig = items[i].kHz;
        item.InfrastructureMode = items[i].mode;
        std::memcpy(bytes.data() + 4 + 104 * i, &item, sizeof item);
    }
    static int serial = 0;
    std::string path = dir + "/scan" + std::to_string(serial++) + ".bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return path;
}

std::vector<std::string> bssids(const VeltoNIC &nic)
{
    std::vector<std::string> out;
    for (const auto &e : *nic.scanList())
        out.push_back(e->bssid().right(2).toStdString());
    return out;
}

// Connections the simulator has open (-1 when its state does not say).
int openConnections(SimDaemon &sim)
{
    const std::string state = sim.ctlOk({"state"});
    const auto pos = state.find("\"connections\"");
    return pos == std::string::npos ? -1 : std::stoi(state.substr(state.find(':', pos) + 1));
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VELTO_DRIVER_INFO", "/nonexistent/Info.plist", 1);
        ASSERT_TRUE(nic.attachToDriver());
        sim.resetCalls();
    }

    // Merges a scan whose results are exactly `items`.
    bool merge(const std::vector<Item> &items)
    {
        sim.ctlOk({"raw-scan-list", writeScanList(sim.registry(), items)});
        EXPECT_TRUE(nic.startScan());
        return nic.updateScanList();
    }

    SimDaemon sim{velto::test::demoScenarioPath()};
    VeltoNIC nic;
};

TEST(ControllerDefaults, NewControllerAnswersItsDefaults)
{
    VeltoNIC nic;
    EXPECT_EQ(nic.driverVersion(), "0.0.0d0");
    EXPECT_EQ(nic.cardMacAddress(), "00:00:00:00:00:00");
    EXPECT_EQ(nic.cardDescription(), "None");
    EXPECT_EQ(nic.cardPrimaryFirmwareStr(), "0.00.00.00");
    EXPECT_EQ(nic.cardSecondaryFirmwareStr(), "0.00.00.00");
    EXPECT_EQ(nic.cardType(), CardTypeBandB);
    EXPECT_EQ(nic.cardRadioState(), RadioStateOff);
    EXPECT_EQ(nic.cardFreqBand(), FreqBandB);
    EXPECT_EQ(nic.cardPowerSaveMode(), PowerSaveCAM);
    EXPECT_EQ(nic.cardAuthenticationMode(), AuthenticationModeOpen);
    EXPECT_EQ(nic.cardMdcMode(), MdcNone);
    EXPECT_FALSE(nic.cardDecryptionGood());
    EXPECT_FALSE(nic.driverIsInitialized());
    EXPECT_EQ(nic.netProps()->name(), "none");
    EXPECT_TRUE(nic.scanList()->empty());
    EXPECT_EQ(nic.netProps(), nic.netProps());  // the controller's own record, not a copy
    EXPECT_EQ(nic.scanList(), nic.scanList());
}

TEST(ControllerTexts, FirmwareMacAndBand)
{
    const struct {
        uint32_t word;
        const char *text;
    } firmware[] = {
        {0, "0.00.00.00"},
        {0xffffffffu, "255.255.255.255"},
        {0x01020304u, "2.03.04.01"},  // the most significant byte comes last
    };
    for (const auto &f : firmware)
        EXPECT_EQ(VeltoNIC::firmwareStr(f.word), f.text) << f.word;
    const uint8_t mac[6] = {0, 10, 149, 255, 27, 44};
    EXPECT_EQ(VeltoNIC::macAddressStr(mac), "00:0A:95:FF:1B:2C");
    const QString a = VeltoNIC::freqBandStr(FreqBandA);
    const QString b = VeltoNIC::freqBandStr(FreqBandB);
    EXPECT_NE(a, b);
    EXPECT_NE(b, "default");
    for (int32_t other : {2, -1})
        EXPECT_EQ(VeltoNIC::freqBandStr(FreqBand(other)), b) << other;
}

TEST(ControllerAttach, FailureIsLoggedAndLeavesTheControllerDetached)
{
    SimDaemon sim("", /*unplugged=*/true);
    VeltoNIC nic;
    EXPECT_TRUE(nic.cardIsPresent() == false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nic.attachToDriver());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to attach Velto driver (API device context)."), std::string::npos) << err;
    EXPECT_FALSE(nic.driverIsInitialized());

    sim.ctlOk({"plug"});
    EXPECT_TRUE(nic.cardIsPresent());  // never attached, still answers
    ASSERT_TRUE(nic.attachToDriver());
    sim.ctlOk({"unplug"});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nic.attachToDriver());  // a failed attach after a good one
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(nic.driverIsInitialized());
}

TEST(ControllerAttach, DriverVersionComesFromTheInformationFile)
{
    SimDaemon sim;
    QTemporaryDir dir;
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const QByteArray withKey = head + "<dict><key>CFBundleVersion</key><string>3.4.5b2</string></dict></plist>";
    // The file is XML: the same dictionary in the binary form is not read.
    velto::test::PlistBuilder binary;
    const QByteArray binaryWithKey =
        binary.data(binary.dict({{binary.text("CFBundleVersion"), binary.text("3.4.5b2")}}));
    // Files of more than 1 MiB are not read.
    const QByteArray padded = withKey + QByteArray((1 << 20) - withKey.size(), '\n');
    const struct {
        const char *name;
        QByteArray contents;
        const char *version;
    } cases[] = {
        {"with.plist", withKey, "3.4.5b2"},
        {"without.plist", head + "<dict><key>CFBundleName</key><string>x</string></dict></plist>", "0.0.0d0"},
        {"missing.plist", QByteArray(), "0.0.0d0"},
        {"binary.plist", binaryWithKey, "0.0.0d0"},
        {"number.plist", head + "<dict><key>CFBundleVersion</key><integer>3</integer></dict></plist>", "0.0.0d0"},
        {"array.plist", head + "<array><string>CFBundleVersion</string></array></plist>", "0.0.0d0"},
        {"largest.plist", padded, "3.4.5b2"},
        {"too-large.plist", padded + "\n", "0.0.0d0"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.contents.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.contents), c.contents.size());
        }
        setenv("VELTO_DRIVER_INFO", path.toLocal8Bit().constData(), 1);
        VeltoNIC nic;
        ASSERT_TRUE(nic.attachToDriver());
        EXPECT_EQ(nic.driverVersion(), c.version) << c.name;
    }
}

TEST_F(ControllerTest, ReattachingDoesNotLeakConnections)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(nic.attachToDriver());
    // Each attach closed the connection before it: only one of ours is open.
    const std::string state = sim.ctlOk({"state"});
    const auto pos = state.find("\"connections\"");
    ASSERT_NE(pos, std::string::npos) << state;
    EXPECT_EQ(std::stoi(state.substr(state.find(':', pos) + 1)), 1) << state;
}

// Unplugged and plugged again between two refreshes: the card is present, but
// the controller's connection is gone until it attaches again.
TEST_F(ControllerTest, ConnectionLostAcrossAReplugIsReported)
{
    EXPECT_TRUE(nic.connectionIsOpen());
    sim.ctlOk({"unplug"});
    sim.ctlOk({"plug"});
    EXPECT_TRUE(nic.cardIsPresent());
    EXPECT_TRUE(nic.connectionIsOpen());  // nothing has noticed yet
    EXPECT_FALSE(nic.updateNetProperties());
    EXPECT_FALSE(nic.connectionIsOpen());
    ASSERT_TRUE(nic.attachToDriver());
    EXPECT_TRUE(nic.connectionIsOpen());
    EXPECT_TRUE(nic.updateNetProperties());
    nic.detachFromDriver();
    EXPECT_FALSE(nic.connectionIsOpen());
}

// One attach attempt exactly when the controller attached, was not detached,
// and its connection is no longer open; a failed attempt is tried again at
// the next call.
TEST_F(ControllerTest, AttachesAgainOnlyAfterTheConnectionWasLost)
{
    // Never attached, and attached with its connection open: nothing to do.
    VeltoNIC never;
    EXPECT_FALSE(never.attachAgainIfLost());
    EXPECT_FALSE(never.driverIsInitialized());
    EXPECT_FALSE(nic.attachAgainIfLost());
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_EQ(openConnections(sim), 1);

    // Lost across a replug: attaches anew, leaving one connection.
    sim.ctlOk({"unplug"});
    sim.ctlOk({"plug"});
    EXPECT_FALSE(nic.attachAgainIfLost());  // nothing has found it lost yet
    EXPECT_FALSE(nic.updateNetProperties());
    EXPECT_TRUE(nic.attachAgainIfLost());
    EXPECT_TRUE(nic.connectionIsOpen());
    EXPECT_EQ(openConnections(sim), 1);
    EXPECT_TRUE(nic.updateNetProperties());

    // Lost while the card is away: the attempt fails (and says so), and
    // the next call tries again.
    sim.ctlOk({"unplug"});
    EXPECT_FALSE(nic.updateNetProperties());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nic.attachAgainIfLost());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Failed to attach"), err.rfind("Failed to attach")) << err;  // one attempt
    EXPECT_NE(err.find("Failed to attach"), std::string::npos) << err;
    EXPECT_FALSE(nic.driverIsInitialized());
    sim.ctlOk({"plug"});
    EXPECT_TRUE(nic.attachAgainIfLost());
    EXPECT_TRUE(nic.updateNetProperties());

    // Detached on purpose: stays detached.
    nic.detachFromDriver();
    sim.resetCalls();
    EXPECT_FALSE(nic.attachAgainIfLost());
    EXPECT_FALSE(nic.driverIsInitialized());
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_EQ(openConnections(sim), 0);
}

TEST_F(ControllerTest, CompositeRefreshRunsEveryMemberAfterAFailure)
{
    nic.netProps()->setPrivacy(PrivacyWEP);  // so the decryption status is read too
    sim.ctlOk({"fail", "27", "0x55"});
    EXPECT_FALSE(nic.updateCardProperties());
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{27, 19, 9, 38, 42}));

    sim.resetCalls();
    sim.ctlOk({"fail", "11", "0x55"});
    const QString nameBefore = nic.netProps()->name();
    EXPECT_FALSE(nic.updateNetProperties());
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{11, 31, 5, 34, 15, 37, 29, 25}));
    EXPECT_EQ(nic.netProps()->name(), nameBefore);

    sim.resetCalls();
    sim.ctlOk({"fail", "36", "0x55"});
    EXPECT_FALSE(nic.updateCardInfo());
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{36, 40, 41}));
    EXPECT_EQ(nic.cardMacAddress(), "00:00:00:00:00:00");

    sim.ctlOk({"clear-faults"});
    EXPECT_TRUE(nic.updateCardInfo());
    EXPECT_NE(nic.cardMacAddress(), "00:00:00:00:00:00");
    EXPECT_TRUE(nic.updateCardDescription());
    EXPECT_EQ(nic.cardDescription(), "Fake Velto Card Description");
}

TEST_F(ControllerTest, PrivacyAndDecryptionRules)
{
    // WEP status 0 (on) reads as WEP, 1 (off) as none.
    for (const auto &[on, privacy] : std::vector<std::pair<bool, Privacy>>{{true, PrivacyWEP}, {false, PrivacyNONE}}) {
        ASSERT_TRUE(nic.setNetPrivacy(on ? PrivacyWEP : PrivacyNONE));
        nic.netProps()->setPrivacy(Privacy(7));  // so the refresh must store it
        ASSERT_TRUE(nic.updateNetPrivacy());
        EXPECT_EQ(nic.netProps()->privacy(), privacy) << on;
    }

    // An open record is decrypted without asking the driver, even detached.
    VeltoNIC detached;
    sim.resetCalls();
    EXPECT_TRUE(detached.updateCardDecryptionStatus());
    EXPECT_TRUE(detached.cardDecryptionGood());
    detached.netProps()->setPrivacy(PrivacyWEP);
    EXPECT_FALSE(detached.updateCardDecryptionStatus());
    EXPECT_TRUE(detached.cardDecryptionGood());  // unchanged
    EXPECT_TRUE(sim.calls().empty());

    // A WEP network with the right key decrypts; with a wrong one it does not.
    auto wepJoin = [&](const QString &hex) {
        NetProperties record;
        record.setName("Lighthouse");
        record.setPrivacy(PrivacyWEP);
        auto key = std::make_shared<WEPKey>();
        EXPECT_TRUE(key->setKeyWithString(hex, WepKeyLenHex40));
        record.setWepKey(key);
        nic.setCardRadioState(RadioStateOn);
        nic.connectTo(record);
        EXPECT_TRUE(nic.updateNetProperties());
        EXPECT_TRUE(nic.updateCardProperties());
        return nic.cardDecryptionGood();
    };
    EXPECT_TRUE(wepJoin(kDemoWepKeyHex));
    EXPECT_EQ(nic.netProps()->linkState(), LinkStateConnected);
    EXPECT_FALSE(wepJoin("0000000000"));
}

TEST_F(ControllerTest, ScanMergeKeepsFirstSeenOrderAndAgesOut)
{
    ASSERT_TRUE(merge({{"x", 0x01}, {"y", 0x02}, {"z", 0x03}}));
    EXPECT_EQ(bssids(nic), (std::vector<std::string>{"01", "02", "03"}));
    auto first = nic.scanList()->front();

    // W, Z, X: Y is gone, W is appended, X and Z keep their places.
    ASSERT_TRUE(merge({{"w", 0x04}, {"z", 0x03}, {"x", 0x01, -20, 1, 2462000}}));
    EXPECT_EQ(bssids(nic), (std::vector<std::string>{"01", "03", "04"}));
    EXPECT_EQ(nic.scanList()->front(), first);  // refreshed in place
    EXPECT_EQ(first->signalStrengthDb(), -20);
    EXPECT_EQ(first->privacy(), PrivacyWEP);
    EXPECT_EQ(first->channel(), 11);

    // Y reappears: a new entry at the end.
    ASSERT_TRUE(merge({{"x", 0x01}, {"z", 0x03}, {"w", 0x04}, {"y", 0x02}}));
    EXPECT_EQ(bssids(nic), (std::vector<std::string>{"01", "03", "04", "02"}));

    // The same results twice: same entries, same order.
    ASSERT_TRUE(merge({{"x", 0x01}, {"z", 0x03}, {"w", 0x04}, {"y", 0x02}}));
    EXPECT_EQ(bssids(nic), (std::vector<std::string>{"01", "03", "04", "02"}));

    // Nothing reported: the list empties.
    ASSERT_TRUE(merge({}));
    EXPECT_TRUE(nic.scanList()->empty());
}

TEST_F(ControllerTest, ScanMergeOfDuplicatesAndRenames)
{
    ASSERT_TRUE(merge({{"first", 0x01, -70, 0, 2412000, Ndis802_11IBSS}}));
    // Listed twice in one result: one entry, the later listing's values win;
    // the new name and type do not replace the first ones.
    ASSERT_TRUE(merge({{"renamed", 0x01, -60, 0, 2412000}, {"renamed", 0x01, -30, 16, 2437000}}));
    ASSERT_EQ(nic.scanList()->size(), 1u);
    const auto &entry = *nic.scanList()->front();
    EXPECT_EQ(entry.name(), "first");
    EXPECT_EQ(entry.type(), NetTypeIBSS);
    EXPECT_EQ(entry.signalStrengthDb(), -30);
    EXPECT_EQ(entry.privacy(), PrivacyWEP);  // any non-zero privacy value
    EXPECT_EQ(entry.channel(), 6);
    EXPECT_EQ(entry.bssid(), "02:00:00:00:00:01");
}

TEST_F(ControllerTest, FailedMergeChangesNothing)
{
    ASSERT_TRUE(merge({{"x", 0x01}, {"y", 0x02}}));
    sim.ctlOk({"raw-scan-list", writeScanList(sim.registry(), {})});
    ASSERT_TRUE(nic.startScan());
    sim.ctlOk({"fail", "33", "0x66"});
    EXPECT_FALSE(nic.updateScanList());
    EXPECT_EQ(bssids(nic), (std::vector<std::string>{"01", "02"}));

    nic.clearScanList();
    EXPECT_TRUE(nic.scanList()->empty());
    VeltoNIC detached;
    EXPECT_FALSE(detached.startScan());
    EXPECT_FALSE(detached.updateScanList());
}

// Each row fails one driver method and checks that its setter caches nothing,
// then clears the fault and checks the value is cached on success.
TEST_F(ControllerTest, SettersCacheOnlyOnSuccess)
{
    struct Row {
        uint32_t method;
        std::function<bool()> set;
        std::function<bool()> cached;
    };
    const Row rows[] = {
        {kVeltoMethodSetRadioState, [&] { return nic.setCardRadioState(RadioStateOn); },
         [&] { return nic.cardRadioState() == RadioStateOn; }},
        {kVeltoMethodSetPSMode, [&] { return nic.setCardPowerSaveMode(PowerSaveFast); },
         [&] { return nic.cardPowerSaveMode() == PowerSaveFast; }},
        {kVeltoMethodSetAuthentAlg, [&] { return nic.setCardAuthenticationMode(AuthenticationModeShared); },
         [&] { return nic.cardAuthenticationMode() == AuthenticationModeShared; }},
        {kVeltoMethodSetMdcControlMode, [&] { return nic.setCardMdcMode(MdcFlex); },
         [&] { return nic.cardMdcMode() == MdcFlex; }},
        {kVeltoMethodSetSSID, [&] { return nic.setNetSSID("cafe"); }, [&] { return nic.netProps()->name() == "cafe"; }},
        {kVeltoMethodSetNetworkType, [&] { return nic.setNetType(NetTypeIBSS); },
         [&] { return nic.netProps()->type() == NetTypeIBSS; }},
        {kVeltoMethodSetDSChannel, [&] { return nic.setNetChannel(3); },
         [&] { return nic.netProps()->channel() == 3; }},
        {kVeltoMethodSetWEPStatus, [&] { return nic.setNetPrivacy(PrivacySSN); },
         [&] { return nic.netProps()->privacy() == PrivacySSN; }},
    };
    for (const auto &row : rows) {
        sim.ctlOk({"fail", std::to_string(row.method), "0x77"});
        EXPECT_FALSE(row.set()) << row.method;
        EXPECT_FALSE(row.cached()) << row.method;
        sim.ctlOk({"clear-faults"});
        EXPECT_TRUE(row.set()) << row.method;
        EXPECT_TRUE(row.cached()) << row.method;
    }
    // Privacy other than WEP switches WEP off on the wire, and is cached as given.
    EXPECT_EQ(sim.calls().back().scalars, std::vector<uint32_t>{1});
    EXPECT_TRUE(nic.setCardFreqBand(FreqBand(7)));
    EXPECT_EQ(nic.cardFreqBand(), FreqBand(7));
    EXPECT_TRUE(nic.updateCardProperties());
    EXPECT_EQ(nic.cardFreqBand(), FreqBandB);
}

TEST_F(ControllerTest, LongNamesAreCutOnTheWireButCachedWhole)
{
    const QString name(40, QChar('n'));
    ASSERT_TRUE(nic.setNetSSID(name));
    EXPECT_EQ(nic.netProps()->name(), name);
    ASSERT_TRUE(nic.setNetSSID(""));
    auto calls = sim.calls();
    ASSERT_EQ(calls.size(), 2u);
    std::string cut;
    for (int i = 0; i < 32; ++i)
        cut += "6e";  // 'n'
    EXPECT_EQ(calls[0].inputHex, cut);
    EXPECT_EQ(calls[1].inputHex, "");
}

TEST_F(ControllerTest, ConnectMakesItsCallsInOrder)
{
    NetProperties open;
    open.setName("Velto Open");
    open.setType(NetTypeESS);
    open.setPrivacy(PrivacyNONE);
    EXPECT_TRUE(nic.connectTo(open));
    auto calls = sim.calls();
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{32, 4, 35, 12}));
    EXPECT_EQ(calls[2].scalars, std::vector<uint32_t>{1});

    sim.resetCalls();
    NetProperties adhoc;
    adhoc.setName("cell");
    adhoc.setType(NetTypeIBSS);
    adhoc.setChannel(3);
    adhoc.setPrivacy(PrivacyWEP);
    adhoc.setUseWepKeyIndex(true);
    adhoc.setWepKeyIndex(2);
    auto key = std::make_shared<WEPKey>();
    ASSERT_TRUE(key->setKeyWithString("0102030405060708090a0b0c0d", WepKeyLenHex104));
    adhoc.setWepKey(key);
    EXPECT_TRUE(nic.connectTo(adhoc));
    calls = sim.calls();
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{32, 23, 4, 35, 6, 12}));
    EXPECT_EQ(calls[1].scalars, std::vector<uint32_t>{2});
    EXPECT_EQ(calls[1].inputHex, "0102030405060708090a0b0c0d");
    EXPECT_EQ(calls[2].scalars, std::vector<uint32_t>{2});
    EXPECT_EQ(calls[3].scalars, std::vector<uint32_t>{0});
    EXPECT_EQ(calls[4].scalars, std::vector<uint32_t>{3});
    EXPECT_EQ(nic.netProps()->name(), "cell");

    // A failing first step: every later call is still made; the result is false.
    sim.resetCalls();
    sim.ctlOk({"fail", "32", "0x99", "1"});
    EXPECT_FALSE(nic.connectTo(open));
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{32, 4, 35, 12}));
}

// A key read from a file may hold more than 13 values; the driver's buffer
// holds 13, so such a key is refused without a driver call.
TEST_F(ControllerTest, OversizedKeyFromAFileIsRefused)
{
    QFile fixture(QStringLiteral(VELTO_ARCHIVE_FIXTURE));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray xml = fixture.readAll();
    // Object 12 lists the five values of the shared text key; make it fourteen.
    const QByteArray last = "<dict><key>CF$UID</key><integer>25</integer></dict>";
    const int at = xml.indexOf(last);
    ASSERT_GT(at, 0);
    QByteArray extra;
    for (int i = 0; i < 9; ++i)
        extra += "<dict><key>CF$UID</key><integer>15</integer></dict>";
    xml.insert(at + last.size(), extra);
    auto list = PreferredNetworks::listFromArchivedData(xml);
    ASSERT_TRUE(list.has_value());
    ASSERT_FALSE(list->empty());
    NetProperties &record = *list->front();
    record.setWepKeyIndex(0);
    ASSERT_TRUE(record.wepKey());
    ASSERT_EQ(record.wepKey()->key().size(), 14u);

    EXPECT_FALSE(nic.setNetWepKey(record.wepKey(), 0));
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_NE(nic.netProps()->wepKey(), record.wepKey());

    // connectTo goes on after the refused key and reports the failure.
    record.setPrivacy(PrivacyWEP);
    EXPECT_FALSE(nic.connectTo(record));
    EXPECT_EQ(methods(sim), (std::vector<uint32_t>{32, 4, 35, 12}));
}

TEST(ControllerDetached, SettersFailWithoutTheDriver)
{
    SimDaemon sim;
    VeltoNIC nic;
    NetProperties record;
    EXPECT_FALSE(nic.setCardRadioState(RadioStateOn));
    EXPECT_FALSE(nic.setNetSSID("x"));
    EXPECT_FALSE(nic.connectTo(record));
    EXPECT_EQ(nic.netProps()->name(), "none");
    EXPECT_TRUE(nic.setCardFreqBand(FreqBandA));
    EXPECT_TRUE(nic.updateCardType());
    EXPECT_TRUE(nic.cardSupportsFreqBand(FreqBandB));
    EXPECT_FALSE(nic.cardSupportsFreqBand(FreqBandA));
    EXPECT_TRUE(nic.updateCardDescription());  // a fixed text, no driver needed
    EXPECT_TRUE(sim.calls().empty());
}

}  // namespace
