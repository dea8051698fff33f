// Two local users for real: an attacker who claims the victim's predictable
// runtime folder (or hands the victim its own XDG_RUNTIME_DIR) and serves a
// fake adaptor and fake single-instance sockets there, and a victim whose
// VeltoStatus, velto-info and velto-prefs start as they would at login.
// The victim's programs must send nothing there (no network name, no key)
// and keep their own window. Runs as root, which drops to two unused uids
// with setpriv.
#include "Programs.h"
#include "Requires.h"

#include "velto/PreferredNetworks.h"
#include "velto/veltoMethods.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velto::test;

namespace {

constexpr uid_t kAttacker = 61011;
constexpr uid_t kVictim = 61012;
constexpr const char *kSetpriv = "/usr/bin/setpriv";

std::string victimFolder()
{
    return "/tmp/velto-" + std::to_string(kVictim);
}

void removeTree(const std::string &path)
{
    std::system(("rm -rf '" + path + "'").c_str());
}

std::vector<std::string> as(uid_t uid, std::vector<std::string> command)
{
    std::vector<std::string> args{kSetpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                                  "--clear-groups", "--"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// Runs a command as `uid` to its end; its exit status, output into *out.
int runAs(uid_t uid, const std::vector<std::string> &command, const std::string &log, std::string *out = nullptr)
{
    const size_t before = readFile(log).size();
    Program p(as(uid, command), {}, log);
    int status = -1;
    if (!p.waitForExit(10000, &status))
        return -1;
    if (out)
        *out = readFile(log).substr(before);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stream socket at `path` served by `uid`, answering every request with
// `answer`; whatever arrives is passed back through a pipe.
class FakeSocket {
public:
    FakeSocket(const std::string &path, uid_t uid, const std::string &answer)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
                _exit(1);
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
            if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0777) != 0 ||
                listen(s, 8) != 0)
                _exit(2);
            (void)!write(fds[1], "", 1);  // ready
            for (;;) {
                int c = accept(s, nullptr, nullptr);
                if (c < 0)
                    continue;
                char buf[256];
                pollfd p{c, POLLIN, 0};
                if (poll(&p, 1, 2000) > 0) {
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    if (n > 0) {
                        (void)!write(fds[1], buf, size_t(n));
                        (void)!send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
                    }
                }
                close(c);
            }
        }
        close(fds[1]);
        m_in = fds[0];
        char ready;
        m_ready = read(m_in, &ready, 1) == 1;
        fcntl(m_in, F_SETFL, O_NONBLOCK);
    }
    ~FakeSocket()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            close(m_in);
    }
    bool ready() const { return m_ready; }
    std::string received()
    {
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = read(m_in, buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        return out;
    }

private:
    pid_t m_pid = 0;
    int m_in = -1;
    bool m_ready = false;
};

class TwoUsers : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELTO_REQUIRE(geteuid() == 0, "root, to run programs as two other users");
        VELTO_REQUIRE(access(kSetpriv, X_OK) == 0, "setpriv (util-linux)");
        removeTree(victimFolder());
        char tmpl[] = "/tmp/velto-twouser-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top = tmpl;
        ASSERT_EQ(chmod(top.c_str(), 0755), 0);
        home = top + "/victim";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        // The victim's preferred network, with its key, as at every start.
        auto net = std::make_shared<NetProperties>();
        net->setName(QStringLiteral("Lighthouse"));
        net->setType(NetTypeESS);
        net->setPrivacy(PrivacyWEP);
        net->wepKey()->setKeyWithString(QStringLiteral("0a1b2c3d4e"), WepKeyLenHex40);
        ASSERT_TRUE(PreferredNetworks::save({net}, QString::fromStdString(home + "/.veltoPrefs")));
        ASSERT_EQ(chown(home.c_str(), kVictim, kVictim), 0);
        ASSERT_EQ(chown((home + "/.veltoPrefs").c_str(), kVictim, kVictim), 0);
    }
    void TearDown() override
    {
        fakeDriver.reset();
        if (!top.empty())
            removeTree(top);
        removeTree(victimFolder());
    }

    // The attacker's velto-simd serving the demo adaptor in `folder`, which
    // the attacker owns and then opens to everyone.
    void serveFakeDriver(const std::string &folder)
    {
        ASSERT_EQ(chown(folder.c_str(), kAttacker, kAttacker), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);  // the simulator starts only in a private folder
        fakeDriver = std::make_unique<Program>(
            as(kAttacker, {VELTO_SIMD_PATH, "--registry", folder, "--scenario", VELTO_DEMO_SCENARIO}),
            std::map<std::string, std::string>{}, top + "/attacker.log");
        ASSERT_TRUE(waitUntil(
            [&] {
                return runAs(kAttacker, {VELTO_SIMCTL_PATH, "--registry", folder, "ping"}, top + "/attacker.log") == 0;
            },
            5000))
            << readFile(top + "/attacker.log");
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod((folder + "/" kVeltoServiceClass).c_str(), 0777), 0);
        attackerFolder = folder;
    }
    // What the fake driver was asked.
    std::string fakeDriverCalls()
    {
        std::string out;
        chmod(attackerFolder.c_str(), 0700);
        runAs(kAttacker, {VELTO_SIMCTL_PATH, "--registry", attackerFolder, "calls"}, top + "/calls.log", &out);
        return out;
    }
    std::map<std::string, std::string> victimEnv(const std::string &xdg = {}) const
    {
        return {{"HOME", home},         {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", xdg},
                {"VELTO_REGISTRY", ""}, {"VELTO_LOOP_LATENCY_FILE", ""},  {"VELTO_PANE_SCAN_MS", "300"}};
    }

    std::string top, home, attackerFolder;
    std::unique_ptr<Program> fakeDriver;
};

// The attacker created /tmp/velto-<victim uid> first and serves a fake
// adaptor and a fake tray instance there.
TEST_F(TwoUsers, VictimSendsNothingToAFolderAnotherUserClaimed)
{
    ASSERT_EQ(mkdir(victimFolder().c_str(), 0700), 0);
    serveFakeDriver(victimFolder());
    if (HasFatalFailure())
        return;
    FakeSocket instance(victimFolder() + "/VeltoStatus.instance", kAttacker, "");
    ASSERT_TRUE(instance.ready());

    const std::string statusLog = top + "/status.log";
    Program status(as(kVictim, {VELTO_STATUS_PATH}), victimEnv(), statusLog);
    int exitStatus = -1;
    ASSERT_TRUE(status.waitForExit(10000, &exitStatus)) << "VeltoStatus runs on\n" << readFile(statusLog);
    const std::string log = readFile(statusLog);
    EXPECT_NE(log.find("Cannot initialize driver API"), std::string::npos) << log;
    EXPECT_NE(log.find(victimFolder() + " belongs to user " + std::to_string(kAttacker)), std::string::npos) << log;

    std::string info;
    EXPECT_EQ(runAs(kVictim, {VELTO_INFO_PATH}, top + "/info.log", &info), 0);
    EXPECT_NE(info.find("no adaptor present"), std::string::npos) << info;
    EXPECT_EQ(info.find("00:0a:95"), std::string::npos) << "velto-info shows the fake adaptor\n" << info;

    EXPECT_EQ(instance.received(), "") << "VeltoStatus asked the attacker's socket to quit";
    EXPECT_EQ(fakeDriverCalls(), "") << "the fake driver was called by the victim";
}

// The victim's environment names the attacker's runtime folder: the victim
// uses its own folder instead and finds no adaptor there.
TEST_F(TwoUsers, VictimIgnoresAnotherUsersRuntimeDir)
{
    const std::string xdg = top + "/attacker-run";
    ASSERT_EQ(mkdir(xdg.c_str(), 0755), 0);
    ASSERT_EQ(chown(xdg.c_str(), kAttacker, kAttacker), 0);
    const std::string folder = xdg + "/velto";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    serveFakeDriver(folder);
    if (HasFatalFailure())
        return;

    const std::string statusLog = top + "/status.log";
    Program status(as(kVictim, {VELTO_STATUS_PATH}), victimEnv(xdg), statusLog);
    int exitStatus = -1;
    ASSERT_TRUE(status.waitForExit(10000, &exitStatus)) << "VeltoStatus runs on\n" << readFile(statusLog);
    EXPECT_NE(readFile(statusLog).find("Cannot initialize driver API"), std::string::npos) << readFile(statusLog);
    std::string info;
    runAs(kVictim, {VELTO_INFO_PATH}, top + "/info.log", &info);
    EXPECT_NE(info.find("no adaptor present"), std::string::npos) << info;

    struct stat st { };
    ASSERT_EQ(lstat(victimFolder().c_str(), &st), 0) << "the victim's own folder was not used";
    EXPECT_EQ(st.st_uid, kVictim);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(fakeDriverCalls(), "") << "the fake driver was called by the victim";
}

// The attacker serves the preferences host's single-instance socket in the
// claimed folder, answering as a running host would: the victim's host
// still opens its window (with a warning) instead of exiting.
TEST_F(TwoUsers, PreferencesHostKeepsItsWindow)
{
    ASSERT_EQ(mkdir(victimFolder().c_str(), 0755), 0);
    ASSERT_EQ(chown(victimFolder().c_str(), kAttacker, kAttacker), 0);
    const QString bundle = QFileInfo(QStringLiteral(VELTO_ADAPTOR_BUNDLE)).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(bundle.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    FakeSocket guard(victimFolder() + "/velto-prefs-" + hash.toStdString(), kAttacker, "raised\n");
    ASSERT_TRUE(guard.ready());

    const std::string prefsLog = top + "/prefs.log";
    Program prefs(as(kVictim, {VELTO_PREFS_PATH, VELTO_ADAPTOR_BUNDLE}), victimEnv(), prefsLog);
    EXPECT_FALSE(prefs.waitForExit(3000)) << "velto-prefs gave up its window\n" << readFile(prefsLog);
    const std::string log = readFile(prefsLog);
    EXPECT_EQ(log.find("already open"), std::string::npos) << log;
    EXPECT_NE(log.find("warning: " + victimFolder() + " belongs to user " + std::to_string(kAttacker)),
              std::string::npos)
        << log;
    EXPECT_EQ(guard.received(), "") << "velto-prefs talked to the attacker's socket";
    const int status = prefs.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readFile(prefsLog);
}

}  // namespace
