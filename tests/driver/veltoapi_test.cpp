// The driver access library against velto-simd running as a real process.
#include <velto/veltoAPI.h>

#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using velto::test::SimDaemon;

namespace {

using Clock = std::chrono::steady_clock;

// Reduces the daemon's call log to its method numbers in call order, so a test can compare the
// whole sequence of driver calls as one vector.
std::vector<uint32_t> methodsCalled(SimDaemon &sim)
{
    std::vector<uint32_t> methods;
    for (const auto &c : sim.calls())
        methods.push_back(c.method);
    return methods;
}

// Compares every byte of the record, padding included, against a zero-filled one; this is how the
// tests check that Uninitialize clears the whole context and not just its pointers.
bool isZero(const VeltoDeviceContext &ctx)
{
    VeltoDeviceContext zero;
    std::memset(&zero, 0, sizeof zero);
    return std::memcmp(&ctx, &zero, sizeof ctx) == 0;
}

// Counts the entries of /proc/self/fd, which include the descriptor opendir holds and the "." and
// ".." entries; the tests only compare two counts taken the same way, so these extras cancel out.
// If the directory cannot be opened it returns 0, and the before/after comparisons then pass
// trivially.
int openDescriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Writes a scan list file for raw-scan-list.
std::string writeFile(const std::string &dir, const std::string &name, const std::vector<uint8_t> &bytes)
{
    std::string path = dir + "/" + name;
    // The unnamed ofstream is destroyed at the end of this statement, which closes and flushes the
    // file before the path is handed to the daemon.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return path;
}

// Describes one scan item for bssidList; the stored name length is set apart from the name so a
// test can make it disagree with the bytes actually stored.
struct ItemSpec {
    std::string ssid;
    uint8_t lastMacByte;
    uint32_t ssidLength;  // as stored, may lie
    // Defaults to the 104-byte item stride; a different value tests that readers step by the fixed
    // stride and not by this field.
    uint32_t lengthField = 104;
    uint32_t privacy = 0;
};

// Lays out a raw list as a 4-byte host-order count followed by the items at 4 + 104 * i. The count
// is taken as given, so it can claim more items than are present; for example, item 2 starts at
// byte 212.
std::vector<uint8_t> bssidList(uint32_t claimedCount, const std::vector<ItemSpec> &items)
{
    std::vector<uint8_t> bytes(4 + 104 * items.size(), 0);
    std::memcpy(bytes.data(), &claimedCount, 4);
    for (size_t i = 0; i < items.size(); ++i) {
        NDIS_WLAN_BSSID item;
        std::memset(&item, 0, sizeof item);
        item.Length = items[i].lengthField;
        // Only the last MAC byte varies, so each item's address shows which item was read.
        const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, items[i].lastMacByte};
        std::memcpy(item.MacAddress, mac, 6);
        item.Ssid.SsidLength = items[i].ssidLength;
        // At most 32 name bytes are copied, whatever ssidLength claims.
        std::memcpy(item.Ssid.Ssid, items[i].ssid.data(), std::min<size_t>(items[i].ssid.size(), 32));
        item.Privacy = items[i].privacy;
        // Gives each item its own signal and frequency, so a read shows which index it came from:
        // item 1 gets -41, and item 2 gets 2412000 + 2 * 5000 = 2422000.
        item.Rssi = -40 - int32_t(i);
        item.Configuration.DSConfig = 2412000 + 5000 * uint32_t(i);
        item.InfrastructureMode = Ndis802_11Infrastructure;
        std::memcpy(bytes.data() + 4 + 104 * i, &item, sizeof item);
    }
    return bytes;
}

// Each test gets its own daemon loaded with the demo scenario. The sim member is constructed
// before SetUp runs, so Initialize finds a running daemon. The call log is cleared after
// attaching, so a test sees only its own calls.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialize is always handed a zeroed record here, the same way the tests prepare a fresh
        // context.
        std::memset(&ctx, 0, sizeof ctx);
        ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
        sim.resetCalls();
    }
    void TearDown() override { VeltoAPIUninitialize(&ctx); }

    SimDaemon sim{velto::test::demoScenarioPath()};
    VeltoDeviceContext ctx;
};

TEST_F(DriverTest, InitializeFillsTheRecordAndUninitializeZeroesIt)
{
    EXPECT_EQ(ctx.tag, 0x0F0A0C0Eu);
    // The version is compared as 8 bytes, so the zero padding after "0.0.2" must be present too.
    EXPECT_EQ(std::memcmp(ctx.apiVersion, "0.0.2\0\0\0", 8), 0);
    EXPECT_NE(ctx.dataPort, 0u);
    EXPECT_EQ(ctx.bssidList, nullptr);
    EXPECT_FALSE(ctx.scanStarted);
    EXPECT_FALSE(ctx.scanResultsFetched);

    // Fetching a scan allocates bssidList, which gives Uninitialize a list it has to free.
    ASSERT_EQ(StartScan(&ctx), Status_Success);
    uint32_t count = 0;
    ASSERT_EQ(GetScanItemCount(&ctx, &count), Status_Success);
    ASSERT_NE(ctx.bssidList, nullptr);

    EXPECT_EQ(VeltoAPIUninitialize(&ctx), Status_Success);  // the list is released (leak check)
    EXPECT_TRUE(isZero(ctx));
    sim.resetCalls();
    // The preset value shows that a call on a zeroed context writes nothing. The empty call log
    // shows that such a call is refused before it reaches the daemon.
    uint32_t quality = 77;
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), Status_NoConnection);
    EXPECT_EQ(quality, 77u);
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(DriverTest, ReinitializingAnOpenContextDoesNotLeakItsConnection)
{
    // Twenty Initialize calls on an already open context leave the descriptor count unchanged.
    // Each call therefore closes or reuses the previous connection, and the context still works
    // afterwards.
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
    EXPECT_EQ(openDescriptors(), before);
    uint32_t channel = 0;
    EXPECT_EQ(GetDSChannel(&ctx, &channel), Status_Success);
}

TEST(DriverPresence, AdapterStateDecidesAvailability)
{
    SimDaemon sim;
    // Each row sets the adapter state through the control tool and expects one availability
    // answer; of the states tried, only 0 and 8 count as unavailable.
    const struct {
        const char *state;
        bool available;
    } cases[] = {
        {"0", false},  // not usable
        {"8", false},  // not usable
        {"1", true},  {"7", true}, {"9", true},
    };
    for (const auto &c : cases) {
        sim.ctlOk({"set", "adapter-state", c.state});
        EXPECT_EQ(VeltoAdapterIsAvailable(), c.available) << "adapter state " << c.state;
    }
}

TEST(DriverPresence, NoAdaptorMeansNoConnection)
{
    // The daemon starts with no adaptor plugged in. A failed Initialize must leave dataPort at 0,
    // and later calls on that context report no connection.
    SimDaemon sim("", /*unplugged=*/true);
    VeltoDeviceContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    EXPECT_FALSE(VeltoAdapterIsAvailable());
    EXPECT_EQ(VeltoAPIInitialize(&ctx), Status_NoConnection);
    EXPECT_EQ(ctx.dataPort, 0u);
    uint32_t channel = 0;
    EXPECT_EQ(GetDSChannel(&ctx, &channel), Status_NoConnection);
    EXPECT_NE(StartScan(&ctx), Status_Success);  // reaches the transport, which has no connection

    // Plugging the adaptor in is enough for the presence probe and a new Initialize to succeed on
    // the same daemon.
    sim.ctlOk({"plug"});
    EXPECT_TRUE(VeltoAdapterIsAvailable());
    EXPECT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
    VeltoAPIUninitialize(&ctx);
}

// Each row calls one function with a null context or a null pointer; no row
// may reach the driver.
TEST_F(DriverTest, ArgumentChecksComeBeforeAnyDriverCall)
{
    // Valid buffers and a valid context are used for every argument except the one each row sets
    // to null, so the expected status can only come from the null check.
    uint32_t u = 0;
    int32_t i = 0;
    int16_t s = 0;
    size_t n = 32;
    uint8_t bytes[64];
    NDIS_802_11_NETWORK_INFRASTRUCTURE type;
    NDIS_802_11_POWER_MODE mode;
    NDIS_802_11_AUTHENTICATION_MODE auth;
    NDIS_802_11_WEP_STATUS wep;
    VeltoDeviceContext *c = &ctx;
    // Each row carries a name for the failure message, a call wrapped in a closure, and the status
    // it must return.
    const struct {
        const char *name;
        std::function<status_t()> call;
        status_t expected;
    } cases[] = {
        {"GetNetworkType null context", [&] { return GetNetworkType(nullptr, &type); }, Status_InvalidContext},
        {"GetNetworkType null out", [&] { return GetNetworkType(c, nullptr); }, Status_InvalidParameter},
        {"GetPSMode null out", [&] { return GetPSMode(c, nullptr); }, Status_InvalidParameter},
        {"SetPSMode null context", [&] { return SetPSMode(nullptr, Ndis802_11PowerModeCAM); }, Status_InvalidContext},
        {"GetSSID null buffer", [&] { return GetSSID(c, nullptr, &n); }, Status_InvalidParameter},
        {"GetSSID null length", [&] { return GetSSID(c, bytes, nullptr); }, Status_InvalidParameter},
        {"SetSSID null context", [&] { return SetSSID(nullptr, bytes, 3); }, Status_InvalidContext},
        {"GetStationName null length", [&] { return GetStationName(c, bytes, nullptr); }, Status_InvalidParameter},
        {"GetTxRate null out", [&] { return GetTxRate(c, nullptr); }, Status_InvalidParameter},
        {"GetFragThresh null out", [&] { return GetFragThresh(c, nullptr); }, Status_InvalidParameter},
        {"GetAuthentAlg null context", [&] { return GetAuthentAlg(nullptr, &auth); }, Status_InvalidContext},
        {"SetWEPKey null key", [&] { return SetWEPKey(c, 0, nullptr, 5); }, Status_InvalidParameter},
        {"SetWEPKey null context", [&] { return SetWEPKey(nullptr, 0, bytes, 5); }, Status_InvalidContext},
        {"GetLinkState null out", [&] { return GetLinkState(c, nullptr); }, Status_InvalidParameter},
        {"GetAllowedChannelList null count", [&] { return GetAllowedChannelList(c, &u, nullptr); },
         Status_InvalidParameter},
        {"GetRadioState null context", [&] { return GetRadioState(nullptr, &u); }, Status_InvalidContext},
        {"GetLinkQuality null out", [&] { return GetLinkQuality(c, nullptr); }, Status_InvalidParameter},
        {"GetWEPStatus null out", [&] { return GetWEPStatus(c, nullptr); }, Status_InvalidParameter},
        {"SetWEPStatus null context", [&] { return SetWEPStatus(nullptr, Ndis802_11WEPEnabled); },
         Status_InvalidContext},
        {"GetRSSI null out", [&] { return GetRSSI(c, nullptr); }, Status_InvalidParameter},
        {"GetAdapterState null out", [&] { return GetAdapterState(c, nullptr); }, Status_InvalidParameter},
        // The multiple-domain and firmware calls answer 1 for a null context.
        {"GetMdcControlMode null context", [&] { return GetMdcControlMode(nullptr, &s); }, Status_NoConnection},
        {"SetMdcControlMode null context", [&] { return SetMdcControlMode(nullptr, 1); }, Status_NoConnection},
        {"GetPrimaryFirmwareVersion null context", [&] { return GetPrimaryFirmwareVersion(nullptr, &u); },
         Status_NoConnection},
        {"GetDecryptionStatus null context", [&] { return GetDecryptionStatus(nullptr, &u); }, Status_NoConnection},
        {"StartScan null context", [&] { return StartScan(nullptr); }, Status_InvalidContext},
        {"GetScanItemCount null context", [&] { return GetScanItemCount(nullptr, &u); }, Status_InvalidContext},
        {"GetScanItemRSSI null context", [&] { return GetScanItemRSSI(nullptr, 0, &i); }, Status_InvalidContext},
        {"GetAdapterID null context", [&] { return GetAdapterID(nullptr, bytes, &n); }, Status_InvalidContext},
    };
    (void)mode;
    (void)wep;
    for (const auto &row : cases)
        EXPECT_EQ(row.call(), row.expected) << row.name;
    // The Mdc and firmware rows return NoConnection instead of an argument error, yet they too
    // must leave the daemon's call log empty.
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(DriverTest, NullOutParameterOfNetworkModeIsRefusedBeforeTheFetch)
{
    ASSERT_EQ(StartScan(&ctx), Status_Success);
    // The log is cleared after StartScan, so any fetch triggered by the getter would show up as
    // logged calls.
    sim.resetCalls();
    EXPECT_EQ(GetScanItemNetworkMode(&ctx, 0, nullptr), Status_InvalidParameter);
    EXPECT_TRUE(sim.calls().empty());
    // The scan is still pending, so a null out-parameter must not consume it.
    EXPECT_TRUE(ctx.scanStarted);
}

TEST_F(DriverTest, SetCallsSendTheirValuesOnTheWire)
{
    // The key index goes over the wire as a scalar and the 13 key bytes as the input structure,
    // which the log records as hex.
    const uint8_t key[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_EQ(SetWEPKey(&ctx, 2, key, sizeof key), Status_Success);
    ASSERT_EQ(SetWEPStatus(&ctx, Ndis802_11WEPEnabled), Status_Success);
    ASSERT_EQ(SetWEPStatus(&ctx, Ndis802_11WEPDisabled), Status_Success);
    SetMdcControlMode(&ctx, -1);  // the driver may refuse the value; the log shows what was sent
    ASSERT_EQ(SetDSChannel(&ctx, 11), Status_Success);
    const uint8_t name[] = {'c', 'a', 'f', 'e'};
    ASSERT_EQ(SetSSID(&ctx, name, sizeof name), Status_Success);

    auto calls = sim.calls();
    // Exactly six entries: each set function makes exactly one driver call.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].method, uint32_t(kVeltoMethodSetWEPKey));
    EXPECT_EQ(calls[0].scalars, std::vector<uint32_t>{2});
    EXPECT_EQ(calls[0].inputHex, "0102030405060708090a0b0c0d");
    EXPECT_EQ(calls[1].method, uint32_t(kVeltoMethodSetWEPStatus));
    // The log shows that WEPEnabled is sent as 0 and WEPDisabled as 1.
    EXPECT_EQ(calls[1].scalars, std::vector<uint32_t>{0});
    EXPECT_EQ(calls[2].scalars, std::vector<uint32_t>{1});
    EXPECT_EQ(calls[3].method, uint32_t(kVeltoMethodSetMdcControlMode));
    EXPECT_EQ(calls[3].scalars, std::vector<uint32_t>{0xffffffffu});  // sign-extended
    EXPECT_EQ(calls[4].method, uint32_t(kVeltoMethodSetDSChannel));
    EXPECT_EQ(calls[4].scalars, std::vector<uint32_t>{11});
    EXPECT_EQ(calls[5].method, uint32_t(kVeltoMethodSetSSID));
    EXPECT_TRUE(calls[5].scalars.empty());
    EXPECT_EQ(calls[5].inputHex, "63616665");

    // Reading the values back proves the daemon stored them, not just logged them: channel 11 and
    // Mdc mode 2.
    uint32_t channel = 0;
    ASSERT_EQ(GetDSChannel(&ctx, &channel), Status_Success);
    EXPECT_EQ(channel, 11u);
    ASSERT_EQ(SetMdcControlMode(&ctx, 2), Status_Success);
    int16_t mdc = 0;
    ASSERT_EQ(GetMdcControlMode(&ctx, &mdc), Status_Success);
    EXPECT_EQ(mdc, 2);
}

TEST_F(DriverTest, GetSSIDReturnsTheNameUnterminated)
{
    const uint8_t name[] = {'b', 'a', 'c', 'k', 'y', 'a', 'r'};
    // The radio is switched on before the name is set and then read back.
    ASSERT_EQ(SetRadioState(&ctx, 1), Status_Success);
    ASSERT_EQ(SetSSID(&ctx, name, sizeof name), Status_Success);
    uint8_t buffer[40];
    // The buffer is prefilled with 0xAB, so any byte the call writes beyond the name shows up.
    // With a capacity of 32, the 7-byte name comes back with length 7, and bytes 7 and 32 stay
    // untouched.
    std::memset(buffer, 0xAB, sizeof buffer);
    size_t length = 32;
    ASSERT_EQ(GetSSID(&ctx, buffer, &length), Status_Success);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::memcmp(buffer, name, 7), 0);
    EXPECT_EQ(buffer[7], 0xAB);  // not terminated
    EXPECT_EQ(buffer[32], 0xAB);
}

TEST_F(DriverTest, DriverFailuresPassThroughAndWriteNothing)
{
    // The control tool's fail command takes a method number and a status code, plus an optional
    // repeat count. The injected code comes back from the call unchanged, and the out value keeps
    // its preset.
    sim.ctlOk({"fail", "29", "0x1234"});
    uint32_t quality = 55;
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), 0x1234);
    EXPECT_EQ(quality, 55u);

    sim.ctlOk({"fail", "26", "77", "1"});
    uint32_t channels[kVeltoMaxAllowedChannels];
    size_t count = 99;
    EXPECT_EQ(GetAllowedChannelList(&ctx, channels, &count), 77);
    EXPECT_EQ(count, 99u);  // a failing call leaves the count
    ASSERT_EQ(GetAllowedChannelList(&ctx, channels, &count), Status_Success);  // the fault fired once only
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, size_t(kVeltoMaxAllowedChannels));

    // A failure injected on the close is swallowed, while the same failure on the open comes back
    // as the status.
    sim.ctlOk({"fail", "1", "9"});
    EXPECT_EQ(VeltoAdapterClose(&ctx), Status_Success);  // the close's result is ignored
    sim.ctlOk({"fail", "0", "9"});
    EXPECT_EQ(VeltoAdapterOpen(&ctx), 9);
}

TEST_F(DriverTest, FixedTextsNeedNoDriverAndRespectTheCapacity)
{
    VeltoDeviceContext detached;
    std::memset(&detached, 0, sizeof detached);
    uint8_t buffer[60];
    std::memset(buffer, 0xAB, sizeof buffer);
    // The 27-character text plus its terminator needs 28 bytes. With capacity 50, the call writes
    // exactly 28 bytes, so byte 28 keeps the fill.
    size_t length = 50;
    ASSERT_EQ(GetAdapterID(&detached, buffer, &length), Status_Success);
    EXPECT_EQ(length, 27u);
    EXPECT_STREQ(reinterpret_cast<char *>(buffer), "Fake Velto Card Description");
    EXPECT_EQ(buffer[28], 0xAB);

    std::memset(buffer, 0xAB, sizeof buffer);
    // With too little room, the call refuses and leaves both the buffer and the length as they
    // were.
    length = 27;  // one byte short of the text and its zero
    EXPECT_EQ(GetAdapterID(&ctx, buffer, &length), Status_InvalidParameter);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(length, 27u);

    uint8_t version[8];
    size_t versionLength = 0;
    // The version text is returned even with a null context and needs no daemon.
    ASSERT_EQ(GetDriverVersionStr(nullptr, version, &versionLength), Status_Success);
    EXPECT_EQ(versionLength, 7u);
    EXPECT_STREQ(reinterpret_cast<char *>(version), "1.0.1d4");
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(DriverTest, ScanIsFetchedOnceAndHeld)
{
    ASSERT_EQ(StartScan(&ctx), Status_Success);
    EXPECT_TRUE(ctx.scanStarted);
    uint32_t count = 0;
    ASSERT_EQ(GetScanItemCount(&ctx, &count), Status_Success);
    EXPECT_EQ(count, 3u);  // the demo scenario has three networks in range
    // The first count after StartScan fetches the list's size and then the list itself. The fetch
    // clears scanStarted and sets scanResultsFetched.
    EXPECT_EQ(methodsCalled(sim),
              (std::vector<uint32_t>{kVeltoMethodStartScan, kVeltoMethodGetScanListSize, kVeltoMethodGetScanList}));
    EXPECT_FALSE(ctx.scanStarted);
    EXPECT_TRUE(ctx.scanResultsFetched);

    // Later counts and item reads are served from the held list without any driver call. An index
    // equal to the count is out of range.
    sim.resetCalls();
    uint32_t again = 0;
    ASSERT_EQ(GetScanItemCount(&ctx, &again), Status_Success);
    EXPECT_EQ(again, count);
    uint8_t ssid[64];
    size_t ssidLength = 0;
    EXPECT_EQ(GetScanItemSSID(&ctx, 0, ssid, &ssidLength), Status_Success);
    EXPECT_GT(ssidLength, 0u);
    EXPECT_EQ(GetScanItemSSID(&ctx, count, ssid, &ssidLength), Status_InvalidItemIndex);
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(DriverTest, NoScanMeansNoResults)
{
    uint32_t count = 0;
    int32_t rssi = 0;
    // Before any scan, every list accessor reports NoScanResults.
    EXPECT_EQ(GetScanItemCount(&ctx, &count), Status_NoScanResults);
    EXPECT_EQ(GetScanItemRSSI(&ctx, 0, &rssi), Status_NoScanResults);
    // When the start call itself fails with the driver's code, no scan is marked as pending.
    sim.ctlOk({"fail", "21", "0x2000", "1"});
    EXPECT_EQ(StartScan(&ctx), 0x2000);
    EXPECT_FALSE(ctx.scanStarted);
}

TEST_F(DriverTest, FailedFetchLeavesTheScanPendingAndIsRetried)
{
    ASSERT_EQ(StartScan(&ctx), Status_Success);
    // Only the list fetch fails, and only once. The count then reports no results but leaves the
    // scan pending with no list held, so the next count fetches again and gets the three demo
    // networks.
    sim.ctlOk({"fail", "22", "0x3000", "1"});
    uint32_t count = 0;
    EXPECT_EQ(GetScanItemCount(&ctx, &count), Status_NoScanResults);
    EXPECT_TRUE(ctx.scanStarted);
    EXPECT_EQ(ctx.bssidList, nullptr);
    ASSERT_EQ(GetScanItemCount(&ctx, &count), Status_Success);
    EXPECT_EQ(count, 3u);
}

class RawListTest : public DriverTest {
protected:
    // Hands the daemon a raw list and starts a scan that will fetch it.
    void scanRaw(const std::vector<uint8_t> &bytes)
    {
        // Writes the list into the daemon's registry directory and points the daemon at it. The
        // log is cleared after StartScan, so each test sees only the fetch calls.
        sim.ctlOk({"raw-scan-list", writeFile(sim.registry(), "list.bin", bytes)});
        ASSERT_EQ(StartScan(&ctx), Status_Success);
        sim.resetCalls();
    }
};

// A crowded place: every network up to what one transfer carries, and the
// whole items that fit beyond it, in one fetch; never an empty list.
TEST_F(RawListTest, LongListsKeepTheNetworksThatFit)
{
    // Each row gives the number of items sent and the number expected back. Item n ends at byte 4
    // + 104 * n, so 630 items end at byte 65524, 60 items need 6244 bytes, and the 631st item
    // would occupy bytes 65524 to 65627.
    const struct {
        uint32_t items;
        uint32_t kept;
    } cases[] = {
        {60, 60},  // a block of flats: over the old 5 120-byte limit
        {250, 250},  {630, 630},  // 65 524 bytes: the most that fits
        {631, 630},  // 12 bytes over: the last item is cut off
        {2000, 630},  // a list far beyond one transfer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        std::vector<ItemSpec> items;
        for (uint32_t i = 0; i < c.items; ++i)
            items.push_back({"net" + std::to_string(i), uint8_t(i), uint32_t(3 + std::to_string(i).size())});
        scanRaw(bssidList(c.items, items));
        uint32_t count = 0;
        ASSERT_EQ(GetScanItemCount(&ctx, &count), Status_Success);
        EXPECT_EQ(count, c.kept);
        EXPECT_FALSE(ctx.scanStarted);
        EXPECT_EQ(methodsCalled(sim), (std::vector<uint32_t>{kVeltoMethodGetScanListSize, kVeltoMethodGetScanList}));
        uint8_t ssid[33] = {};
        size_t length = 0;
        // The last kept item is "net" followed by kept - 1, so the items kept are the first ones,
        // in order.
        ASSERT_EQ(GetScanItemSSID(&ctx, count - 1, ssid, &length), Status_Success);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(ssid), length), "net" + std::to_string(c.kept - 1));
        EXPECT_EQ(GetScanItemSSID(&ctx, count, ssid, &length), Status_InvalidItemIndex);
    }
}

TEST_F(RawListTest, ItemsAreReadAtTheirFixedOffsets)
{
    // Item 0 claims a Length of 120, yet item 1 must still be found at the 104-byte stride. Item 1
    // has an empty name, and item 2 carries privacy 16.
    scanRaw(bssidList(3, {{"alpha", 0xA0, 5, 120}, {"", 0xB0, 0}, {"gamma", 0xC0, 5, 104, 16}}));
    uint8_t bssid[6];
    size_t length = 0;
    ASSERT_EQ(GetScanItemBSSID(&ctx, 2, bssid, &length), Status_Success);
    EXPECT_EQ(length, 6u);
    const uint8_t expected[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xC0};
    EXPECT_EQ(std::memcmp(bssid, expected, 6), 0);
    // Item 2's MAC address lies at 4 + 2 * 104 + 4 = 216 bytes into the list, which checks the
    // struct layout against the raw bytes.
    EXPECT_EQ(std::memcmp(ctx.bssidList->Bssid[2].MacAddress, reinterpret_cast<uint8_t *>(ctx.bssidList) + 216, 6), 0);

    uint8_t ssid[64];
    ASSERT_EQ(GetScanItemSSID(&ctx, 1, ssid, &length), Status_Success);
    EXPECT_EQ(length, 0u);
    uint32_t privacy = 0, frequency = 0, mode = 99;
    int32_t rssi = 0;
    ASSERT_EQ(GetScanItemPrivacy(&ctx, 2, &privacy), Status_Success);
    EXPECT_EQ(privacy, 16u);
    ASSERT_EQ(GetScanItemRSSI(&ctx, 1, &rssi), Status_Success);
    EXPECT_EQ(rssi, -41);
    ASSERT_EQ(GetScanItemFrequency(&ctx, 2, &frequency), Status_Success);
    EXPECT_EQ(frequency, 2422000u);
    // The preset of 99 makes it visible whether the mode was actually written.
    ASSERT_EQ(GetScanItemNetworkMode(&ctx, 0, &mode), Status_Success);
    EXPECT_EQ(mode, uint32_t(Ndis802_11Infrastructure));
    EXPECT_EQ(GetScanItemBSSID(&ctx, 3, bssid, &length), Status_InvalidItemIndex);
}

// Lists that claim more than the driver sent are read only as far as the
// bytes go (AddressSanitizer checks the reads).
TEST_F(RawListTest, MalformedListsAreNeverReadOutOfBounds)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint32_t expectedCount;
    };
    // Each row gives the bytes sent and how many whole items must be counted. For example, 4 + 104
    // + 50 = 158 bytes hold one whole item, and two bytes cannot even hold the count field.
    std::vector<Case> cases = {
        {"count claims 10, two items sent", bssidList(10, {{"a", 1, 1}, {"b", 2, 1}}), 2},
        {"count claims 3, half an item sent",
         [] {
             auto b = bssidList(3, {{"a", 1, 1}, {"b", 2, 1}});
             b.resize(4 + 104 + 50);
             return b;
         }(),
         1},
        {"shorter than the count field", {0x05, 0x00}, 0},
        {"empty reply", {}, 0},
    };
    for (const auto &c : cases) {
        scanRaw(c.bytes);
        // The preset of 99 shows that a short or empty reply still sets the count, here to 0.
        uint32_t count = 99;
        ASSERT_EQ(GetScanItemCount(&ctx, &count), Status_Success) << c.name;
        EXPECT_EQ(count, c.expectedCount) << c.name;
        uint8_t ssid[32];
        size_t length = 0;
        // Every counted item must be readable, and the index one past the count must be refused.
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(GetScanItemSSID(&ctx, i, ssid, &length), Status_Success) << c.name;
        EXPECT_EQ(GetScanItemSSID(&ctx, count, ssid, &length), Status_InvalidItemIndex) << c.name;
    }

    // A name length above the 32-byte field is cut to the field.
    scanRaw(bssidList(1, {{std::string(32, 'x'), 1, 200}}));
    // Eight bytes of slack after the 32-byte field show that a claimed length of 200 is cut to 32
    // and nothing is written beyond it.
    uint8_t ssid[32 + 8];
    std::memset(ssid, 0xAB, sizeof ssid);
    size_t length = 0;
    ASSERT_EQ(GetScanItemSSID(&ctx, 0, ssid, &length), Status_Success);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(ssid[32], 0xAB);
}

TEST_F(DriverTest, UnplugFailsTheOpenConnection)
{
    uint32_t quality = 0;
    ASSERT_EQ(GetLinkQuality(&ctx, &quality), Status_Success);
    // After an unplug, calls on the open context keep failing. A new Initialize is needed once the
    // adaptor is plugged back in.
    sim.ctlOk({"unplug"});
    EXPECT_NE(GetLinkQuality(&ctx, &quality), Status_Success);
    EXPECT_NE(GetLinkQuality(&ctx, &quality), Status_Success);
    EXPECT_FALSE(VeltoAdapterIsAvailable());
    sim.ctlOk({"plug"});
    EXPECT_TRUE(VeltoAdapterIsAvailable());
    ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), Status_Success);
}

TEST_F(DriverTest, HungDriverYieldsATimeoutWithinTheBoundedWait)
{
    // Stopping the daemon keeps its socket open but unanswered. The call must give up with
    // kIOReturnTimeout after a wait of between 400 and 900 ms.
    sim.kill(SIGSTOP);
    uint32_t quality = 0;
    auto t0 = Clock::now();
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), kIOReturnTimeout);
    auto waited = Clock::now() - t0;
    EXPECT_LT(waited, std::chrono::milliseconds(900));
    EXPECT_GE(waited, std::chrono::milliseconds(400));

    // The timed-out connection is closed: the next call fails at once.
    t0 = Clock::now();
    // Failing with kIOReturnNotOpen in under 50 ms shows that the context's connection was dropped
    // rather than waited on again.
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), kIOReturnNotOpen);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50));

    t0 = Clock::now();
    EXPECT_FALSE(VeltoAdapterIsAvailable());
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(900));

    // Once the daemon resumes, the context needs a new Initialize before calls succeed again.
    sim.kill(SIGCONT);
    EXPECT_TRUE(VeltoAdapterIsAvailable());
    ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), Status_Success);
}

TEST_F(DriverTest, KilledDriverIsNoticedAndARestartIsPickedUp)
{
    // A killed daemon must be noticed well within the bound, both by the open context and by a new
    // Initialize.
    sim.kill(SIGKILL);
    uint32_t quality = 0;
    auto t0 = Clock::now();
    EXPECT_NE(GetLinkQuality(&ctx, &quality), Status_Success);
    EXPECT_FALSE(VeltoAdapterIsAvailable());
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(900));
    VeltoDeviceContext other;
    std::memset(&other, 0, sizeof other);
    EXPECT_EQ(VeltoAPIInitialize(&other), Status_NoConnection);

    // A restarted daemon is found again by the presence probe and by re-initializing the same
    // context.
    sim.restart();
    EXPECT_TRUE(VeltoAdapterIsAvailable());
    ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
    EXPECT_EQ(GetLinkQuality(&ctx, &quality), Status_Success);
}

// Whatever a reply does wrong on the wire, the call fails within its bound,
// writes nothing to the caller, and leaks no descriptor; a reply sent twice
// never answers the next call.
TEST_F(DriverTest, WireFaultsFailWithinTheBoundAndWriteNothing)
{
    // Each fault records whether the address read and the scalar read are expected to succeed.
    // Only "twice", which delivers a complete reply, lets both succeed.
    struct Fault {
        const char *name;
        bool macSucceeds;  // the 6-byte address read
        bool rateSucceeds;  // a one-scalar read
    };
    const Fault faults[] = {
        {"close", false, false},      {"short", false, false}, {"small", false, false},    {"oversized", false, false},
        {"bad-header", false, false}, {"late", false, false},  {"wrong-id", false, false}, {"twice", true, true},
    };
    // The fixture's connection is closed before the baseline count is taken, so every connection
    // opened in the loop must be closed again by the end.
    VeltoAPIUninitialize(&ctx);
    const int before = openDescriptors();
    for (const Fault &f : faults) {
        ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success) << f.name;
        // Each named fault is armed once on method 36 and once on method 15. The state check at
        // the end of the loop expects both to have been used up by the two reads.
        sim.ctlOk({"wire", "36", f.name, "1"});
        sim.ctlOk({"wire", "15", f.name, "1"});

        // The 0xEE fill shows whether a failed read wrote any part of the address.
        uint8_t mac[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        auto t0 = Clock::now();
        const status_t macStatus = GetMacAddress(&ctx, mac);
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(900)) << f.name;
        EXPECT_EQ(macStatus == Status_Success, f.macSucceeds) << f.name << ": " << macStatus;
        const uint8_t expected[6] = {0x00, 0x0a, 0x95, 0x5e, 0x71, 0x02};
        const uint8_t untouched[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(std::memcmp(mac, macStatus == Status_Success ? expected : untouched, 6), 0) << f.name;

        // A failed read may leave the context without a usable connection. Re-initializing an open
        // context was shown not to leak descriptors.
        ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success) << f.name;  // a fresh connection for the scalar
        uint32_t rate = 99;
        t0 = Clock::now();
        const status_t rateStatus = GetTxRate(&ctx, &rate);
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(900)) << f.name;
        EXPECT_EQ(rateStatus == Status_Success, f.rateSucceeds) << f.name << ": " << rateStatus;
        EXPECT_EQ(rate, rateStatus == Status_Success ? 11u : 99u) << f.name;
        if (rateStatus == Status_Success) {
            // After "twice", the duplicate reply is still waiting on the connection; the threshold
            // must be 2346, the answer to this call, and not the stale reply.
            int32_t threshold = 0;  // the next call must get its own answer
            EXPECT_EQ(GetFragThresh(&ctx, &threshold), Status_Success) << f.name;
            EXPECT_EQ(threshold, 2346) << f.name;
        }
        // Every fault fired: the daemon served both calls.
        const std::string state = sim.ctlOk({"state"});
        EXPECT_NE(state.find("\"wireFaults\": []"), std::string::npos) << f.name << state;
        VeltoAPIUninitialize(&ctx);
    }
    // Across all eight faults, no descriptor may remain open beyond the baseline.
    EXPECT_EQ(openDescriptors(), before);
    // The context is left connected again, as SetUp left it, before TearDown uninitializes it.
    ASSERT_EQ(VeltoAPIInitialize(&ctx), Status_Success);
}

}  // namespace
