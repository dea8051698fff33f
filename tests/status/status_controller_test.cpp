// StatusController in process (offscreen platform) against velto-simd
// running as a real process; the simulator's call log shows what the
// controller asked of the driver.
#include "MenuLayout.h"
#include "StatusController.h"
#include "StderrCapture.h"
#include "TestNetworks.h"
#include "TrayTestEnvironment.h"

#include "SimDaemon.h"

#include <velto/veltoMethods.h>

#include "velto/PreferredNetworks.h"
#include "velto/VeltoNIC.h"
#include "velto/WEPKey.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using velto::test::SimDaemon;

namespace {

const char *const kImageNames[] = {
    "signalNone",         "signalPoor",         "signalPoorNotAssoc",
    "signalFair",         "signalFairNotAssoc", "signalGood",
    "signalGoodNotAssoc", "signalExcellent",    "signalExcellentNotAssoc",
};

using status_test::network;
using status_test::StderrCapture;

// Keeps the simulator's logged calls for one method, in the order they were made.
std::vector<velto::test::CallRecord> callsOf(SimDaemon &sim, uint32_t method)
{
    std::vector<velto::test::CallRecord> out;
    for (const auto &c : sim.calls())
        if (c.method == method)
            out.push_back(c);
    return out;
}

// Encodes the Latin-1 bytes of a name as hex, the same form as the call log's inputHex, so a name
// can be compared with the bytes the driver received.
QString hexOf(const QString &text)
{
    return QString::fromLatin1(text.toLatin1().toHex());
}

}  // namespace

class StatusControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupJoinsFirstPreferredNetworkAndFillsTheMenu();
    void noConnectWithoutUsablePreferences_data();
    void noConnectWithoutUsablePreferences();
    void iconFollowsLinkQualityAndAssociation();
    void iconsAreDistinctAndShipTwoSizes();
    void missingIconLeavesItEmpty();
    void toggleRadio_data();
    void toggleRadio();
    void menuWorksFromTheKeyboard();
    void quitsAtFirstPollWithoutCard();
    void quitsWhenTheDriverCannotBeAttached();
    void reattachesAfterAReplugBetweenPolls();
    void misbehavingDriverAttachesOncePerPoll_data();
    void misbehavingDriverAttachesOncePerPoll();
    void newerInstanceTakesOver();
    void configureStartsTheHostWithThePane();
    void stringsTablesHaveEveryKey();
    void tooltipShowsTheSignalTrend();
    void networkNameIsShownAsItIs();

private:
    static StatusController::Options fast()
    {
        StatusController::Options o;
        o.startupWaitMs = 20;
        o.pollIntervalMs = 200;
        return o;
    }
    void startSim(bool unplugged = false)
    {
        sim = std::make_unique<SimDaemon>(velto::test::demoScenarioPath(), unplugged);
        // Ping checks that the simulator's control side answers before the controller is started
        // against it.
        QCOMPARE(sim->ctl({"ping"}), 0);
    }
    void savePrefs(const PreferredNetworks::List &list)
    {
        QVERIFY(PreferredNetworks::save(list, PreferredNetworks::defaultPath()));
    }
    void ctlOk(const std::vector<std::string> &args) { QCOMPARE(sim->ctl(args), 0); }
    void start(const StatusController::Options &options = fast())
    {
        ctl = std::make_unique<StatusController>(options);
        QString error;
        // The menu is loaded from the bundled layout resource, and its strings are looked up
        // through the controller's localizedString. A load failure reports the layout's error
        // message.
        menu = MenuLayout::load(QStringLiteral(":/veltoStatus/StatusMenu.json"), ctl.get(),
                                &StatusController::localizedString, &error);
        QVERIFY2(menu, qPrintable(error));
        ctl->setMenu(menu.get());
        // The spy is attached before awakeFromNib so the first statusShown is caught, even if it
        // is sent before the wait begins.
        QSignalSpy shown(ctl.get(), &StatusController::statusShown);
        ctl->awakeFromNib();
        // Attach, join and the first refresh run on the driver thread.
        QVERIFY(shown.wait(10000));
    }
    // A poll, waited for: its result is shown when it arrives.
    void poll()
    {
        ctl->pollStatus();
        // A poll runs on the driver thread, so the test waits for the controller to report it is
        // no longer busy before checking its result.
        QTRY_VERIFY_WITH_TIMEOUT(!ctl->isBusy(), 5000);
    }
    QString title(int tag) const
    {
        QAction *item = ctl->itemWithTag(tag);
        // A missing item gives a placeholder that names its tag, so a failed comparison shows
        // which item was absent.
        return item ? item->text() : QStringLiteral("<no item %1>").arg(tag);
    }
    // The name of the icon the tray item shows, "" for an empty icon.
    QString shownImage() const
    {
        // The shown icon is identified by comparing cache keys with each named image. A null icon
        // gives "", and an icon that matches none gives a marker string.
        const QIcon shown = ctl->statusItem()->icon();
        if (shown.isNull())
            return QString();
        for (const char *name : kImageNames)
            if (ctl->image(QLatin1String(name)).cacheKey() == shown.cacheKey())
                return QLatin1String(name);
        return QStringLiteral("<unknown icon>");
    }
    static QString tr_(const char *key) { return StatusController::localizedString(QLatin1String(key)); }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<SimDaemon> sim;
    std::unique_ptr<StatusController> ctl;
    std::unique_ptr<QMenu> menu;
};

void StatusControllerTest::initTestCase()
{
    status_test::setUpProcess();
}

void StatusControllerTest::init()
{
    // Every test gets its own home folder, so saved preferences and config never carry over from
    // one test to the next.
    home = status_test::freshHome();
    QVERIFY(home);
}

void StatusControllerTest::cleanup()
{
    // The controller goes first, before the menu it was given and before the simulator it talks
    // to; the home folder goes last.
    ctl.reset();
    menu.reset();
    sim.reset();
    home.reset();
}

void StatusControllerTest::startupJoinsFirstPreferredNetworkAndFillsTheMenu()
{
    startSim();
    savePrefs({network("Lighthouse", "0a1b2c3d4e"), network("Harbour"), network("Deckchair")});
    // Capture starts before start-up so that the tray message printed during polling is caught.
    StderrCapture log;
    start();

    // Only the first network is joined, once.
    const auto joins = callsOf(*sim, kVeltoMethodSetSSID);
    // Of three preferred networks only the first is joined, and only once, judged by the SSID
    // calls in the simulator's log.
    QCOMPARE(joins.size(), size_t(1));
    QCOMPARE(QString::fromStdString(joins[0].inputHex), hexOf("Lighthouse"));
    QCOMPARE(ctl->prefNets().size(), size_t(3));

    // Before the first poll: the empty-signal icon, and the lines of the
    // first refresh.
    QCOMPARE(shownImage(), QStringLiteral("signalNone"));
    // Tags 3, 4 and 5 are enabled and the others are not. Tags 1, 2, 6, 7 and 8 are the status
    // lines checked below, and tag 3 is the radio command.
    const std::pair<int, bool> enabled[] = {{1, false}, {2, false}, {3, true},  {4, true}, {5, true},
                                            {6, false}, {7, false}, {8, false}, {9, false}};
    for (auto [tag, on] : enabled) {
        QVERIFY2(ctl->itemWithTag(tag), qPrintable(QString::number(tag)));
        QCOMPARE(ctl->itemWithTag(tag)->isEnabled(), on);
    }
    const auto net = ctl->snapshot().netProps;
    QCOMPARE(title(1), QStringLiteral("Network: Lighthouse"));
    QCOMPARE(title(6), tr_("LinkQualityStr") + QStringLiteral(": ") + net->linkQualityStr());
    QCOMPARE(title(7), tr_("DataRateStr") + QStringLiteral(": ") + net->dataRateStr());
    QCOMPARE(title(8), tr_("TitleStr"));
    QCOMPARE(title(2), tr_("CardOnStr"));  // the demo card's radio is on
    QCOMPARE(title(3), tr_("TurnCardOffStr"));

    // The timer's polls show the link: associated, the key is right.
    QTRY_VERIFY_WITH_TIMEOUT(shownImage() != QStringLiteral("signalNone"), 2000);
    QVERIFY2(!shownImage().endsWith(QStringLiteral("NotAssoc")), qPrintable(shownImage()));
    const QString tip = ctl->statusItem()->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("Lighthouse")) && tip.contains(net->linkQualityStr()) &&
                 tip.contains(net->dataRateStr()),
             qPrintable(tip));

    // No tray on the offscreen platform: said once, and polling goes on.
    ctlOk({"set", "link-quality", "0"});
    QTRY_COMPARE_WITH_TIMEOUT(shownImage(), QStringLiteral("signalNone"), 2000);
    QVERIFY(ctl->isPolling());
    QCOMPARE(log.text().count(QStringLiteral("No system tray yet; waiting for one")), 1);
}

void StatusControllerTest::noConnectWithoutUsablePreferences_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("write");
    QTest::newRow("no file") << QByteArray() << false;
    // The three rows are no file at all, a file that is not an archive, and an archive of an empty
    // list; none of them must make the controller join.
    QTest::newRow("not an archive") << QByteArray("Lighthouse\n") << true;
    QTest::newRow("empty list") << PreferredNetworks::archivedData({}) << true;
}

void StatusControllerTest::noConnectWithoutUsablePreferences()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, write);
    startSim();
    if (write) {
        QFile out(PreferredNetworks::defaultPath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    start();
    QVERIFY(ctl->prefNets().empty());
    QVERIFY(callsOf(*sim, kVeltoMethodSetSSID).empty());
    QVERIFY(ctl->isPolling());
    // With no network joined by the controller, the first line shows whatever name the card
    // reports.
    QCOMPARE(title(1), QStringLiteral("Network: ") + ctl->snapshot().netProps->name());
}

void StatusControllerTest::iconFollowsLinkQualityAndAssociation()
{
    startSim();
    // A WEP network, so that the decryption status counts.
    savePrefs({network("Lighthouse", "0a1b2c3d4e")});
    start();
    const struct {
        const char *quality;
        const char *linkState;
        const char *decryption;
        const char *image;
    } cases[] = {
        {"12", "0", "1", "signalExcellent"},   {"11", "0", "1", "signalGood"},
        {"8", "0", "1", "signalGood"},         {"7", "0", "1", "signalFair"},
        {"4", "0", "1", "signalFair"},         {"3", "0", "1", "signalPoor"},
        {"1", "0", "1", "signalPoor"},         {"0", "0", "1", "signalNone"},
        {"-5", "0", "1", "signalNone"},        {"12", "1", "1", "signalExcellentNotAssoc"},
        {"9", "1", "1", "signalGoodNotAssoc"}, {"9", "0", "0", "signalGoodNotAssoc"},
        {"5", "7", "1", "signalFairNotAssoc"},  // any non-zero state is not connected
        {"2", "0", "0", "signalPoorNotAssoc"}, {"0", "1", "0", "signalNone"},
    };
    for (const auto &c : cases) {
        ctlOk({"set", "link-quality", c.quality});
        ctlOk({"set", "link-state", c.linkState});
        ctlOk({"set", "decryption", c.decryption});
        // All three values are set before a single poll, so that poll sees the whole combination
        // at once.
        poll();
        QVERIFY2(shownImage() == QLatin1String(c.image),
                 qPrintable(QStringLiteral("quality %1, link state %2, decryption %3: %4, expected %5")
                                .arg(c.quality, c.linkState, c.decryption, shownImage(), c.image)));
    }
    // The link-quality line follows the same poll.
    QCOMPARE(title(6), tr_("LinkQualityStr") + QStringLiteral(": ") + NetProperties::linkQualityStr(0));
}

void StatusControllerTest::iconsAreDistinctAndShipTwoSizes()
{
    // This controller sits on the stack with an empty menu, without the layout; the unplugged
    // simulator means start-up goes no further than loading the icons.
    StatusController controller(fast());
    std::unique_ptr<QMenu> m(new QMenu);
    controller.setMenu(m.get());
    // Without a driver the start-up stops after loading the icons.
    sim = std::make_unique<SimDaemon>(velto::test::demoScenarioPath(), true);
    controller.awakeFromNib();
    QList<QImage> seen;
    for (const char *name : kImageNames) {
        const QIcon icon = controller.image(QLatin1String(name));
        QVERIFY2(!icon.isNull(), name);
        const QList<QSize> sizes = icon.availableSizes();
        // Each icon must offer both 24 and 48 pixel sizes. Its 24-pixel image must also differ
        // from every icon checked before it.
        QVERIFY2(sizes.contains(QSize(24, 24)) && sizes.contains(QSize(48, 48)), name);
        const QImage small = icon.pixmap(24, 24).toImage();
        QVERIFY2(!seen.contains(small), name);
        seen.append(small);
    }
    // The tray shows the file's pixels.
    const QImage file =
        QImage(QStringLiteral(":/veltoStatus/icons/signalNone.gif")).convertToFormat(QImage::Format_ARGB32);
    // Both images are converted to the same format first, so the comparison looks only at pixels.
    QCOMPARE(controller.statusItem()->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32), file);
}

void StatusControllerTest::missingIconLeavesItEmpty()
{
    QTemporaryDir icons;
    // Only signalNone is copied into the resource root, so every other image fails to load.
    QVERIFY(QFile::copy(QStringLiteral(":/veltoStatus/icons/signalNone.gif"), icons.filePath("signalNone.gif")));
    startSim();
    StatusController::Options options = fast();
    options.resourceRoot = icons.path();
    start(options);
    QVERIFY(ctl->image(QStringLiteral("signalExcellent")).isNull());
    QCOMPARE(shownImage(), QStringLiteral("signalNone"));
    // Quality 12 while joined selects signalExcellent. That image is null, so the icon ends up
    // empty, and polling still goes on.
    ctlOk({"set", "link-quality", "12"});
    ctlOk({"set", "link-state", "0"});
    poll();
    QVERIFY(ctl->statusItem()->icon().isNull());
    QVERIFY(ctl->isPolling());
}

void StatusControllerTest::toggleRadio_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("switchFails");
    QTest::addColumn<uint32_t>("sent");
    QTest::addColumn<QString>("stateLine");
    QTest::addColumn<QString>("commandLine");
    // Each row gives the radio state at start, whether the switch call fails, the value sent, and
    // the two menu lines expected afterwards.
    QTest::newRow("on to off") << "1" << false << 0u << tr_("CardOffStr") << tr_("TurnCardOnStr");
    QTest::newRow("off to on") << "0" << false << 1u << tr_("CardOnStr") << tr_("TurnCardOffStr");
    QTest::newRow("switch fails") << "1" << true << 0u << tr_("CardOnStr") << tr_("TurnCardOffStr");
}

void StatusControllerTest::toggleRadio()
{
    QFETCH(QString, initial);
    QFETCH(bool, switchFails);
    QFETCH(uint32_t, sent);
    QFETCH(QString, stateLine);
    QFETCH(QString, commandLine);
    startSim();
    ctlOk({"set", "radio", initial.toStdString()});
    start();
    if (switchFails)
        ctlOk({"fail", std::to_string(kVeltoMethodSetRadioState), "0x1004"});
    // The log is cleared so that only calls made by the toggle are counted.
    sim->resetCalls();
    ctl->toggleRadio();
    QTRY_VERIFY_WITH_TIMEOUT(!ctl->isBusy(), 5000);
    const auto switches = callsOf(*sim, kVeltoMethodSetRadioState);
    QCOMPARE(switches.size(), size_t(1));
    // The value sent is always the opposite of the initial state, and the switch is made with
    // exactly one call.
    QCOMPARE(switches[0].scalars, std::vector<uint32_t>{sent});
    QCOMPARE(title(2), stateLine);
    QCOMPARE(title(3), commandLine);
}

void StatusControllerTest::menuWorksFromTheKeyboard()
{
    startSim();
    start();
    QMenu *m = ctl->menu();
    // Every item can be told apart by assistive technology.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(m);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), tr_("TitleStr"));
    int named = 0;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        if (child->role() == QAccessible::Separator)
            continue;
        QVERIFY2(!child->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(QString::number(i)));
        ++named;
    }
    // Nine items, separators left out, each with a name that is not blank.
    QCOMPARE(named, 9);

    // The radio command by its mnemonic in the open menu.
    QCOMPARE(title(3), tr_("TurnCardOffStr"));
    m->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // O is the radio command's mnemonic. The radio was on, so 0 is sent and the line changes to
    // the turn-on text.
    QTest::keyClick(m, Qt::Key_O);
    QTRY_COMPARE(title(3), tr_("TurnCardOnStr"));
    QCOMPARE(callsOf(*sim, kVeltoMethodSetRadioState).back().scalars, std::vector<uint32_t>{0});

    // Quit by its mnemonic; the command asks the application to end.
    QSignalSpy quit(ctl.get(), &StatusController::terminateRequested);
    m->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // Q is the quit command's mnemonic; quitting is requested through terminateRequested and does
    // not end the test process.
    QTest::keyClick(m, Qt::Key_Q);
    QTRY_COMPARE(quit.count(), 1);
}

void StatusControllerTest::quitsAtFirstPollWithoutCard()
{
    startSim();
    StatusController::Options options = fast();
    options.pollIntervalMs = 1000;  // the real interval: quit within about a second
    start(options);
    QSignalSpy quit(ctl.get(), &StatusController::terminateRequested);
    QVERIFY(ctl->isPolling());
    ctlOk({"unplug"});
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(quit.count(), 1, 3000);
    // With polls once a second, the quit must come by the next poll, within 1500 ms of the unplug.
    QVERIFY2(clock.elapsed() <= 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!ctl->isPolling());
    // Nothing more happens, even when the card returns.
    ctlOk({"plug"});
    // Once quit, the controller makes no more driver calls, even after the card is plugged back
    // in.
    sim->resetCalls();
    QTest::qWait(1200);
    QCOMPARE(quit.count(), 1);
    QVERIFY(sim->calls().empty());
}

// Unplugged and plugged again between two polls: the card is present at the
// next poll, but the old connection is gone; the item attaches again and
// keeps showing the link instead of stale values.
void StatusControllerTest::reattachesAfterAReplugBetweenPolls()
{
    startSim();
    savePrefs({network("Harbour")});
    StatusController::Options options = fast();
    // The timer never fires during the test, so only the test's own poll runs after the replug.
    options.pollIntervalMs = 60000;  // polls only when the test asks
    start(options);
    QSignalSpy quit(ctl.get(), &StatusController::terminateRequested);
    QVERIFY(ctl->snapshot().connectionIsOpen);
    ctlOk({"unplug"});
    ctlOk({"plug"});  // the card rejoins nothing until told to
    ctlOk({"set", "link-quality", "9"});
    poll();
    QCOMPARE(quit.count(), 0);
    QVERIFY(ctl->snapshot().connectionIsOpen);
    // Quality 9 is set after the replug, so reading it back shows that the poll used a new
    // connection rather than values left from the old one.
    QCOMPARE(ctl->snapshot().netProps->linkQuality(), 9);
}

// A driver that answers the presence check but loses the connection on a
// value the poll reads: each poll attaches again at most once, the event
// loop keeps turning, and no connection is left behind.
void StatusControllerTest::misbehavingDriverAttachesOncePerPoll_data()
{
    QTest::addColumn<QString>("fault");
    // Each row names a way the simulator mishandles the reply.
    for (const char *fault : {"close", "late", "bad-header", "short", "oversized"})
        QTest::newRow(fault) << QString::fromLatin1(fault);
}

void StatusControllerTest::misbehavingDriverAttachesOncePerPoll()
{
    QFETCH(QString, fault);
    startSim();
    savePrefs({network("Harbour")});
    start();
    QSignalSpy quit(ctl.get(), &StatusController::terminateRequested);
    // Counts this process's open socket descriptors on Linux, to show that reconnecting leaves no
    // connection open.
    auto sockets = [] {
        int n = 0;
        for (const QFileInfo &fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::System))
            n += fd.symLinkTarget().contains(QStringLiteral("socket:")) ? 1 : 0;
        return n;
    };
    const int socketsBefore = sockets();
    // The fault hits method 29, the quality read, which each poll makes.
    ctlOk({"wire", "29", fault.toStdString()});
    sim->resetCalls();

    QElapsedTimer clock;
    clock.start();
    qint64 longestGap = 0, last = 0;
    QTimer beat;
    // A 20 ms timer records the longest gap between its own ticks; a gap of 1500 ms or more means
    // the event loop was held.
    connect(&beat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(20);
    QTest::qWait(2500);
    beat.stop();
    QVERIFY2(longestGap < 1500, qPrintable(QStringLiteral("event loop held for %1 ms").arg(longestGap)));
    // Calls to method 43 are counted as polls; at least two polls must fall within 2.5 s.
    const size_t polls = callsOf(*sim, 43).size(), qualityReads = callsOf(*sim, 29).size();
    QVERIFY(polls >= 2);
    // One read on the lost connection, one after the single re-attach.
    QVERIFY2(qualityReads <= 2 * polls,
             qPrintable(QStringLiteral("%1 reads in %2 polls").arg(qualityReads).arg(polls)));
    QCOMPARE(quit.count(), 0);

    ctlOk({"clear-faults"});
    ctlOk({"set", "link-quality", "9"});
    // Once the faults are cleared, polling recovers and shows new values, and the socket count
    // falls back to where it was.
    QTRY_COMPARE_WITH_TIMEOUT(ctl->snapshot().netProps->linkQuality(), 9, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(sockets(), socketsBefore, 3000);
}

// The real program: a second VeltoStatus makes the first one quit, so the
// tray never shows two items for one adaptor.
void StatusControllerTest::newerInstanceTakesOver()
{
    startSim();
    // Starts the real program and waits until it is past its start-up (it
    // says it waits for a tray); false when it did not get there.
    auto launch = [](QProcess &p, QByteArray &output) {
        // The real program runs on the offscreen platform, with its output merged into one
        // channel. It counts as started once it prints that it is waiting for a tray, within 10 s,
        // unless it exits first.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VELTO_STATUS_PATH), {});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            output += p.readAll();
            if (output.contains("waiting for one"))
                return true;
        }
        return false;
    };
    QProcess first, second, third;
    QByteArray out1, out2, out3;
    QVERIFY2(launch(first, out1), out1.constData());
    QVERIFY2(launch(second, out2), out2.constData());
    // Starting a second instance must make the first exit normally with code 0 while the second
    // keeps running; a third instance then does the same to the second.
    QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 10000);
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.state(), QProcess::Running);
    QVERIFY2(launch(third, out3), out3.constData());
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0);
    third.terminate();
    QVERIFY(third.waitForFinished(5000));
}

void StatusControllerTest::quitsWhenTheDriverCannotBeAttached()
{
    startSim(/*unplugged=*/true);
    savePrefs({network("Harbour")});
    StderrCapture log;
    QElapsedTimer clock;
    clock.start();
    // Default options, so the real start-up wait applies and fixes the 950–1900 ms window checked
    // below.
    ctl = std::make_unique<StatusController>();  // the real start-up waits
    menu = MenuLayout::load(QStringLiteral(":/veltoStatus/StatusMenu.json"), ctl.get(),
                            &StatusController::localizedString);
    ctl->setMenu(menu.get());
    QSignalSpy quit(ctl.get(), &StatusController::terminateRequested);
    ctl->awakeFromNib();
    // The quit may already have been signalled when awakeFromNib returns, so the count is checked
    // before waiting.
    QVERIFY(quit.count() == 1 || quit.wait(5000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(quit.count(), 1);
    QVERIFY2(elapsed >= 950 && elapsed < 1900, qPrintable(QString::number(elapsed)));
    // The attach failure is logged exactly once, and the controller quits without polling or
    // loading preferences.
    QCOMPARE(log.text().count(QStringLiteral("Cannot initialize driver API")), 1);
    QVERIFY(!ctl->isPolling());
    QVERIFY(ctl->prefNets().empty());  // no attach, no preferences, no connect
    QCOMPARE(shownImage(), QStringLiteral("signalNone"));
}

void StatusControllerTest::configureStartsTheHostWithThePane()
{
    startSim();
    start();
    const QString record = home->filePath(QStringLiteral("starts.log"));
    qputenv("VELTO_RECORD_FILE", record.toLocal8Bit());
    // The recorder stands in as the preferences host and writes the arguments it receives,
    // tab-separated, to the record file.
    qputenv("VELTO_PREFS_HOST", VELTO_RECORDER_PATH);
    // Quotes, a space and shell syntax reach the host unchanged.
    const QString pane = home->filePath(QStringLiteral("Velto Adaptor.prefPane; $(touch INJECTED) 'x'"));
    qputenv("VELTO_PANE_BUNDLE", pane.toLocal8Bit());
    // Tag 4 starts the host. Fields from index 2 on must be the host's path and the pane path,
    // each as one argument, unchanged.
    ctl->itemWithTag(4)->trigger();
    QFile in(record);
    QTRY_VERIFY(in.exists() && in.size() > 0);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QStringList fields = QString::fromLocal8Bit(in.readAll()).trimmed().split(QLatin1Char('\t'));
    QCOMPARE(fields.mid(2), (QStringList{QStringLiteral(VELTO_RECORDER_PATH), pane}));
    // The $(touch …) part in the pane path must not have been run by a shell.
    QVERIFY(!QFile::exists(home->filePath(QStringLiteral("INJECTED"))));

    // A host that is not installed: nothing happens, nothing breaks.
    qputenv("VELTO_PREFS_HOST", home->filePath(QStringLiteral("no-such-host")).toLocal8Bit());
    // A host path that does not exist leaves configure as a no-op, and polling goes on.
    ctl->configure();
    QVERIFY(ctl->isPolling());

    // Installed layout: bin/velto-prefs and lib/velto/PreferencePanes/.
    qunsetenv("VELTO_PREFS_HOST");
    qunsetenv("VELTO_PANE_BUNDLE");
    const QString bin = QCoreApplication::applicationDirPath();
    // Without overrides, the host is found next to the running binary, and the pane under
    // lib/velto/PreferencePanes.
    QCOMPARE(StatusController::prefsHostPath(), bin + QStringLiteral("/velto-prefs"));
    QVERIFY2(
        StatusController::paneBundlePath().endsWith(QStringLiteral("/velto/PreferencePanes/Velto Adaptor.prefPane")),
        qPrintable(StatusController::paneBundlePath()));
}

void StatusControllerTest::stringsTablesHaveEveryKey()
{
    const char *const keys[] = {"TitleStr",
                                "WirelessNetStr",
                                "LinkQualityStr",
                                "DataRateStr",
                                "CardOnStr",
                                "CardOffStr",
                                "TurnCardOnStr",
                                "TurnCardOffStr",
                                "ConfigureStr",
                                "QuitStr",
                                "NetworksStr",
                                "ScanningStr",
                                "NoNetworksStr",
                                "MoreNetworksStr",
                                "SecuredNetworkStr",
                                "NotifyJoinedStr",
                                "NotifyLinkLostStr",
                                "NotifyCannotDecryptStr",
                                "NotifyCannotDecryptBodyStr",
                                "NotifyCardRemovedStr",
                                "NotifyNotStoredStr"};
    QStringList english;
    for (const char *key : keys) {
        english << tr_(key);
        // Each key must have an English text other than "default".
        QVERIFY2(english.last() != QStringLiteral("default"), key);
    }
    // The lookup follows LC_ALL as it stands at call time, so changing it switches every later
    // string to German; it is set back to C for the tests that follow.
    qputenv("LC_ALL", "de_DE.UTF-8");
    int translated = 0;
    for (int i = 0; i < int(std::size(keys)); ++i) {
        const QString german = tr_(keys[i]);
        QVERIFY2(german != QStringLiteral("default"), keys[i]);
        translated += german != english[i];
    }
    qputenv("LC_ALL", "C");
    // Every key must have its own German text, different from its English one.
    QCOMPARE(translated, int(std::size(keys)));
}

// The tooltip's trend line follows the signal of the last minute, from the
// polls alone: a falling, a rising and a steady signal, each after a gap
// (no network joined) that starts the trend anew, in English and German.
void StatusControllerTest::tooltipShowsTheSignalTrend()
{
    startSim();
    savePrefs({network("Harbour")});
    StatusController::Options o = fast();
    o.pollIntervalMs = 600000;  // only the test's polls
    int64_t now = 0;
    // Each clock read moves time forward by one second, so polls appear one second apart without
    // any real waiting.
    o.clock = [&now] { return now += 1000; };  // each poll a second after the last
    start(o);
    auto trendLine = [&] { return ctl->statusItem()->toolTip().split(QLatin1Char('\n')).last(); };
    auto expected = [&](const char *key) { return tr_("SignalTrendStr") + QStringLiteral(": ") + tr_(key); };

    poll();
    QCOMPARE(trendLine(), expected("TrendUnknownStr"));
    const struct {
        const char *what;
        int firstDb;
        int stepDb;
        const char *trend;
    } cases[] = {
        {"falling", -45, -2, "TrendFallingStr"},
        {"rising", -80, +2, "TrendRisingStr"},
        {"steady", -60, 0, "TrendSteadyStr"},
    };
    for (const auto &c : cases) {
        // No network joined: a gap, and no trend.
        ctlOk({"set", "link-state", "1"});
        poll();
        QVERIFY2(trendLine() == expected("TrendUnknownStr"), c.what);
        ctlOk({"set", "link-state", "auto"});
        for (int i = 0; i < 15; ++i) {
            // Fifteen polls, one second apart; the last one is first + 14·step, e.g. -45 + 14·(-2)
            // = -73 for the falling row.
            ctlOk({"set", "rssi", std::to_string(c.firstDb + i * c.stepDb)});
            poll();
        }
        QVERIFY2(trendLine() == expected(c.trend), qPrintable(QStringLiteral("%1: %2").arg(c.what, trendLine())));
        QCOMPARE(ctl->signalHistory().latest().signalDb, c.firstDb + 14 * c.stepDb);
    }
    // With the locale switched after the steady row, the next poll renders the trend line in
    // German.
    qputenv("LC_ALL", "de_DE.UTF-8");
    poll();
    const QString german = trendLine();
    qputenv("LC_ALL", "C");
    QCOMPARE(german, QStringLiteral("Signaltrend: gleichbleibend"));
}

QTEST_MAIN(StatusControllerTest)
// "&" in a network's name is no mnemonic in the menu, and plain text in the
// tooltip.
void StatusControllerTest::networkNameIsShownAsItIs()
{
    QFile demo(QString::fromStdString(velto::test::demoScenarioPath()));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonArray air = scenario.value(QStringLiteral("networks")).toArray();
    // A network whose name holds '&' is added to a copy of the demo scenario, which is written to
    // a temporary file for the simulator to load.
    air.append(QJsonObject{{"ssid", "Fish & Chips"},
                           {"bssid", "00:40:96:0f:0c:01"},
                           {"channel", 1},
                           {"rssi", -50},
                           {"mode", "infrastructure"},
                           {"beaconPeriod", 100},
                           {"atimWindow", 0},
                           {"rates", "82848b9600000000"}});
    scenario.insert(QStringLiteral("networks"), air);
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("scenario.json")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(scenario).toJson());
    out.close();
    sim = std::make_unique<SimDaemon>(out.fileName().toStdString());
    QCOMPARE(sim->ctl({"ping"}), 0);
    savePrefs({network("Fish & Chips")});
    start();
    // The menu shows the '&' doubled, so Qt takes it as a literal ampersand rather than a
    // mnemonic. The tooltip keeps the single '&' between its lines.
    QCOMPARE(title(1), QStringLiteral("Network: Fish && Chips"));
    QVERIFY2(ctl->statusItem()->toolTip().contains(QStringLiteral("\nNetwork: Fish & Chips\n")),
             qPrintable(ctl->statusItem()->toolTip()));
}

#include "status_controller_test.moc"
