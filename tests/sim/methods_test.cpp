// The simulated adaptor's user-client methods through the real transport:
// argument shapes, settings, association and the scan list.
#include "SimClient.h"
#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using velto::test::SimClient;
using velto::test::SimDaemon;

namespace {

// Builds a byte string from a braced list, so keys may hold any byte value, zero included, without
// depending on C-string termination.
std::string bytes(std::initializer_list<uint8_t> b)
{
    return std::string(b.begin(), b.end());
}

const std::string kLighthouseKey = bytes({0x0a, 0x1b, 0x2c, 0x3d, 0x4e});
const std::string kOtherKey = bytes({0x01, 0x02, 0x03, 0x04, 0x05});

// Reads a 32-bit field at byte offset at in host byte order; memcpy avoids an unaligned read. The
// caller must make sure at + 4 does not exceed b.size().
uint32_t u32(const std::vector<uint8_t> &b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// ---------------------------------------------------------------- shapes --

TEST(SimMethods, UnusedAndUnknownMethodsAreUnsupported)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    uint32_t v;
    // Covers both call shapes, a one-output getter and a plain call, for gaps between used
    // selectors, numbers past the last one and the largest unsigned value.
    for (uint32_t m : {2u, 7u, 8u, 44u, 45u, 1000u, 0xffff'ffffu}) {
        EXPECT_EQ(c.get(m, v), kIOReturnUnsupported) << "method " << m;
        EXPECT_EQ(c.call(m), kIOReturnUnsupported) << "method " << m;
    }
}

// Every call here has the wrong shape for its method and must be refused
// without touching the card.
TEST(SimMethods, WrongShapesAreBadArguments)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // The raw handle lets a test pass scalar and output counts that the SimClient helpers never
    // put together.
    const io_connect_t h = c.handle();
    uint32_t a = 0, b = 0;
    std::vector<uint8_t> buf(256);
    IOByteCount size;
    std::string ssid33(33, 'x');

    struct Case {
        const char *what;
        kern_return_t result;
    };
    // Each call runs once and its result is kept with a label, so a failed expectation names the
    // shape that was wrongly accepted.
    std::vector<Case> cases;
    // The variadic call takes the input count, then the output count, then the input values, then
    // the output pointers. Here there is one input, 5, where a getter takes none.
    cases.push_back({"getter with an input", IOConnectMethodScalarIScalarO(h, 37, 1, 1, 5u, &a)});
    cases.push_back({"getter with two outputs", IOConnectMethodScalarIScalarO(h, 37, 0, 2, &a, &b)});
    cases.push_back({"getter with no output", IOConnectMethodScalarIScalarO(h, 43, 0, 0)});
    cases.push_back({"setter with no input", IOConnectMethodScalarIScalarO(h, 28, 0, 0)});
    cases.push_back({"setter with two inputs", IOConnectMethodScalarIScalarO(h, 28, 2, 0, 0u, 1u)});
    cases.push_back({"setter with an output", IOConnectMethodScalarIScalarO(h, 28, 1, 1, 0u, &a)});
    cases.push_back({"start scan with an input", IOConnectMethodScalarIScalarO(h, 21, 1, 0, 1u)});
    cases.push_back({"structure getter as scalar", IOConnectMethodScalarIScalarO(h, 11, 0, 1, &a)});
    // size is the output capacity going in and may be rewritten by the call, so it is set again
    // before each structure call.
    size = 32;
    cases.push_back(
        {"structure getter with a scalar", IOConnectMethodScalarIStructureO(h, 11, 1, &size, 0u, buf.data())});
    size = 4;
    cases.push_back({"scalar getter as structure", IOConnectMethodScalarIStructureO(h, 37, 0, &size, buf.data())});
    size = 5;
    cases.push_back({"MAC into 5 bytes", IOConnectMethodScalarIStructureO(h, 36, 0, &size, buf.data())});
    size = 40;
    cases.push_back({"11 channels into 40 bytes", IOConnectMethodScalarIStructureO(h, 26, 0, &size, buf.data())});
    cases.push_back({"name of 33 bytes", c.setBytes(12, ssid33)});
    cases.push_back({"station name of 33 bytes", c.setBytes(14, ssid33)});
    cases.push_back({"name with a scalar", c.setBytes(12, 1, "Harbour")});
    cases.push_back({"WEP key without slot", c.setBytes(23, kLighthouseKey)});
    cases.push_back({"WEP key of 6 bytes", c.setBytes(23, 0, kLighthouseKey + "x")});
    cases.push_back({"WEP key of 12 bytes", c.setBytes(23, 0, std::string(12, 'k'))});
    cases.push_back({"WEP key in slot 4", c.setBytes(23, 4, kLighthouseKey)});
    cases.push_back({"name setter as scalar", c.set(12, 1)});
    for (const auto &k : cases)
        EXPECT_EQ(k.result, kIOReturnBadArgument) << k.what;

    // None of them changed anything, and the connection still works.
    std::string state = sim.ctlOk({"state"});
    // The state dump is JSON from the control side. Checking for the defaults, four empty keys, an
    // empty SSID and the default station name, shows that none of the refused calls reached the
    // card.
    EXPECT_NE(state.find("\"wepKeys\": [\"\", \"\", \"\", \"\"]"), std::string::npos) << state;
    EXPECT_NE(state.find("\"ssid\": \"\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"stationName\": \"Velto\""), std::string::npos) << state;
    // Reading the radio state, which defaults to 1, shows that the connection survived all of the
    // bad calls.
    EXPECT_EQ(c.value(27), 1u);
}

// ------------------------------------------------------------- settings --

TEST(SimMethods, SettingsReadBackAndOutOfRangeValuesAreRefused)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    struct Case {
        const char *what;
        // Each row gives the setter method, its getter, a value the card takes and one it must
        // refuse.
        uint32_t set, get, good, bad;
    };
    const Case cases[] = {
        {"default key", 4, 3, 3, 4},
        {"channel", 6, 5, 4, 12},  // 12 is not allowed by the default card
        {"power save", 10, 9, 2, 3},
        {"tx rate", 16, 15, 5, 3},
        {"fragmentation", 18, 17, 512, 100},
        {"authentication", 20, 19, 2, 3},
        {"radio", 28, 27, 0, 2},
        {"network type", 32, 31, 0, 3},
        {"WEP status", 35, 34, 0, 2},
        {"MDC mode", 39, 38, 2, 0xffff'ffff},  // -1 sign-extended
    };
    // The good value goes first so that the read after the refused value has a known value to
    // compare against; a refused set must leave the setting as it was.
    for (const auto &k : cases) {
        EXPECT_EQ(c.set(k.set, k.good), kIOReturnSuccess) << k.what;
        EXPECT_EQ(c.value(k.get), k.good) << k.what;
        EXPECT_EQ(c.set(k.set, k.bad), kIOReturnBadArgument) << k.what;
        EXPECT_EQ(c.value(k.get), k.good) << k.what << " changed by a refused value";
    }
}

TEST(SimMethods, ByteStringsTravelUnterminated)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    std::vector<uint8_t> out;

    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    // Names come back with no terminator or padding: "Harbour" reads as exactly 7 bytes.
    ASSERT_EQ(c.getBytes(11, out, 32), kIOReturnSuccess);
    EXPECT_EQ(std::string(out.begin(), out.end()), "Harbour");
    EXPECT_EQ(c.getBytes(11, out, 6), kIOReturnBadArgument) << "a name that does not fit";

    const std::string full(32, 'n');
    ASSERT_EQ(c.setBytes(12, full), kIOReturnSuccess);
    ASSERT_EQ(c.getBytes(11, out, 32), kIOReturnSuccess);
    EXPECT_EQ(std::string(out.begin(), out.end()), full);
    ASSERT_EQ(c.setBytes(12, ""), kIOReturnSuccess);
    ASSERT_EQ(c.getBytes(11, out, 32), kIOReturnSuccess);
    // An empty name reads back as zero bytes, not as a single zero byte.
    EXPECT_TRUE(out.empty());

    ASSERT_EQ(c.setBytes(14, "deck"), kIOReturnSuccess);
    ASSERT_EQ(c.getBytes(13, out, 32), kIOReturnSuccess);
    EXPECT_EQ(std::string(out.begin(), out.end()), "deck");

    ASSERT_EQ(c.getBytes(36, out, 6), kIOReturnSuccess);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0x0a, 0x95, 0x5e, 0x71, 0x02}));
    // The capacity is larger than the list, and the reply is only the 44 bytes the card has,
    // holding channel numbers 1 to 11 in order.
    ASSERT_EQ(c.getBytes(26, out, 208), kIOReturnSuccess);
    ASSERT_EQ(out.size(), 44u);
    for (uint32_t i = 0; i < 11; ++i)
        EXPECT_EQ(u32(out, 4 * i), i + 1);

    std::string state = sim.ctlOk({"state"});
    // The scalar picks the key slot. A 5-byte key and a 13-byte key go into slots 2 and 3, and the
    // state dump shows them hex-encoded in slot order, with slots 0 and 1 left empty.
    ASSERT_EQ(c.setBytes(23, 2, kLighthouseKey), kIOReturnSuccess);
    ASSERT_EQ(c.setBytes(23, 3, std::string(13, '\xff')), kIOReturnSuccess);
    state = sim.ctlOk({"state"});
    EXPECT_NE(state.find("\"wepKeys\": [\"\", \"\", \"0a1b2c3d4e\", \"ffffffffffffffffffffffffff\"]"),
              std::string::npos)
        << state;
}

// ----------------------------------------------------------- association --

struct Join {
    const char *what;
    // The value passed to setter 32 (network type). The rows use 0 for ad hoc, 1 for
    // infrastructure and 2 for auto.
    uint32_t type;
    std::string ssid;
    bool wep;
    std::string key;  // into slot 1, the default; empty: none
    // The value passed to setter 20 (authentication); the shared-key rows use 1.
    uint32_t auth = 0;
    uint32_t channel = 0;  // ad hoc only, 0: leave
    // expected
    uint32_t linkState;
    // Channel read from getter 5 after the join. Rows that join nothing, and the ad hoc own cell
    // with a WEP key, read 10.
    uint32_t channelAfter;
    // Getter 37 returns an unsigned value that is read as signed; -100 appears where no signal is
    // heard.
    int32_t rssi;
    // Read from getter 42; the rows use 1 for decrypting and 0 for not.
    uint32_t decryption;
};

class SimJoin : public ::testing::TestWithParam<Join> { };

// The driver sees the calls the suite's connect makes, in its order.
TEST_P(SimJoin, FollowsTheNetworksInRange)
{
    const Join &j = GetParam();
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // Every setting goes in before the name, because setting the name (method 12) is what makes
    // the card join. Default key slot 1 is chosen to match the slot the key is written to.
    ASSERT_EQ(c.set(20, j.auth), kIOReturnSuccess);
    ASSERT_EQ(c.set(32, j.type), kIOReturnSuccess);
    if (!j.key.empty()) {
        ASSERT_EQ(c.setBytes(23, 1, j.key), kIOReturnSuccess);
    }
    ASSERT_EQ(c.set(4, 1), kIOReturnSuccess);
    ASSERT_EQ(c.set(35, j.wep ? 0 : 1), kIOReturnSuccess);
    if (j.channel) {
        ASSERT_EQ(c.set(6, j.channel), kIOReturnSuccess);
    }
    ASSERT_EQ(c.setBytes(12, j.ssid), kIOReturnSuccess);

    // Open authentication with a wrong key still associates (linkState 0, channel 11, -71) but
    // shows decryption 0. With shared key and a wrong key, nothing is joined: linkState 1, channel
    // 10, rssi -100.
    EXPECT_EQ(c.value(25), j.linkState);
    EXPECT_EQ(c.value(5), j.channelAfter);
    EXPECT_EQ(int32_t(c.value(37)), j.rssi);
    EXPECT_EQ(c.value(42), j.decryption);
    // The tx rate reads 11 in every row, whatever is joined.
    EXPECT_EQ(c.value(15), 11u);
    const uint32_t quality = c.value(29);
    // Quality must be above 3 when joined with a signal better than -80. The "ad hoc cell in
    // range" row, at -83, is exempt.
    if (j.linkState == 0 && j.rssi > -80) {
        EXPECT_GT(quality, 3u) << "a decent signal is at least fair";
    }
    // When nothing is joined, the quality must read 0.
    if (j.linkState != 0) {
        EXPECT_EQ(quality, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, SimJoin,
    ::testing::Values(Join{"open network", 1, "Harbour", false, "", 0, 0, 0, 6, -48, 1},
                      Join{"WEP network, its key", 1, "Lighthouse", true, kLighthouseKey, 0, 0, 0, 11, -71, 1},
                      Join{"WEP network, wrong key", 1, "Lighthouse", true, kOtherKey, 0, 0, 0, 11, -71, 0},
                      Join{"WEP network, WEP off", 1, "Lighthouse", false, kLighthouseKey, 0, 0, 0, 11, -71, 0},
                      Join{"open network, WEP on", 1, "Harbour", true, kLighthouseKey, 0, 0, 0, 6, -48, 0},
                      Join{"shared key, its key", 1, "Lighthouse", true, kLighthouseKey, 1, 0, 0, 11, -71, 1},
                      Join{"shared key, wrong key", 1, "Lighthouse", true, kOtherKey, 1, 0, 1, 10, -100, 0},
                      Join{"ad hoc cell in range", 0, "Deckchair", false, "", 0, 0, 0, 3, -83, 1},
                      Join{"ad hoc, own cell", 0, "Galley", false, "", 0, 4, 0, 4, -100, 1},
                      Join{"ad hoc, own WEP cell", 0, "Galley", true, kOtherKey, 0, 0, 0, 10, -100, 1},
                      Join{"infrastructure, nobody", 1, "Nowhere", false, "", 0, 0, 1, 10, -100, 0},
                      Join{"infrastructure name of a cell", 1, "Deckchair", false, "", 0, 0, 1, 10, -100, 0},
                      Join{"ad hoc name of an access point", 0, "Harbour", false, "", 0, 0, 0, 10, -100, 1},
                      Join{"auto mode finds an access point", 2, "Harbour", false, "", 0, 0, 0, 6, -48, 1}),
    [](const ::testing::TestParamInfo<Join> &info) {
        // gtest only takes letters, digits and underscores in test names, so every other character
        // becomes '_', e.g. "open network, WEP on" becomes "open_network__WEP_on".
        std::string name;
        for (char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(SimMethods, RadioOffDropsTheLinkAndEmptiesScans)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    // Method 21 starts a scan. Method 33 then reports the list size: a 4-byte count plus three
    // 104-byte entries, 4 + 312 = 316.
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    ASSERT_EQ(c.value(33), 4u + 3 * 104);
    ASSERT_EQ(c.value(25), 0u);

    // Turning the radio off must drop the link (state 1), zero both quality and decryption, and
    // throw away the held scan list, leaving only its 4-byte count.
    ASSERT_EQ(c.set(28, 0), kIOReturnSuccess);
    EXPECT_EQ(c.value(25), 1u);
    EXPECT_EQ(c.value(29), 0u);
    EXPECT_EQ(c.value(42), 0u);
    EXPECT_EQ(c.value(33), 4u) << "the held list goes with the radio";
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    std::vector<uint8_t> list;
    ASSERT_EQ(c.getBytes(22, list, 5120), kIOReturnSuccess);
    // A scan with the radio off returns a list whose count is zero and which has no entries.
    EXPECT_EQ(list, std::vector<uint8_t>(4, 0));
    // Setting the name does not join while the radio is off; the state stays 1.
    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    EXPECT_EQ(c.value(25), 1u) << "no joining with the radio off";

    // Turning the radio back on joins the last named network again, Harbour on channel 6.
    ASSERT_EQ(c.set(28, 1), kIOReturnSuccess);
    EXPECT_EQ(c.value(25), 0u) << "the card joins its network again";
    EXPECT_EQ(c.value(5), 6u);
}

TEST(SimMethods, LinkQualityFollowsTheSignalOnTheSuitesScale)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    ASSERT_EQ(c.setBytes(12, "Harbour"), kIOReturnSuccess);
    // Bands: above 11 excellent, above 7 good, above 3 fair, above 0 poor.
    const struct {
        int32_t rssi;
        uint32_t lowest, highest;
    } cases[] = {{-30, 12, 15}, {-40, 12, 15}, {-55, 8, 11}, {-70, 4, 7}, {-90, 1, 3}, {-100, 0, 0}, {-120, 0, 0}};
    for (const auto &k : cases) {
        // The control command returns 0 when it succeeds. It changes the signal the joined network
        // is heard at, and getter 37 must report that value straight back.
        ASSERT_EQ(sim.ctl({"set", "rssi", std::to_string(k.rssi)}), 0);
        EXPECT_EQ(int32_t(c.value(37)), k.rssi);
        const uint32_t q = c.value(29);
        // Each level must fall inside its quality band, e.g. -55 lands in 8..11, which is good. At
        // -100 and below the quality is 0.
        EXPECT_GE(q, k.lowest) << k.rssi << " dB";
        EXPECT_LE(q, k.highest) << k.rssi << " dB";
    }
    // The new level shows in the next scan too.
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    std::vector<uint8_t> list;
    ASSERT_EQ(c.getBytes(22, list, 5120), kIOReturnSuccess);
    ASSERT_GE(list.size(), 4u + 104);
    // Offset 52 of the first entry is its signal. Harbour, the joined network, is the first entry,
    // so it carries -120, the last level set.
    EXPECT_EQ(int32_t(u32(list, 4 + 52)), -120);
}

// ------------------------------------------------------------ scan list --

TEST(SimMethods, ScanListHoldsTheAirAtItsOffsets)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // Before any scan the size is just the 4-byte count.
    EXPECT_EQ(c.value(33), 4u) << "no scan yet: an empty list";
    ASSERT_EQ(c.call(21), kIOReturnSuccess);
    const uint32_t size = c.value(33);
    ASSERT_EQ(size, 4u + 3 * 104);
    std::vector<uint8_t> list;
    ASSERT_EQ(c.getBytes(22, list, size), kIOReturnSuccess);
    ASSERT_EQ(list.size(), size);
    EXPECT_EQ(u32(list, 0), 3u);

    struct Item {
        std::vector<uint8_t> bssid;
        std::string ssid;
        uint32_t privacy;
        int32_t rssi;
        uint32_t beacon, atim, frequency, mode;
        std::vector<uint8_t> rates;
    };
    const Item items[] = {
        {{0x00, 0x40, 0x96, 0xa1, 0xb2, 0xc3},
         "Harbour",
         0,
         -48,
         100,
         0,
         2437000,
         1,
         {0x82, 0x84, 0x8b, 0x96, 0, 0, 0, 0}},
        {{0x00, 0x09, 0x5b, 0x3c, 0x4d, 0x5e},
         "Lighthouse",
         1,
         -71,
         100,
         0,
         2462000,
         1,
         {0x82, 0x84, 0x0b, 0x16, 0, 0, 0, 0}},
        {{0x02, 0x1c, 0xb3, 0x77, 0x88, 0x99},
         "Deckchair",
         0,
         -83,
         200,
         10,
         2422000,
         0,
         {0x02, 0x04, 0, 0, 0, 0, 0, 0}},
    };
    // Entry i starts at 4 + 104·i. Each entry begins with its own length (104), followed by the
    // BSSID at 4..9, the name length at 12, and the name from 16, whose field ends at 48.
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 4 + 104 * i;
        const Item &e = items[i];
        SCOPED_TRACE(e.ssid);
        EXPECT_EQ(u32(list, at + 0), 104u);
        EXPECT_EQ(std::vector<uint8_t>(list.begin() + long(at + 4), list.begin() + long(at + 10)), e.bssid);
        EXPECT_EQ(u32(list, at + 12), e.ssid.size());
        EXPECT_EQ(std::string(list.begin() + long(at + 16), list.begin() + long(at + 16 + e.ssid.size())), e.ssid);
        // The byte just after the name is zero, so the name field is padded rather than filled
        // with leftover bytes.
        EXPECT_EQ(list[at + 16 + e.ssid.size()], 0) << "name field padded with zeros";
        EXPECT_EQ(u32(list, at + 48), e.privacy);
        EXPECT_EQ(int32_t(u32(list, at + 52)), e.rssi);
        EXPECT_EQ(u32(list, at + 64), e.beacon);
        EXPECT_EQ(u32(list, at + 68), e.atim);
        // Frequency in kHz for the entry's channel, e.g. Harbour on channel 6 reads 2437000.
        EXPECT_EQ(u32(list, at + 72), e.frequency);
        EXPECT_EQ(u32(list, at + 92), e.mode);
        EXPECT_EQ(std::vector<uint8_t>(list.begin() + long(at + 96), list.begin() + long(at + 104)), e.rates);
    }

    // A smaller buffer gets the list cut to it.
    ASSERT_EQ(c.getBytes(22, list, 100), kIOReturnSuccess);
    EXPECT_EQ(list.size(), 100u);
    EXPECT_EQ(u32(list, 0), 3u);
}

TEST(SimMethods, OpenAndCloseAnswerAndTheCardStaysUsable)
{
    SimDaemon sim;
    SimClient c;
    ASSERT_TRUE(c.isOpen());
    // Method 0 opens and method 1 closes; the state dump shows each change straight after the
    // call.
    EXPECT_EQ(c.call(0), kIOReturnSuccess);
    EXPECT_NE(sim.ctlOk({"state"}).find("\"open\": true"), std::string::npos);
    EXPECT_EQ(c.call(1), kIOReturnSuccess);
    EXPECT_NE(sim.ctlOk({"state"}).find("\"open\": false"), std::string::npos);
    EXPECT_EQ(c.value(43), 1u) << "a usable adaptor state by default";
    // The control side can override the adaptor state that getter 43 reports.
    ASSERT_EQ(sim.ctl({"set", "adapter-state", "8"}), 0);
    EXPECT_EQ(c.value(43), 8u);
}

}  // namespace
