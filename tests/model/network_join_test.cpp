// Joining a network as both front ends do (NetworkJoin): the choice made
// from the preferred list, and the join against velto-simd running as a
// real process, whose call log shows what reached the driver.
#include "velto/NetworkJoin.h"
#include "velto/PreferredNetworks.h"
#include "velto/VeltoNIC.h"
#include "velto/veltoMethods.h"

#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using velto::test::SimDaemon;

namespace {

// A preferred record with the given name and privacy. A non-empty hex key is stored as a 40-bit
// hex key at the record's current index, which is 0 for a new record. Otherwise the record keeps
// its default keys.
std::shared_ptr<NetProperties> record(const QString &name, Privacy privacy, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setPrivacy(privacy);
    if (!hexKey.isEmpty()) {
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString(hexKey, WepKeyLenHex40);
        r->setWepKey(key);
    }
    return r;
}

// A scan-list entry standing for a network in range. Only name, privacy, type and channel are set,
// which are the values the tests below check against.
std::shared_ptr<ScanInfo> inRange(const QString &name, Privacy privacy, NetworkType type = NetTypeESS,
                                  int32_t channel = 6)
{
    auto e = std::make_shared<ScanInfo>();
    e->setName(name);
    e->setPrivacy(privacy);
    e->setType(type);
    e->setChannel(channel);
    return e;
}

// Names in list order as std::string, so EXPECT_EQ can compare them with a vector of literals and
// print both on failure.
std::vector<std::string> names(const PreferredNetworks::List &list)
{
    std::vector<std::string> out;
    for (const auto &r : list)
        out.push_back(r->name().toStdString());
    return out;
}

// Only the logged calls of one driver method, in the order the simulator recorded them.
std::vector<velto::test::CallRecord> callsOf(SimDaemon &sim, uint32_t method)
{
    std::vector<velto::test::CallRecord> out;
    for (const auto &c : sim.calls())
        if (c.method == method)
            out.push_back(c);
    return out;
}

// Lowercase hex of the text's bytes, as QByteArray::toHex gives it; for example hexOf("ab") is
// "6162". It is compared with the logged input bytes of a call.
std::string hexOf(const char *text)
{
    return QByteArray(text).toHex().toStdString();
}

}  // namespace

TEST(NetworkJoinChoice, DecidesFromTheFirstRecordOfTheName)
{
    // Two records share the name "Lighthouse", the first open and the second with a key, so the
    // cases show which one decides. Each index is a position in this list, and -1 means a name
    // that is not in it.
    const PreferredNetworks::List list = {record("Harbour", PrivacyWEP, "0a1b2c3d4e"),
                                          record("Lighthouse", PrivacyNONE),
                                          record("Lighthouse", PrivacyWEP, "0a1b2c3d4e"), record("Pier", PrivacyNONE)};
    // Each case gives the name and privacy of the network in range, and the way and list index
    // that choose() must return.
    const struct {
        const char *name;
        Privacy inRange;
        NetworkJoin::Way way;
        int index;
    } cases[] = {
        {"Pier", PrivacyNONE, NetworkJoin::Way::Preferred, 3},
        // Stored with WEP: joined with its key whatever the scan shows.
        {"Harbour", PrivacyNONE, NetworkJoin::Way::Preferred, 0},
        {"Harbour", PrivacyWEP, NetworkJoin::Way::Preferred, 0},
        // The first "Lighthouse" has no key; the second one is not looked at.
        {"Lighthouse", PrivacyWEP, NetworkJoin::Way::KeyForPreferred, 1},
        {"Lighthouse", PrivacyNONE, NetworkJoin::Way::Preferred, 1},
        {"Deckchair", PrivacyNONE, NetworkJoin::Way::NewPreferred, -1},
        {"Deckchair", PrivacyWEP, NetworkJoin::Way::KeyForNew, -1},
        // Names are compared exactly.
        {"pier", PrivacyNONE, NetworkJoin::Way::NewPreferred, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.inRange == PrivacyWEP ? " with WEP" : " open"));
        // No allowed-channel list is passed, since no case here checks the channels of a new
        // record.
        const auto choice = NetworkJoin::choose(list, *inRange(c.name, c.inRange), nullptr);
        EXPECT_EQ(choice.way, c.way);
        EXPECT_EQ(choice.index, c.index);
        // Only a found record can be compared by pointer; for -1 the record is a new one.
        if (c.index >= 0) {
            EXPECT_EQ(choice.record, list[size_t(c.index)]);  // the list's own record, not a copy
        }
        // needsKey() must be true for the two Key ways and for no other.
        EXPECT_EQ(choice.needsKey(),
                  c.way == NetworkJoin::Way::KeyForPreferred || c.way == NetworkJoin::Way::KeyForNew);
    }
    // Choosing changes nothing in the list.
    EXPECT_EQ(names(list), (std::vector<std::string>{"Harbour", "Lighthouse", "Lighthouse", "Pier"}));
    // The first Lighthouse is still open, even though it was chosen while the scan showed WEP.
    EXPECT_EQ(list[1]->privacy(), PrivacyNONE);
}

TEST(NetworkJoinChoice, NewRecordTakesTheEntrysValuesAndTheAllowedChannels)
{
    auto channels = std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 2, 3});
    // An empty list forces a new record. It takes name, type, channel and privacy from the entry,
    // and it holds the given channel list object itself, as the pointer comparison below shows.
    const auto choice = NetworkJoin::choose({}, *inRange("Deckchair", PrivacyWEP, NetTypeIBSS, 3), channels);
    ASSERT_TRUE(choice.record);
    EXPECT_EQ(choice.record->name(), QStringLiteral("Deckchair"));
    EXPECT_EQ(choice.record->type(), NetTypeIBSS);
    EXPECT_EQ(choice.record->channel(), 3);
    EXPECT_EQ(choice.record->privacy(), PrivacyWEP);
    EXPECT_EQ(choice.record->allowedChannels(), channels);
}

TEST(NetworkJoinChoice, PutOnTopMovesOrAdds)
{
    PreferredNetworks::List list = {record("A", PrivacyNONE), record("B", PrivacyNONE), record("C", PrivacyNONE)};
    // C moves from index 2 to the front with A and B kept in order, then A moves up from index 1,
    // and D, which is not in the list, is inserted at the front, so the list grows to four.
    NetworkJoin::putOnTop(list, NetworkJoin::choose(list, *inRange("C", PrivacyNONE), nullptr));
    EXPECT_EQ(names(list), (std::vector<std::string>{"C", "A", "B"}));
    NetworkJoin::putOnTop(list, NetworkJoin::choose(list, *inRange("A", PrivacyNONE), nullptr));
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "C", "B"}));
    NetworkJoin::putOnTop(list, NetworkJoin::choose(list, *inRange("D", PrivacyNONE), nullptr));
    EXPECT_EQ(names(list), (std::vector<std::string>{"D", "A", "C", "B"}));
}

class NetworkJoinTest : public ::testing::Test {
protected:
    // The order matters: the simulator must be running before attachToDriver, and the call log is
    // cleared last so that each test sees only its own calls.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        path = home.filePath(QStringLiteral("veltoPrefs"));
        sim = std::make_unique<SimDaemon>(velto::test::demoScenarioPath());
        ASSERT_TRUE(nic.attachToDriver());
        ASSERT_TRUE(nic.updateNetProperties());
        sim->resetCalls();
    }
    std::string state()
    {
        std::string out;
        sim->ctl({"state"}, &out);
        return out;
    }
    // The search includes the closing quote, so only the full name matches; a name that is merely
    // a prefix of the joined one does not count.
    bool joined(const std::string &name) { return state().find("\"ssid\": \"" + name + "\"") != std::string::npos; }
    std::vector<uint32_t> methods()
    {
        std::vector<uint32_t> out;
        for (const auto &c : sim->calls())
            out.push_back(c.method);
        return out;
    }

    // Members are destroyed in reverse order: the controller goes first, then the simulator, and
    // the temporary directory with the preference file last.
    QTemporaryDir home;
    QString path;
    std::unique_ptr<SimDaemon> sim;
    VeltoNIC nic;
};

// The pane's Connect and the tray's choice join through join(): it must make
// exactly the calls of the controller's connectTo(), which the start-up uses.
TEST_F(NetworkJoinTest, JoinMakesTheCallsOfConnectTo)
{
    // An ad hoc record with explicit key index 2. record() stored its key at index 0, before the
    // index was changed.
    auto adHoc = record("Deckchair", PrivacyWEP, "0a1b2c3d4e");
    adHoc->setType(NetTypeIBSS);
    adHoc->setChannel(3);
    adHoc->setUseWepKeyIndex(true);
    adHoc->setWepKeyIndex(2);
    // connectTo and join each get their own deep copy, so neither sees changes the other makes to
    // its record. Calls are then compared in order by method, scalar arguments and input bytes.
    for (const auto &r : {record("Harbour", PrivacyNONE), record("Lighthouse", PrivacyWEP, "0a1b2c3d4e"), adHoc}) {
        SCOPED_TRACE(r->name().toStdString());
        sim->resetCalls();
        nic.connectTo(*r->deepCopy());
        const auto expected = sim->calls();
        sim->resetCalls();
        const auto steps = NetworkJoin::join(nic, *r->deepCopy());
        const auto made = sim->calls();
        ASSERT_EQ(made.size(), expected.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].method, expected[i].method) << i;
            EXPECT_EQ(made[i].scalars, expected[i].scalars) << i;
            EXPECT_EQ(made[i].inputHex, expected[i].inputHex) << i;
        }
        EXPECT_FALSE(steps.joinFailed());
        // Only the IBSS record has a channel step.
        EXPECT_EQ(steps.channel.has_value(), r->type() == NetTypeIBSS);
        EXPECT_EQ(steps.snapshot.netProps->name(), r->name());
    }
}

TEST_F(NetworkJoinTest, StepsSayWhatTheDriverRefused)
{
    auto adHoc = record("Deckchair", PrivacyNONE);
    adHoc->setType(NetTypeIBSS);
    adHoc->setChannel(14);  // the demo card allows 1 to 11
    // The simulator is told to fail SetSSID. Together with the refused channel 14, the steps must
    // report both the channel refusal and the name that was not set.
    ASSERT_EQ(sim->ctl({"fail", std::to_string(kVeltoMethodSetSSID), "0x1002", "1"}), 0);
    const auto steps = NetworkJoin::join(nic, *adHoc);
    EXPECT_TRUE(steps.channelRefused());
    EXPECT_FALSE(steps.nameSet);
    EXPECT_TRUE(steps.joinFailed());
    // The channel step holds the requested value even though the driver refused it.
    EXPECT_EQ(steps.channel, 14);
}

TEST_F(NetworkJoinTest, InRangeOpenNetworkIsJoinedAndStoredOnTop)
{
    // The file already holds Pier, so the new Harbour record must end up in front of it.
    ASSERT_TRUE(PreferredNetworks::save({record("Pier", PrivacyNONE)}, path));
    const auto r = NetworkJoin::joinInRange(nic, *inRange("Harbour", PrivacyNONE), path);
    EXPECT_EQ(r.way, NetworkJoin::Way::NewPreferred);
    EXPECT_EQ(r.name, QStringLiteral("Harbour"));
    ASSERT_TRUE(r.steps);
    EXPECT_FALSE(r.steps->joinFailed());
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(joined("Harbour"));
    const auto stored = PreferredNetworks::load(path);
    EXPECT_EQ(names(stored), (std::vector<std::string>{"Harbour", "Pier"}));
    ASSERT_TRUE(stored.front()->allowedChannels());
    // The stored record takes the allowed channels the controller read at set-up, and its channel
    // from the scan entry.
    EXPECT_EQ(*stored.front()->allowedChannels(), *nic.netProps()->allowedChannels());
    EXPECT_EQ(stored.front()->channel(), 6);
}

TEST_F(NetworkJoinTest, InRangePreferredWepNetworkIsJoinedWithItsStoredKey)
{
    ASSERT_TRUE(PreferredNetworks::save(
        {record("Harbour", PrivacyNONE), record("Lighthouse", PrivacyWEP, "0a1b2c3d4e")}, path));
    const auto r = NetworkJoin::joinInRange(nic, *inRange("Lighthouse", PrivacyWEP), path);
    EXPECT_EQ(r.way, NetworkJoin::Way::Preferred);
    ASSERT_TRUE(r.steps);
    // Exactly one SetWEPKey and one SetSSID reach the driver, carrying the stored key bytes and
    // the name's bytes, and the chosen record moves above Harbour.
    const auto keys = callsOf(*sim, kVeltoMethodSetWEPKey);
    ASSERT_EQ(keys.size(), size_t(1));
    EXPECT_NE(keys[0].inputHex.find("0a1b2c3d4e"), std::string::npos) << keys[0].inputHex;
    const auto ssids = callsOf(*sim, kVeltoMethodSetSSID);
    ASSERT_EQ(ssids.size(), size_t(1));
    EXPECT_EQ(ssids[0].inputHex, hexOf("Lighthouse"));
    EXPECT_EQ(names(PreferredNetworks::load(path)), (std::vector<std::string>{"Lighthouse", "Harbour"}));
    EXPECT_NE(state().find("\"decryptionGood\": true"), std::string::npos) << state();
}

TEST_F(NetworkJoinTest, InRangeWepNetworkWithoutKeyTouchesNeitherDriverNorFile)
{
    // Neither case has a key for the WEP network: Lighthouse is either not stored (KeyForNew) or
    // stored as open (KeyForPreferred).
    const struct {
        PreferredNetworks::List list;
        NetworkJoin::Way way;
    } cases[] = {
        {{record("Harbour", PrivacyNONE)}, NetworkJoin::Way::KeyForNew},
        {{record("Lighthouse", PrivacyNONE)}, NetworkJoin::Way::KeyForPreferred},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(PreferredNetworks::save(c.list, path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file's bytes before the join; finding them unchanged afterwards, with an empty call
        // log, shows that neither the file nor the driver was touched.
        const QByteArray before = file.readAll();
        file.close();
        sim->resetCalls();
        const auto r = NetworkJoin::joinInRange(nic, *inRange("Lighthouse", PrivacyWEP), path);
        EXPECT_EQ(r.way, c.way);
        EXPECT_EQ(r.name, QStringLiteral("Lighthouse"));
        EXPECT_FALSE(r.steps);
        EXPECT_FALSE(r.stored);
        EXPECT_TRUE(methods().empty());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// The tray's join stores its record into the list as the file holds it when
// the join is done: a record another program added while the driver worked
// (the last step held back by the simulator) is kept.
TEST_F(NetworkJoinTest, InRangeJoinKeepsWhatAnotherProgramStoredMeanwhile)
{
    ASSERT_TRUE(PreferredNetworks::save({record("Pier", PrivacyNONE)}, path));
    // SetSSID is held back 400 ms, so the edit below happens while the join waits on the driver.
    ASSERT_EQ(sim->ctl({"set", "delay", std::to_string(kVeltoMethodSetSSID), "400"}), 0);
    NetworkJoin::InRange r;
    // The join runs on its own thread so that this thread can edit the file while the join waits.
    std::thread tray([&] { r = NetworkJoin::joinInRange(nic, *inRange("Harbour", PrivacyNONE), path); });
    // The last step has reached the driver: the list was read before it.
    bool joining = false;
    // Polls up to 500 times at 10 ms, about 5 seconds, until the delayed SetSSID shows up in the
    // log.
    for (int i = 0; i < 500 && !joining; ++i) {
        joining = !callsOf(*sim, kVeltoMethodSetSSID).empty();
        if (!joining)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Appends Slipway while the join's SetSSID is still held back.
    const auto added = PreferredNetworks::edit(
        [](PreferredNetworks::List &list) {
            list.push_back(record("Slipway", PrivacyNONE));
            return true;
        },
        path);
    tray.join();
    ASSERT_TRUE(joining);
    EXPECT_EQ(added, PreferredNetworks::EditResult::Saved);
    EXPECT_TRUE(r.stored);
    // Harbour on top, then Pier, then Slipway: storing read the file again after the join, instead
    // of writing back the list read before it.
    EXPECT_EQ(names(PreferredNetworks::load(path)), (std::vector<std::string>{"Harbour", "Pier", "Slipway"}));
}

// Another program holding the file past the wait: the network is joined all
// the same, nothing is stored and the file is as it was.
TEST_F(NetworkJoinTest, InRangeJoinWithTheFileHeldElsewhereStoresNothing)
{
    ASSERT_TRUE(PreferredNetworks::save({record("Pier", PrivacyNONE)}, path));
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // An exclusive flock on the lock file from this process stands for another program holding the
    // preference file. It is released only after joinInRange returns, so the join's wait must run
    // out.
    const int held =
        ::open(QFile::encodeName(PreferredNetworks::lockPath(path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto r = NetworkJoin::joinInRange(nic, *inRange("Harbour", PrivacyNONE), path);
    ::close(held);
    // The join itself still reached the driver; only the storing was given up.
    ASSERT_TRUE(r.steps);
    EXPECT_TRUE(joined("Harbour"));
    EXPECT_FALSE(r.stored);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
