// VeltoStatus's desktop notifications end to end: the real program on a
// virtual X server (Xvfb), a private session bus (dbus-daemon) with a real
// notification server on it (dunst), and velto-simd as the card. The link's
// changes are made with velto-simctl; what the server received is read back
// with `dunstctl history`. One notification per change, none while a state
// lasts, none while the user has them turned off.
#include "RequiresQt.h"
#include "SimDaemon.h"

#include "velto/PreferredNetworks.h"
#include "velto/UserSettings.h"
#include "velto/WEPKey.h"
#include "velto/veltoMethods.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using velto::test::SimDaemon;

namespace {

constexpr int kWaitMs = 15000;

struct Shown {
    QString app, summary, body;
    int id;
};

std::shared_ptr<NetProperties> network(const QString &name, const QString &hexKey = {})
{
    auto net = std::make_shared<NetProperties>();
    net->setName(name);
    net->setType(NetTypeESS);
    if (!hexKey.isEmpty()) {
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString(hexKey, WepKeyLenHex40);
        net->setWepKey(key);
        net->setPrivacy(PrivacyWEP);
    }
    return net;
}

}  // namespace

class TrayNotificationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void oneNotificationPerChange();
    void wrongKeyIsSaidWithTheNetworksName();
    void noneWhileTurnedOffAndTheSwitchIsReadWhileRunning();

private:
    // Starts a helper program and reads the first line it prints (the
    // display number, the bus address); empty when it printed none.
    QString startHelper(QProcess &p, const QString &program, const QStringList &args);
    void launch(const PreferredNetworks::List &prefs, const QByteArray &locale = "C");
    // What the notification server received so far, oldest first.
    QList<Shown> shown();
    QStringList summaries();
    // Waits until the tray item has polled `n` more times.
    bool polls(int n);
    void ctlOk(const std::vector<std::string> &args) { QCOMPARE(m_sim->ctl(args), 0); }

    QProcess m_xvfb, m_bus, m_dunst;
    QProcessEnvironment m_env;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<SimDaemon> m_sim;
    std::unique_ptr<QProcess> m_status;
};

QString TrayNotificationsTest::startHelper(QProcess &p, const QString &program, const QStringList &args)
{
    p.setProcessEnvironment(m_env);
    p.start(program, args);
    QString line;
    while (!line.contains(QLatin1Char('\n')) && p.waitForReadyRead(kWaitMs))
        line += QString::fromUtf8(p.readAllStandardOutput());
    return line.trimmed();
}

void TrayNotificationsTest::initTestCase()
{
    for (const char *tool : {"Xvfb", "dbus-daemon", "dunst", "dunstctl", "dbus-send"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            VELTO_QREQUIRE(false, "Xvfb, dbus-daemon, dunst and dbus-send (scripts/install-deps.sh)");
    }
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString display =
        startHelper(m_xvfb, QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("320x240x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");
    m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    const QString bus =
        startHelper(m_bus, QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(bus.startsWith(QStringLiteral("unix:")), qPrintable(bus));
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    // Repeats must show as repeats: dunst would stack identical ones.
    QFile config(QDir::temp().filePath(QStringLiteral("velto-dunstrc-%1").arg(QCoreApplication::applicationPid())));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[global]\n    stack_duplicates = false\n    history_length = 100\n    idle_threshold = 0\n");
    config.close();
    m_dunst.setProcessEnvironment(m_env);
    m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_dunst.start(QStringLiteral("dunst"), {QStringLiteral("-conf"), config.fileName()});
    QVERIFY(QTest::qWaitFor(
        [&] {
            QProcess ctl;
            ctl.setProcessEnvironment(m_env);
            ctl.start(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("history")});
            return ctl.waitForFinished(kWaitMs) && ctl.exitCode() == 0;
        },
        kWaitMs));
    config.remove();
}

void TrayNotificationsTest::cleanupTestCase()
{
    for (QProcess *p : {&m_dunst, &m_bus, &m_xvfb}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(5000);
    }
}

void TrayNotificationsTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral(".config")).toLocal8Bit());
    m_sim = std::make_unique<SimDaemon>(velto::test::demoScenarioPath());
}

void TrayNotificationsTest::cleanup()
{
    if (m_status && m_status->state() != QProcess::NotRunning) {
        m_status->terminate();
        m_status->waitForFinished(5000);
    }
    m_status.reset();
    m_sim.reset();
    m_home.reset();
}

void TrayNotificationsTest::launch(const PreferredNetworks::List &prefs, const QByteArray &locale)
{
    QVERIFY(PreferredNetworks::save(prefs));
    QProcessEnvironment env = m_env;
    // This process's HOME, settings folder and card.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "VELTO_REGISTRY"})
        env.insert(QLatin1String(name), qEnvironmentVariable(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    m_status = std::make_unique<QProcess>();
    m_status->setProcessEnvironment(env);
    m_status->setProcessChannelMode(QProcess::ForwardedChannels);
    m_status->start(QStringLiteral(VELTO_STATUS_PATH), {});
    QVERIFY(m_status->waitForStarted(kWaitMs));
}

QList<Shown> TrayNotificationsTest::shown()
{
    // Only what was closed is in the history: close whatever shows.
    auto run = [&](const QStringList &args) {
        QProcess ctl;
        ctl.setProcessEnvironment(m_env);
        ctl.start(QStringLiteral("dunstctl"), args);
        ctl.waitForFinished(kWaitMs);
        return ctl.readAllStandardOutput();
    };
    run({QStringLiteral("close-all")});
    const QJsonArray history = QJsonDocument::fromJson(run({QStringLiteral("history")}))
                                   .object()
                                   .value(QLatin1String("data"))
                                   .toArray()
                                   .at(0)
                                   .toArray();
    QList<Shown> out;
    for (const QJsonValue &v : history) {
        const QJsonObject n = v.toObject();
        auto field = [&](const char *key) {
            return n.value(QLatin1String(key)).toObject().value(QLatin1String("data"));
        };
        out.append(
            {field("appname").toString(), field("summary").toString(), field("body").toString(), field("id").toInt()});
    }
    std::sort(out.begin(), out.end(), [](const Shown &a, const Shown &b) { return a.id < b.id; });
    return out;
}

QStringList TrayNotificationsTest::summaries()
{
    QStringList out;
    for (const Shown &s : shown())
        out << s.summary;
    return out;
}

bool TrayNotificationsTest::polls(int n)
{
    auto linkReads = [&] {
        int count = 0;
        for (const auto &c : m_sim->calls())
            count += c.method == kVeltoMethodGetLinkState;
        return count;
    };
    const int target = linkReads() + n;
    return QTest::qWaitFor([&] { return linkReads() >= target; }, kWaitMs);
}

void TrayNotificationsTest::oneNotificationPerChange()
{
    // A WEP network with its key: an open one has nothing to decrypt.
    launch({network(QStringLiteral("Lighthouse"), QStringLiteral("0a1b2c3d4e"))});
    QStringList expected{QStringLiteral("Joined Lighthouse")};
    QTRY_COMPARE_WITH_TIMEOUT(summaries(), expected, kWaitMs);
    const struct {
        std::vector<std::string> change;
        const char *said;
    } changes[] = {
        {{"set", "link-state", "1"}, "Lost the link to Lighthouse"},
        {{"set", "link-state", "auto"}, "Joined Lighthouse"},
        {{"set", "decryption", "0"}, "Cannot decrypt the traffic of Lighthouse"},
        {{"set", "decryption", "auto"}, "Joined Lighthouse"},
    };
    for (const auto &c : changes) {
        // The state before lasted a while and said nothing more.
        QVERIFY(polls(2));
        QCOMPARE(summaries(), expected);
        ctlOk(c.change);
        expected << QLatin1String(c.said);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), expected, kWaitMs);
    }
    QVERIFY(polls(2));
    ctlOk({"unplug"});
    QVERIFY(m_status->waitForFinished(kWaitMs));
    QCOMPARE(m_status->exitCode(), 3);
    expected << QStringLiteral("Wireless card removed");
    // Delivered before the program ended.
    QCOMPARE(summaries(), expected);
    const QList<Shown> all = shown();
    QVERIFY(std::all_of(all.begin(), all.end(), [](const Shown &s) { return s.app == QLatin1String("VeltoStatus"); }));
    QCOMPARE(all.at(3).body, QStringLiteral("The WEP key is probably wrong. Check it in the Velto preferences."));
}

// A stored key the network does not use: joined, nothing decrypts. Said
// once, in the user's language, naming the network and the key.
void TrayNotificationsTest::wrongKeyIsSaidWithTheNetworksName()
{
    launch({network(QStringLiteral("Lighthouse"), QStringLiteral("ffffffffff"))}, "de_DE.UTF-8");
    QTRY_COMPARE_WITH_TIMEOUT(summaries().size(), 1, kWaitMs);
    QVERIFY(polls(3));
    const QList<Shown> all = shown();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.at(0).summary, QStringLiteral("Daten von Lighthouse lassen sich nicht entschlüsseln"));
    QVERIFY2(all.at(0).body.contains(QStringLiteral("WEP-Schlüssel")), qPrintable(all.at(0).body));
}

void TrayNotificationsTest::noneWhileTurnedOffAndTheSwitchIsReadWhileRunning()
{
    QVERIFY(UserSettings::setNotificationsEnabled(false));
    launch({network(QStringLiteral("Harbour"))});
    QVERIFY(polls(3));  // joined meanwhile
    ctlOk({"set", "link-state", "1"});
    QVERIFY(polls(2));
    QCOMPARE(summaries(), QStringList());

    // Turned on in the pane while the tray item runs: the next change is said.
    QVERIFY(UserSettings::setNotificationsEnabled(true));
    ctlOk({"set", "link-state", "auto"});
    QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{QStringLiteral("Joined Harbour")}, kWaitMs);
    QVERIFY(UserSettings::setNotificationsEnabled(false));
    ctlOk({"unplug"});
    QVERIFY(m_status->waitForFinished(kWaitMs));
    QCOMPARE(m_status->exitCode(), 3);
    QCOMPARE(summaries(), QStringList{QStringLiteral("Joined Harbour")});
}

QTEST_GUILESS_MAIN(TrayNotificationsTest)
#include "tray_notifications_test.moc"
