// veltoctl end to end: the real program run as a process against velto-simd
// (also a real process), with a preferred networks file of the test's own.
// Each case of the tables is a command line and what it must give: the exit
// status, what standard output and error say, every call that changed the
// card (the simulator's call log) and the preferred list afterwards.
#include "velto/PreferredNetworks.h"
#include "velto/veltoMethods.h"

#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared by hand so that Ctl hands this process's environment to each veltoctl. That includes
// HOME and the locale from Home::SetUp and the VELTO_REGISTRY that SimDaemon sets.
extern char **environ;

using velto::test::SimDaemon;

namespace {

// Gives the whole file as text, or "" for a file that cannot be opened; a check on the result then
// fails by its text rather than by an error.
std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A veltoctl process; its output goes to files of the test's folder.
class Ctl {
public:
    // Starts veltoctl at once without waiting. stdout and stderr go to <dir>/<tag>.out and
    // <dir>/<tag>.err, so processes that run at the same time need different tags. When the spawn
    // fails, m_pid stays 0, wait returns -1 at once and the destructor does nothing.
    Ctl(const std::string &dir, const std::vector<std::string> &args, const std::string &tag = "ctl") :
        m_out(dir + "/" + tag + ".out"), m_err(dir + "/" + tag + ".err")
    {
        // argv[0] is veltoctl's own path, as a program expects; posix_spawn gets the same path,
        // with no PATH search.
        std::vector<std::string> all{VELTOCTL_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // data() needs non-const strings, hence the copy into all, which lives until the spawn is
        // done.
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties a file left by an earlier process with the same tag, so out() and err()
        // show only this run.
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, VELTOCTL_PATH, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A process that wait did not reap, because it was still running or past its time, is killed
    // and reaped here. No test leaves a veltoctl or a zombie behind.
    ~Ctl()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Ctl(const Ctl &) = delete;
    Ctl &operator=(const Ctl &) = delete;

    // The exit status, or -1 when it did not end normally within the time.
    int wait(int timeoutMs = 20000)
    {
        // Polls with WNOHANG every 5 ms instead of blocking, so a hung veltoctl costs the test at
        // most timeoutMs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pid > 0 && !m_reaped) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_reaped = true;
                // A normal exit gives its status; death by a signal gives -1, the same as a
                // timeout. The status is kept, so a later call returns it at once.
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            // The deadline is checked only after a poll, so a process that ended just in time is
            // still reaped.
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_status;
    }
    void signal(int sig) const { kill(m_pid, sig); }
    // out() and err() reread the files on each call, so a test can poll what a running veltoctl
    // has written so far.
    std::string out() const { return readAll(m_out); }
    std::string err() const { return readAll(m_err); }

private:
    std::string m_out, m_err;
    pid_t m_pid = 0;
    bool m_reaped = false;
    int m_status = -1;
};

// Polls done every 10 ms until it holds or timeoutMs has passed. done is checked before the
// deadline, so a condition that is already true returns true even with no time left.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The calls that change the card, as "Name(scalars)[input]": what a
// command did to the adaptor. Reads are left out.
std::vector<std::string> changes(SimDaemon &sim)
{
    // Only the method ids in this map count as changes; every other call, such as a read of the
    // card's state, is skipped. For example, SetWEPKey with scalars {0} and input 0a1b2c3d4e gives
    // "SetWEPKey(0)[0a1b2c3d4e]", and StartScan with neither gives "StartScan".
    static const std::map<uint32_t, std::string> names = {
        {kVeltoMethodSetDefaultKeyID, "SetDefaultKeyID"},
        {kVeltoMethodSetDSChannel, "SetDSChannel"},
        {kVeltoMethodSetPSMode, "SetPSMode"},
        {kVeltoMethodSetSSID, "SetSSID"},
        {kVeltoMethodSetStationName, "SetStationName"},
        {kVeltoMethodSetTxRate, "SetTxRate"},
        {kVeltoMethodSetFragThresh, "SetFragThresh"},
        {kVeltoMethodSetAuthentAlg, "SetAuthentAlg"},
        {kVeltoMethodStartScan, "StartScan"},
        {kVeltoMethodSetWEPKey, "SetWEPKey"},
        {kVeltoMethodSetRadioState, "SetRadioState"},
        {kVeltoMethodSetNetworkType, "SetNetworkType"},
        {kVeltoMethodSetWEPStatus, "SetWEPStatus"},
        {kVeltoMethodSetMdcControlMode, "SetMdcControlMode"},
    };
    std::vector<std::string> out;
    for (const auto &c : sim.calls()) {
        const auto name = names.find(c.method);
        if (name == names.end())
            continue;
        std::string text = name->second;
        // Scalars are joined by commas, so {1,2} gives "(1,2)"; a call with no scalars has no
        // parentheses.
        if (!c.scalars.empty()) {
            text += "(";
            for (size_t i = 0; i < c.scalars.size(); ++i)
                text += (i ? "," : "") + std::to_string(c.scalars[i]);
            text += ")";
        }
        // The input is appended as the log gives it, in hex, in square brackets after any scalars.
        if (!c.inputHex.empty())
            text += "[" + c.inputHex + "]";
        out.push_back(text);
    }
    return out;
}

// Builds a preferred network record: infrastructure unless type says otherwise. A non-empty hexKey
// is read as a 40-bit hex key and sets privacy to WEP; an empty one leaves privacy as a new
// NetProperties has it.
std::shared_ptr<NetProperties> record(const QString &name, const QString &hexKey = {}, NetworkType type = NetTypeESS)
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setType(type);
    if (!hexKey.isEmpty()) {
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString(hexKey, WepKeyLenHex40);
        r->setWepKey(key);
        r->setPrivacy(PrivacyWEP);
    }
    return r;
}

// Gives the names in list order, most preferred first, so comparing with a Case's after also
// checks the order.
std::vector<std::string> names(const PreferredNetworks::List &list)
{
    std::vector<std::string> out;
    for (const auto &r : list)
        out.push_back(r->name().toStdString());
    return out;
}

// Gives an empty object when the text is not a JSON object; the checks then see missing keys
// instead of crashing.
QJsonObject json(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Hex of a name's bytes, as the call log shows SetSSID's input.
std::string hex(const std::string &text)
{
    // Two lowercase digits per byte, high half first: "Hi" (bytes 0x48 and 0x69) gives "4869", the
    // form the call log uses for input.
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A test's own home (the preferred networks file) and English texts.
class Home : public ::testing::Test {
protected:
    // Every veltoctl inherits this environment. HOME points at the test's own temporary folder, so
    // each test has its own preferred networks file. LC_ALL takes precedence over the other locale
    // variables, and LANG and LC_MESSAGES are cleared too, so the English texts in the tables
    // match.
    void SetUp() override
    {
        // A folder that could not be made ends the test before any variable is changed.
        ASSERT_TRUE(m_dir.isValid());
        setenv("HOME", m_dir.path().toLocal8Bit().constData(), 1);
        setenv("VELTO_CTL_SCAN_MS", "20", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LANG");
        unsetenv("LC_MESSAGES");
    }
    std::string dir() const { return m_dir.path().toStdString(); }
    static QString prefs() { return PreferredNetworks::defaultPath(); }

    QTemporaryDir m_dir;
};

// One command line and everything it must give. The tables fill the fields in order, and the last
// two fields have defaults, so most cases end at after.
struct Case {
    const char *name;
    std::vector<std::string> args;
    // veltoctl's exit status as Ctl::wait gives it, where -1 means a signal or a timeout.
    int exit;
    /// Texts standard output must hold (in this order), or must not (a "!"
    /// first).
    std::vector<std::string> out;
    // Texts that standard error must hold, with the same order and "!" rules as out.
    std::vector<std::string> err;
    /// Every call that changed the card, in order.
    std::vector<std::string> changes;
    /// The preferred list before and after (names, most preferred first).
    PreferredNetworks::List before;
    std::vector<std::string> after;
    /// More checks of the JSON reply on standard output.
    std::function<void(const QJsonObject &)> checkJson = {};
    /// velto-simctl commands run first.
    std::vector<std::vector<std::string>> ctl = {};
};

// Lets GoogleTest print a failing parameter by its case name instead of the struct's raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Each wanted text is searched from the end of the previous match, which checks the order. For the
// text "A B C", the list {"B","A"} finds B, then looks for A only after it, and fails. A text that
// is not found leaves the position unchanged. A "!" text is searched in the whole text, wherever
// it stands in the list.
void expectTexts(const std::string &text, const std::vector<std::string> &wanted, const char *stream)
{
    size_t at = 0;
    for (const std::string &w : wanted) {
        if (!w.empty() && w[0] == '!') {
            EXPECT_EQ(text.find(w.substr(1)), std::string::npos) << stream << " holds " << w.substr(1) << ":\n" << text;
            continue;
        }
        const size_t found = text.find(w, at);
        EXPECT_NE(found, std::string::npos) << stream << " lacks (in order) " << w << ":\n" << text;
        if (found != std::string::npos)
            at = found + w.size();
    }
}

class CardCommands : public Home, public ::testing::WithParamInterface<Case> { };

TEST_P(CardCommands, Run)
{
    // Set-up order matters. The simulator comes first, since it sets VELTO_REGISTRY; then the
    // case's simctl commands and the stored list. The call log is cleared last, so only veltoctl's
    // own calls are compared.
    const Case &c = GetParam();
    SimDaemon sim(velto::test::demoScenarioPath());
    for (const auto &args : c.ctl)
        sim.ctlOk(args);
    // A case with no before writes no file at all.
    if (!c.before.empty()) {
        ASSERT_TRUE(PreferredNetworks::save(c.before, prefs()));
    }
    sim.resetCalls();

    Ctl ctl(dir(), c.args);
    // stderr goes into the failure message, since it usually says why the status differs.
    EXPECT_EQ(ctl.wait(), c.exit) << ctl.err();
    expectTexts(ctl.out(), c.out, "stdout");
    expectTexts(ctl.err(), c.err, "stderr");
    // The whole sequence must match, in order and with nothing extra, because changes keeps every
    // call that changes the card.
    EXPECT_EQ(changes(sim), c.changes);
    EXPECT_EQ(names(PreferredNetworks::load(prefs())), c.after);
    // Only cases with checkJson parse stdout, and their reply must be a non-empty JSON object.
    if (c.checkJson) {
        const QJsonObject reply = json(ctl.out());
        EXPECT_FALSE(reply.isEmpty()) << ctl.out();
        c.checkJson(reply);
    }
}

// Expected SetSSID inputs for the demo's networks: the hex of each name's bytes.
const std::string kHarbour = hex("Harbour");
const std::string kLighthouse = hex("Lighthouse");

INSTANTIATE_TEST_SUITE_P(
    Table, CardCommands,
    ::testing::Values(
        Case{"StatusForPeople",
             {"status"},
             0,
             {"Card:", "present, radio on", "00:0A:95:5E:71:02", "1.08.03.00", "Link:", "not connected"},
             {"!veltoctl"},
             {},
             {},
             {}},
        Case{"StatusAsJson",
             {"--json", "status"},
             0,
             {},
             {},
             {},
             {},
             {},
             [](const QJsonObject &o) {
                 // The card values come from the demo scenario. With no join yet, the link is
                 // disconnected and its level is none.
                 EXPECT_TRUE(o["present"].toBool());
                 EXPECT_EQ(o["card"]["mac"].toString(), "00:0A:95:5E:71:02");
                 EXPECT_EQ(o["card"]["radio"].toString(), "on");
                 EXPECT_EQ(o["card"]["channels"].toArray().size(), 11);
                 EXPECT_EQ(o["link"]["state"].toString(), "disconnected");
                 EXPECT_EQ(o["link"]["level"].toString(), "none");
             }},
        Case{"ScanListsStrongestFirst",
             {"scan"},
             0,
             {"NAME", "BSSID", "SIGNAL", "SECURITY", "MODE", "Harbour", "-48 dB", "open", "infrastructure",
              "Lighthouse", "WEP", "Deckchair", "adhoc"},
             {"!Scanning"},  // no progress bar when standard error is no terminal
             {"StartScan"},
             {},
             {}},
        Case{"ScanAsJson",
             {"scan", "--json"},
             0,
             {},
             {},
             {"StartScan"},
             {},
             {},
             [](const QJsonObject &o) {
                 // ASSERT_EQ returns from this lambda only, so the indexes below are read only
                 // when there are three networks. The scan lists the strongest first, with Harbour
                 // leading.
                 const QJsonArray n = o["networks"].toArray();
                 ASSERT_EQ(n.size(), 3);
                 EXPECT_EQ(n[0]["name"].toString(), "Harbour");
                 EXPECT_EQ(n[0]["channel"].toInt(), 6);
                 EXPECT_EQ(n[0]["signalPercent"].toInt(), 86);
                 EXPECT_EQ(n[1]["security"].toString(), "wep");
                 EXPECT_EQ(n[2]["type"].toString(), "adhoc");
             }},
        Case{"JoinOpenNetworkInRangeStoresIt",
             {"join", "Harbour"},
             0,
             {"Joined Harbour (channel 6)"},
             {},
             {"StartScan", "SetNetworkType(1)", "SetDefaultKeyID(0)", "SetWEPStatus(1)", "SetSSID[" + kHarbour + "]"},
             {},
             {"Harbour"}},
        Case{"JoinPreferredWithItsStoredKeyMovesItUp",
             {"join", "Lighthouse", "--json"},
             0,
             {},
             {},
             {"SetNetworkType(1)", "SetWEPKey(0)[0a1b2c3d4e]", "SetDefaultKeyID(0)", "SetWEPStatus(0)",
              "SetSSID[" + kLighthouse + "]"},
             {record("Harbour"), record("Lighthouse", "0a1b2c3d4e")},
             {"Lighthouse", "Harbour"},
             [](const QJsonObject &o) {
                 // With Lighthouse stored with its key, join needs no --key, and the expected
                 // changes hold no StartScan. Afterwards the record moves above Harbour.
                 EXPECT_EQ(o["way"].toString(), "preferred");
                 EXPECT_TRUE(o["joined"].toBool());
                 EXPECT_TRUE(o["stored"].toBool());
                 EXPECT_EQ(o["link"]["state"].toString(), "connected");
                 EXPECT_EQ(o["link"]["decryption"].toString(), "good");
             }},
        Case{"JoinWepNetworkWithoutKeyIsRefused",
             {"join", "Lighthouse"},
             2,
             {},
             {"Lighthouse uses WEP", "--key"},
             {"StartScan"},
             {},
             {}},
        Case{"JoinWepNetworkWithKeyMakesRecord",
             {"join", "Lighthouse", "--key", "0A1B2C3D4E"},
             0,
             {"Joined Lighthouse"},
             {},
             {"SetNetworkType(1)", "SetWEPKey(0)[0a1b2c3d4e]", "SetDefaultKeyID(0)", "SetWEPStatus(0)",
              "SetSSID[" + kLighthouse + "]"},
             {record("Harbour")},
             {"Lighthouse", "Harbour"}},
        Case{"JoinWithKeyIndex",
             {"join", "Lighthouse", "--key", "0a1b2c3d4e", "--index", "2"},
             0,
             {},
             {},
             {"SetNetworkType(1)", "SetWEPKey(2)[0a1b2c3d4e]", "SetDefaultKeyID(2)", "SetWEPStatus(0)",
              "SetSSID[" + kLighthouse + "]"},
             {},
             {"Lighthouse"}},
        Case{"JoinKeyOfWrongLengthSaysWhatTheSheetSays",
             {"join", "Lighthouse", "--key", "0a1b2c3d"},
             2,
             {"!0a1b2c3d"},
             {"The WEP key has the wrong length. A key of this type needs exactly 10 characters."},
             {},
             {},
             {}},
        Case{"JoinKeyWithNonHexDigit",
             {"join", "Lighthouse", "--key", "0a1b2c3d4g", "--json"},
             2,
             {},
             {"The WEP key holds characters its form does not allow. A hexadecimal key holds only the digits"},
             {},
             {},
             {},
             [](const QJsonObject &o) {
                 // A usage error in JSON mode: the reply holds the error code and the same status
                 // 2 that the process exits with.
                 EXPECT_EQ(o["error"]["code"].toString(), "usage");
                 EXPECT_EQ(o["error"]["status"].toInt(), 2);
             }},
        Case{"JoinUnknownNetwork",
             {"join", "Nowhere"},
             4,
             {},
             {"Nowhere is neither a preferred network nor in range"},
             {"StartScan"},
             {record("Harbour")},
             {"Harbour"}},
        Case{"JoinAdHocOnChannel",
             {"join", "Picnic", "--adhoc", "--channel", "4"},
             0,
             {},
             {},
             {"SetNetworkType(0)", "SetDefaultKeyID(0)", "SetWEPStatus(1)", "SetDSChannel(4)",
              "SetSSID[" + hex("Picnic") + "]"},
             {},
             {"Picnic"}},
        Case{"JoinChannelTheCardDoesNotAllow",
             {"join", "Picnic", "--adhoc", "--channel", "13"},
             2,
             {},
             {"channel 13 is not one of 1 2 3 4 5 6 7 8 9 10 11"},
             {},
             {},
             {}},
        Case{"JoinChannelWithoutAdHoc", {"join", "Picnic", "--channel", "4"}, 2, {}, {"--adhoc"}, {}, {}, {}},
        Case{"JoinRefusedByTheDriver",
             {"join", "Harbour"},
             1,
             {},
             {"Could not join Harbour."},
             {"SetNetworkType(1)", "SetDefaultKeyID(0)", "SetWEPStatus(1)", "SetSSID[" + kHarbour + "]"},
             {record("Harbour")},
             {"Harbour"},
             {},
             {{"fail", "12", "0xe00002c2"}}},
        Case{"SetRadioOff", {"set", "radio", "off"}, 0, {"radio off"}, {}, {"SetRadioState(0)"}, {}, {}},
        Case{"SetPowerSave",
             {"set", "power-save", "max", "--json"},
             0,
             {R"({"setting":"power-save","value":"max"})"},
             {},
             {"SetPSMode(1)"},
             {},
             {}},
        Case{"SetAuthentication", {"set", "auth", "shared"}, 0, {"auth shared"}, {}, {"SetAuthentAlg(1)"}, {}, {}},
        Case{"SetMdc", {"set", "mdc", "flex"}, 0, {"mdc flex"}, {}, {"SetMdcControlMode(2)"}, {}, {}},
        Case{"SetRefusedByTheDriver",
             {"set", "radio", "off"},
             1,
             {},
             {"the adaptor refused radio off"},
             {"SetRadioState(0)"},
             {},
             {},
             {},
             {{"fail", "28", "0xe00002c2"}}},
        Case{"SetUnknownValue", {"set", "auth", "wpa"}, 2, {}, {"auth is one of open shared auto"}, {}, {}, {}},
        Case{"SetUnknownSetting", {"set", "volume", "11"}, 2, {}, {"no setting volume"}, {}, {}, {}},
        Case{"NoCommand", {}, 2, {}, {"Usage: veltoctl"}, {}, {}, {}},
        Case{"UnknownCommand",
             {"--json", "frobnicate"},
             2,
             {R"("code":"usage")"},
             {"no command frobnicate"},
             {},
             {},
             {}},
        Case{"UnknownOption", {"status", "--bogus"}, 2, {}, {"Unknown option 'bogus'"}, {}, {}, {}},
        Case{"ExtraArgument", {"status", "now"}, 2, {}, {"status takes no arguments"}, {}, {}, {}},
        Case{"Help", {"join", "--help"}, 0, {"--passphrase", "--adhoc"}, {}, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The same commands with no adaptor: the card unplugged, or no driver at all.
struct NoCardCase {
    // Used only to name the instance in test output.
    const char *name;
    // The command line veltoctl gets; NoDriverRunning puts --json in front of it.
    std::vector<std::string> args;
};

void PrintTo(const NoCardCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoCard : public Home, public ::testing::WithParamInterface<NoCardCase> { };

TEST_P(NoCard, CardUnplugged)
{
    // The simulator keeps running but reports no card, so each command must stop with status 3.
    SimDaemon sim(velto::test::demoScenarioPath());
    sim.ctlOk({"unplug"});
    sim.resetCalls();
    Ctl ctl(dir(), GetParam().args);
    EXPECT_EQ(ctl.wait(), 3);
    EXPECT_NE(ctl.err().find("veltoctl: no adaptor present"), std::string::npos) << ctl.err();
    // Reads of the card may appear in the log, but no call may change it.
    EXPECT_EQ(changes(sim), std::vector<std::string>{});
}

TEST_P(NoCard, NoDriverRunning)
{
    // A registry folder nobody serves.
    const std::string registry = dir() + "/registry";
    // An empty folder with nothing serving it stands for no driver at all; it sits inside the
    // test's temporary folder.
    ASSERT_EQ(mkdir(registry.c_str(), 0700), 0);
    // Set by hand because no SimDaemon sets it here, and cleared at the end so later tests in this
    // process do not inherit it.
    setenv("VELTO_REGISTRY", registry.c_str(), 1);
    std::vector<std::string> args = GetParam().args;
    // --json moves the error into a JSON reply on stdout, where its code and status are checked.
    args.insert(args.begin(), "--json");
    Ctl ctl(dir(), args);
    EXPECT_EQ(ctl.wait(), 3);
    const QJsonObject reply = json(ctl.out());
    // "no-card" with status 3, the same status as an unplugged card.
    EXPECT_EQ(reply["error"]["code"].toString(), "no-card") << ctl.out();
    EXPECT_EQ(reply["error"]["status"].toInt(), 3);
    unsetenv("VELTO_REGISTRY");
}

INSTANTIATE_TEST_SUITE_P(Table, NoCard,
                         ::testing::Values(NoCardCase{"Status", {"status"}}, NoCardCase{"Scan", {"scan"}},
                                           NoCardCase{"Join", {"join", "Harbour"}},
                                           NoCardCase{"JoinWithKey", {"join", "Lighthouse", "--key", "0a1b2c3d4e"}},
                                           NoCardCase{"Set", {"set", "radio", "on"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// `networks`: the file alone; the driver is never called.
class NetworksCommands : public Home, public ::testing::WithParamInterface<Case> { };

// Unlike CardCommands, the case's ctl commands are not run here.
TEST_P(NetworksCommands, Run)
{
    const Case &c = GetParam();
    SimDaemon sim(velto::test::demoScenarioPath());
    if (!c.before.empty()) {
        ASSERT_TRUE(PreferredNetworks::save(c.before, prefs()));
    }
    sim.resetCalls();
    Ctl ctl(dir(), c.args);
    EXPECT_EQ(ctl.wait(), c.exit) << ctl.err();
    expectTexts(ctl.out(), c.out, "stdout");
    expectTexts(ctl.err(), c.err, "stderr");
    // Every call counts here, reads included: after resetCalls the log must stay empty.
    EXPECT_TRUE(sim.calls().empty()) << "a networks command called the driver";
    EXPECT_EQ(names(PreferredNetworks::load(prefs())), c.after);
    if (c.checkJson) {
        // A change is checked in the file (and a reply in the output).
        const QJsonObject reply = json(ctl.out());
        // checkJson gets {"reply": veltoctl's output, "stored": the file as loaded}. Positions
        // count from 1 in list order, so Lighthouse in threeNetworks is position 2.
        QJsonArray stored;
        int position = 0;
        // Loads the file again, so the check sees exactly what veltoctl saved.
        for (const auto &r : PreferredNetworks::load(prefs())) {
            QJsonObject o{{"name", r->name()},
                          {"type", r->type() == NetTypeIBSS ? "adhoc" : "infrastructure"},
                          {"channel", int(r->channel())},
                          {"wep", r->privacy() == PrivacyWEP},
                          {"keyIndex", int(r->wepKeyIndex())},
                          {"useKeyIndex", r->useWepKeyIndex()},
                          {"position", ++position}};
            // A key is written only for a WEP record that has one, so an open record has no "key"
            // entry and reading it gives an empty string.
            if (const auto key = r->wepKey(); key && r->privacy() == PrivacyWEP) {
                o["key"] = key->keyAsString();
                o["keyType"] = int(key->displayType());
            }
            stored.append(o);
        }
        c.checkJson(QJsonObject{{"reply", reply}, {"stored", stored}});
    }
}

const PreferredNetworks::List threeNetworks()
{
    // Harbour open, Lighthouse WEP with a 40-bit hex key, Deckchair ad hoc: the list many cases
    // start from.
    return {record("Harbour"), record("Lighthouse", "0a1b2c3d4e"), record("Deckchair", {}, NetTypeIBSS)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, NetworksCommands,
    ::testing::Values(
        Case{"ListEmpty", {"networks", "list"}, 0, {"No preferred networks."}, {}, {}, {}, {}},
        Case{"ListForPeople",
             {"networks"},
             0,
             {"#", "NAME", "1", "Harbour", "none", "2", "Lighthouse", "wep", "3", "Deckchair", "adhoc", "!0A1B2C3D4E"},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"ListAsJsonHasNoKeys",
             {"networks", "list", "--json"},
             0,
             {"!0A1B2C3D4E", "!\"key\""},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"},
             [](const QJsonObject &o) {
                 // The JSON listing holds positions and key types, null for the open Harbour,
                 // while the case's "!" texts make sure no key itself appears.
                 const QJsonArray n = o["reply"]["networks"].toArray();
                 ASSERT_EQ(n.size(), 3);
                 EXPECT_EQ(n[1]["position"].toInt(), 2);
                 EXPECT_EQ(n[1]["security"].toString(), "wep");
                 EXPECT_EQ(n[1]["keyType"].toString(), "hex40");
                 EXPECT_TRUE(n[0]["keyType"].isNull());
             }},
        Case{"ShowHidesTheKey",
             {"networks", "show", "Lighthouse"},
             0,
             {"Lighthouse", "Position:   2", "wep (hex40", "!0A1B2C3D4E"},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"ShowKeyWhenAsked",
             {"networks", "show", "Lighthouse", "--show-key", "--json"},
             0,
             {R"("key":"0A1B2C3D4E")"},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"ShowUnknown", {"networks", "show", "Nowhere"}, 4, {}, {"Nowhere is not a preferred network"}, {}, {}, {}},
        Case{"AddOpenAtTheTop",
             {"networks", "add", "Attic"},
             0,
             {"Added Attic at position 1."},
             {},
             {},
             threeNetworks(),
             {"Attic", "Harbour", "Lighthouse", "Deckchair"}},
        Case{"AddTextKey",
             {"networks", "add", "Attic", "--text", "Attic-Key-13", "--json"},
             2,
             {},
             {"A key of this type needs exactly 13 characters."},
             {},
             {},
             {}},
        Case{"AddWithEachKeyForm",
             {"networks", "add", "Attic", "--text", "AtticKey13!!x", "--index", "3", "--json"},
             0,
             {"!AtticKey13!!x"},
             {},
             {},
             {},
             {"Attic"},
             [](const QJsonObject &o) {
                 // Thirteen characters given with --text make a 104-bit text key. The record keeps
                 // the text itself and the index from --index, with useKeyIndex set.
                 EXPECT_EQ(o["reply"]["network"]["keyType"].toString(), "text104");
                 const QJsonObject r = o["stored"][0].toObject();
                 EXPECT_EQ(r["key"].toString(), "AtticKey13!!x");
                 EXPECT_EQ(r["keyType"].toInt(), int(WepKeyLenAscii104));
                 EXPECT_EQ(r["keyIndex"].toInt(), 3);
                 EXPECT_TRUE(r["useKeyIndex"].toBool());
             }},
        Case{"AddPassphrase",
             {"networks", "add", "Attic", "--passphrase", "ourHouseRadio1", "--json"},
             0,
             {},
             {},
             {},
             {},
             {"Attic"},
             [](const QJsonObject &o) {
                 // A passphrase is stored as a key type of its own and turns WEP on.
                 const QJsonObject r = o["stored"][0].toObject();
                 EXPECT_EQ(r["keyType"].toInt(), int(WepKeyLenApplePassword));
                 EXPECT_TRUE(r["wep"].toBool());
             }},
        Case{"AddAdHocOnChannel",
             {"networks", "add", "Picnic", "--adhoc", "--channel", "14", "--json"},
             0,
             {},
             {},
             {},
             {},
             {"Picnic"},
             [](const QJsonObject &o) {
                 // Channel 14 is accepted for an ad hoc record here, while AddChannelOutOfRange
                 // refuses 15.
                 const QJsonObject r = o["stored"][0].toObject();
                 EXPECT_EQ(r["type"].toString(), "adhoc");
                 EXPECT_EQ(r["channel"].toInt(), 14);
             }},
        Case{"AddChannelOutOfRange",
             {"networks", "add", "Picnic", "--adhoc", "--channel", "15"},
             2,
             {},
             {"channel 15 is not one of 1 2 3"},
             {},
             {},
             {}},
        Case{"AddTwice",
             {"networks", "add", "Harbour"},
             2,
             {},
             {"Harbour is a preferred network already"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"AddTwoKeys",
             {"networks", "add", "Attic", "--key", "0a1b2c3d4e", "--text", "abcde"},
             2,
             {},
             {"give one of --key, --text and --passphrase"},
             {},
             {},
             {}},
        Case{"EditRenamesInPlace",
             {"networks", "edit", "Lighthouse", "--name", "Beacon"},
             0,
             {"Changed Beacon."},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Beacon", "Deckchair"}},
        Case{"EditKeyAndWepOff",
             {"networks", "edit", "Harbour", "--key", "00112233445566778899aabbcc", "--json"},
             0,
             {},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"},
             [](const QJsonObject &o) {
                 // A 26-digit hex key becomes a 104-bit key that keyAsString gives in upper case,
                 // and the open Harbour now has WEP on.
                 const QJsonObject r = o["stored"][0].toObject();
                 EXPECT_TRUE(r["wep"].toBool());
                 EXPECT_EQ(r["key"].toString(), "00112233445566778899AABBCC");
                 EXPECT_EQ(r["keyType"].toInt(), int(WepKeyLenHex104));
             }},
        Case{"EditWepOff",
             {"networks", "edit", "Lighthouse", "--no-wep", "--json"},
             0,
             {},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"},
             [](const QJsonObject &o) { EXPECT_FALSE(o["stored"][1]["wep"].toBool()); }},
        Case{"EditWrongKeyChangesNothing",
             {"networks", "edit", "Lighthouse", "--name", "Beacon", "--key", "123"},
             2,
             {},
             {"The WEP key has the wrong length"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"EditNothing",
             {"networks", "edit", "Harbour"},
             2,
             {},
             {"nothing to change"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"EditUnknown",
             {"networks", "edit", "Nowhere", "--adhoc"},
             4,
             {},
             {"Nowhere is not a preferred network"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"EditToATakenName",
             {"networks", "edit", "Harbour", "--name", "Deckchair"},
             2,
             {},
             {"Deckchair is a preferred network already"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"Remove",
             {"networks", "remove", "Lighthouse", "--json"},
             0,
             {R"({"removed":"Lighthouse"})"},
             {},
             {},
             threeNetworks(),
             {"Harbour", "Deckchair"}},
        Case{"RemoveUnknown",
             {"networks", "remove", "Nowhere"},
             4,
             {},
             {"Nowhere is not a preferred network"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"MoveDown",
             {"networks", "move", "Harbour", "3"},
             0,
             {"Moved Harbour to position 3."},
             {},
             {},
             threeNetworks(),
             {"Lighthouse", "Deckchair", "Harbour"}},
        Case{"MoveUp",
             {"networks", "move", "Deckchair", "1"},
             0,
             {},
             {},
             {},
             threeNetworks(),
             {"Deckchair", "Harbour", "Lighthouse"}},
        Case{"MoveBeyondTheEnd",
             {"networks", "move", "Harbour", "4"},
             2,
             {},
             {"a position is 1 to 3, the number of preferred networks"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"MoveToNoNumber",
             {"networks", "move", "Harbour", "top"},
             2,
             {},
             {"a position is a number from 1"},
             {},
             threeNetworks(),
             {"Harbour", "Lighthouse", "Deckchair"}},
        Case{"UnknownNetworksCommand", {"networks", "sort"}, 2, {}, {"no command networks sort"}, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The file held by another program past the wait: a clear refusal, no change.
TEST_F(Home, NetworksWaitForTheLockThenGiveUp)
{
    // Takes the lock that writers take, on PreferredNetworks::lockPath, before veltoctl starts.
    // veltoctl must give up by itself within Ctl::wait's default 20 s.
    ASSERT_TRUE(PreferredNetworks::save({record("Harbour")}, prefs()));
    const int fd = open(PreferredNetworks::lockPath(prefs()).toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    Ctl ctl(dir(), {"networks", "add", "Attic"});
    const int status = ctl.wait();
    // The lock is released only after the wait, so veltoctl never gets it; status 5 and the
    // message tell this refusal apart from other failures.
    close(fd);
    EXPECT_EQ(status, 5) << ctl.err();
    EXPECT_NE(ctl.err().find("another program holds the preferred networks file"), std::string::npos) << ctl.err();
    EXPECT_EQ(names(PreferredNetworks::load(prefs())), std::vector<std::string>{"Harbour"});
}

// veltoctl and another writer (the pane's way: PreferredNetworks::edit) at
// once: every edit of both is in the file at the end.
TEST_F(Home, ConcurrentWritersLoseNoEdit)
{
    // Twelve edits come from a thread of this process through PreferredNetworks::edit, and twelve
    // veltoctl processes start at once, each with its own output files.
    constexpr int kEach = 12;
    std::thread other([&] {
        for (int i = 0; i < kEach; ++i)
            PreferredNetworks::edit(
                [i](PreferredNetworks::List &list) {
                    // Appends at the end, while veltoctl adds at the top, so the final order
                    // depends on timing.
                    list.push_back(record(QStringLiteral("Pane %1").arg(i)));
                    return true;
                },
                prefs(), 10000);
    });
    std::vector<std::unique_ptr<Ctl>> ctls;
    for (int i = 0; i < kEach; ++i)
        ctls.push_back(std::make_unique<Ctl>(
            dir(), std::vector<std::string>{"networks", "add", "Ctl " + std::to_string(i)}, "ctl" + std::to_string(i)));
    for (auto &c : ctls)
        EXPECT_EQ(c->wait(), 0) << c->err();
    other.join();
    std::vector<std::string> stored = names(PreferredNetworks::load(prefs()));
    // Sorted before comparing, since the order depends on timing. Equal sorted lists of 24 names
    // show that each edit is stored once and none is lost.
    std::sort(stored.begin(), stored.end());
    std::vector<std::string> wanted;
    for (int i = 0; i < kEach; ++i) {
        wanted.push_back("Ctl " + std::to_string(i));
        wanted.push_back("Pane " + std::to_string(i));
    }
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(stored, wanted);
}

// A join with the wrong key, then the status: linked, but the traffic
// cannot be decrypted (what the pane's status calls a bad decryption).
TEST_F(Home, StatusAfterJoiningWithTheWrongKey)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    // The demo's Lighthouse key is 0a1b2c3d4e, so 1122334455 lets the join succeed while the
    // traffic cannot be decrypted.
    Ctl join(dir(), {"join", "Lighthouse", "--key", "1122334455"}, "join");
    ASSERT_EQ(join.wait(), 0) << join.err();
    Ctl status(dir(), {"status", "--json"});
    ASSERT_EQ(status.wait(), 0) << status.err();
    const QJsonObject o = json(status.out());
    EXPECT_EQ(o["link"]["state"].toString(), "connected");
    EXPECT_EQ(o["link"]["network"].toString(), "Lighthouse");
    // Channel and signal are the demo scenario's values for Lighthouse.
    EXPECT_EQ(o["link"]["channel"].toInt(), 11);
    EXPECT_EQ(o["link"]["signalDb"].toInt(), -71);
    EXPECT_EQ(o["link"]["level"].toString(), "fair");
    EXPECT_EQ(o["link"]["security"].toString(), "wep");
    EXPECT_EQ(o["link"]["decryption"].toString(), "failing");
    // The text form must report the same decryption failure.
    Ctl text(dir(), {"status"}, "text");
    ASSERT_EQ(text.wait(), 0);
    EXPECT_NE(text.out().find("decryption failing"), std::string::npos) << text.out();
}

// `watch`: a line per change, until SIGINT or SIGTERM (status 0).
class Watch : public Home, public ::testing::WithParamInterface<int> { };

// Parses each line of output as one JSON object; a line that is not a JSON object gives an empty
// object, which still counts.
std::vector<QJsonObject> lines(const std::string &text)
{
    std::vector<QJsonObject> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(json(line));
    return out;
}

TEST_P(Watch, ReportsEachChangeUntilStopped)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    // The tag keeps watch's files apart from those of the join run below.
    Ctl watch(dir(), {"watch", "--json", "--interval", "20"}, "watch");
    // seen(n) waits up to 10 s for at least n lines, so each step waits for the previous change's
    // line before making the next change.
    auto seen = [&](size_t n) { return waitUntil([&] { return lines(watch.out()).size() >= n; }); };
    ASSERT_TRUE(seen(1)) << watch.err();
    // Each change, whether from simctl or from a second veltoctl, must add exactly one line.
    sim.ctlOk({"unplug"});
    ASSERT_TRUE(seen(2)) << watch.out();
    sim.ctlOk({"plug"});
    ASSERT_TRUE(seen(3)) << watch.out();
    Ctl join(dir(), {"join", "Harbour"}, "join");
    ASSERT_EQ(join.wait(), 0) << join.err();
    ASSERT_TRUE(seen(4)) << watch.out();
    sim.ctlOk({"set", "rssi", "-90"});
    ASSERT_TRUE(seen(5)) << watch.out();
    // A signal change inside one level says nothing.
    sim.ctlOk({"set", "rssi", "-92"});
    // The pause gives the watcher time to print a line it should not print, which the exact count
    // of 5 below would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // SIGINT or SIGTERM, by parameter; either must end watch with status 0 within 5 s.
    watch.signal(GetParam());
    EXPECT_EQ(watch.wait(5000), 0) << watch.err();
    const std::vector<QJsonObject> l = lines(watch.out());
    ASSERT_EQ(l.size(), 5u) << watch.out();
    EXPECT_EQ(l[0]["event"].toString(), "initial");
    EXPECT_TRUE(l[0]["present"].toBool());
    EXPECT_EQ(l[0]["link"].toString(), "disconnected");
    EXPECT_EQ(l[1]["event"].toString(), "card");
    EXPECT_FALSE(l[1]["present"].toBool());
    EXPECT_EQ(l[2]["event"].toString(), "card");
    EXPECT_TRUE(l[2]["present"].toBool());
    EXPECT_EQ(l[3]["event"].toString(), "link");
    EXPECT_EQ(l[3]["network"].toString(), "Harbour");
    // The join shows Harbour at level excellent; setting -90 then gives a signal line at level
    // poor.
    EXPECT_EQ(l[3]["level"].toString(), "excellent");
    EXPECT_EQ(l[4]["event"].toString(), "signal");
    EXPECT_EQ(l[4]["level"].toString(), "poor");
    EXPECT_EQ(l[4]["signalDb"].toInt(), -90);
}

// Names the instances by their signal, for readable test names.
INSTANTIATE_TEST_SUITE_P(Signals, Watch, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto &info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST_F(Home, WatchForPeopleStartsWithoutACard)
{
    // The card starts unplugged, so the first text line reports no adaptor, and plugging it in
    // must give a card line.
    SimDaemon sim(velto::test::demoScenarioPath(), /*unplugged=*/true);
    Ctl watch(dir(), {"watch", "--interval", "20"}, "watch");
    ASSERT_TRUE(waitUntil([&] { return watch.out().find("initial: no adaptor") != std::string::npos; }))
        << watch.out() << watch.err();
    sim.ctlOk({"plug"});
    ASSERT_TRUE(waitUntil([&] { return watch.out().find("card: not connected") != std::string::npos; })) << watch.out();
    watch.signal(SIGINT);
    // In text mode, SIGINT must also end watch with status 0.
    EXPECT_EQ(watch.wait(5000), 0);
}

}  // namespace
