// The networks in range in the tray menu: StatusController in process
// (offscreen platform) against velto-simd running as a real process, with
// scenarios written by the test; the simulator's call log shows what
// reached the driver.
#include "MenuLayout.h"
#include "NetworkMenuSection.h"
#include "StatusController.h"
#include "StderrCapture.h"
#include "TestNetworks.h"
#include "TrayTestEnvironment.h"

#include "SimDaemon.h"

#include <velto/veltoMethods.h>

#include "velto/PreferredNetworks.h"
#include "velto/WEPKey.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using velto::test::SimDaemon;

namespace {

// Exercises the tray menu's networks section end to end: each test gets a fresh home directory,
// starts the simulator from a scenario, loads the menu from its JSON layout, wires it to a
// StatusController and waits for the first status. Scenarios are either the demo or crowded ones,
// or air.json built by writeScenario from a list of Air entries. open() pops the menu the way a
// tray click does, which is what triggers a scan. Assertions read the menu's items through
// menuNames and moreNames and compare them with the simulator's call log, counted by method with
// count() or cleared with resetCalls(). cleanup tears things down in a fixed order: controller,
// menu, simulator, home.
struct Air {
    QString name;
    int rssi;
    bool wep = false;
};

// A scenario with these networks in range; the demo card otherwise.
QString writeScenario(const QString &dir, const QList<Air> &air)
{
    QJsonArray networks;
    int n = 0;
    for (const Air &a : air) {
        // The BSSID is derived from the entry's index. n = 0 gives 02:00:00:00:00:00 and n = 300
        // gives 02:00:00:00:01:2c, so every entry of a list up to 65536 long has its own BSSID.
        // The channel cycles 1 + n % 11, so n = 11 is back on channel 1.
        QJsonObject net{{"ssid", a.name},
                        {"bssid",
                         QStringLiteral("02:00:00:00:%1:%2")
                             .arg(n / 256, 2, 16, QLatin1Char('0'))
                             .arg(n % 256, 2, 16, QLatin1Char('0'))},
                        {"channel", 1 + n % 11},
                        {"rssi", a.rssi},
                        {"mode", "infrastructure"}};
        // Only WEP entries carry a wepKey field. Open ones leave it out altogether.
        if (a.wep)
            net.insert(QStringLiteral("wepKey"), QStringLiteral("0a1b2c3d4e"));
        networks.append(net);
        ++n;
    }
    const QJsonObject card{{"allowedChannels", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {"channel", 10}};
    const QString path = dir + QStringLiteral("/air.json");
    QFile out(path);
    // If the file cannot be written the path comes back empty, and startSim hands that empty path
    // to the simulator.
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(QJsonDocument(QJsonObject{{"card", card}, {"networks", networks}}).toJson());
    return path;
}

using status_test::network;

// Lowercase hex of the Latin-1 bytes, the form the simulator logs as a call's inputHex. For
// example, "Harbour" becomes "486172626f7572".
QString hexOf(const QString &text)
{
    return QString::fromLatin1(text.toLatin1().toHex());
}

// The name an item shows: its text up to the signal column, mnemonic
// escapes undone.
QString itemName(const QAction *item)
{
    // For example, "Fish && Chips\t" followed by the signal gives "Fish & Chips". A text with no
    // tab comes back whole.
    return item->text().section(QLatin1Char('\t'), 0, 0).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

class StatusNetworksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingScansAndShowsScanningUntilTheResults();
    void openingNeverWaitsForTheDriver();
    void crowdedPlaceKeepsTenStrongestInTheMenu();
    void twoHundredNetworks();
    void joinedNetworkIsMarked();
    void choosingJoinsAsThePaneConnectDoes_data();
    void choosingJoinsAsThePaneConnectDoes();
    void choiceNotStoredIsSaid();

private:
    // These short timings keep each test brief. scanResultDelayMs is how long after StartScan the
    // list is read; openingScansAndShowsScanningUntilTheResults relies on no GetScanList call
    // being made before it has passed.
    StatusController::Options fast() const
    {
        StatusController::Options o;
        o.startupWaitMs = 20;
        o.pollIntervalMs = 200;
        o.scanResultDelayMs = 300;
        return o;
    }
    void startSim(const QString &scenario)
    {
        // A QCOMPARE failure inside a helper returns only from the helper, and the calling test
        // function carries on after it.
        sim = std::make_unique<SimDaemon>(scenario.toStdString());
        // The ping makes sure the simulator answers before any controller is created to talk to
        // it.
        QCOMPARE(sim->ctl({"ping"}), 0);
    }
    void start(const StatusController::Options &options)
    {
        // The order matters: controller, then the menu loaded with it as target and localizer,
        // then setMenu, then awakeFromNib. The spy is created before awakeFromNib so that a
        // statusShown emitted early is still caught.
        ctl = std::make_unique<StatusController>(options);
        QString error;
        menu = MenuLayout::load(QStringLiteral(":/veltoStatus/StatusMenu.json"), ctl.get(),
                                &StatusController::localizedString, &error);
        QVERIFY2(menu, qPrintable(error));
        ctl->setMenu(menu.get());
        QVERIFY(ctl->networkSection());
        QSignalSpy shown(ctl.get(), &StatusController::statusShown);
        ctl->awakeFromNib();
        QVERIFY(shown.wait(10000));
    }
    // Opens the menu as a click on the tray item does.
    void open()
    {
        menu->popup(QPoint(10, 10));
        // The offscreen platform still exposes the popup, and waiting for that makes the open
        // complete before the test asserts anything.
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    }
    // Opens the menu and waits for its scan's results.
    void openAndWaitForNetworks()
    {
        QSignalSpy shown(ctl.get(), &StatusController::networksShown);
        open();
        // The count check covers results that arrived while open() was still waiting for the
        // window, before wait() began listening.
        QVERIFY(shown.count() > 0 || shown.wait(10000));
    }
    size_t count(uint32_t method)
    {
        size_t n = 0;
        // Counts every logged call with this method since the simulator started or since the last
        // resetCalls().
        for (const auto &c : sim->calls())
            n += c.method == method;
        return n;
    }
    // The names shown right in the menu, after the networks header.
    QStringList menuNames() const
    {
        QStringList out;
        bool inSection = false;
        for (QAction *a : menu->actions()) {
            // Item tag 9 is the networks header, as the first test checks. Everything before it is
            // skipped.
            if (a == ctl->itemWithTag(9)) {
                inSection = true;
                continue;
            }
            // Submenu entries such as "More networks" are left out, and so is the "Scanning…"
            // state line. Only plain network items count.
            if (inSection && !a->menu() && a != ctl->networkSection()->stateLine())
                out << itemName(a);
        }
        return out;
    }
    QStringList moreNames() const
    {
        QStringList out;
        // Gives an empty list when no submenu exists, that is, when every network fits in the
        // menu.
        if (QMenu *more = ctl->networkSection()->moreMenu())
            for (QAction *a : more->actions())
                out << itemName(a);
        return out;
    }
    QString tr_(const char *key) const { return StatusController::localizedString(QLatin1String(key)); }

    // cleanup resets these in this order: controller, menu, simulator, home.
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<SimDaemon> sim;
    std::unique_ptr<StatusController> ctl;
    std::unique_ptr<QMenu> menu;
};

void StatusNetworksTest::initTestCase()
{
    status_test::setUpProcess();
}

void StatusNetworksTest::init()
{
    home = status_test::freshHome();
    QVERIFY(home);
}

void StatusNetworksTest::cleanup()
{
    // The menu is hidden first. The controller is then destroyed before the menu it was handed
    // with setMenu, and both go before the simulator they talk to.
    if (menu)
        menu->hide();
    ctl.reset();
    menu.reset();
    sim.reset();
    home.reset();
}

void StatusNetworksTest::openingScansAndShowsScanningUntilTheResults()
{
    startSim(QString::fromStdString(velto::test::demoScenarioPath()));
    StatusController::Options options = fast();
    // With a 600 ms result delay, the 300 ms check below falls well inside the scan. A 3000 ms
    // maximum age lets the test make the list stale by waiting.
    options.scanResultDelayMs = 600;
    options.scanMaxAgeMs = 3000;
    start(options);
    NetworkMenuSection *section = ctl->networkSection();
    QCOMPARE(ctl->itemWithTag(9)->text(), tr_("NetworksStr"));
    QVERIFY(!ctl->itemWithTag(9)->isEnabled());
    QVERIFY(section->shown().empty());
    QVERIFY(!section->stateLine());
    // Startup alone starts no scan; only opening the menu does.
    QCOMPARE(count(kVeltoMethodStartScan), size_t(0));  // nothing scans before the menu opens

    QSignalSpy shown(ctl.get(), &StatusController::networksShown);
    open();
    QVERIFY(section->isScanning());
    QVERIFY(section->stateLine());
    QCOMPARE(section->stateLine()->text(), tr_("ScanningStr"));
    QVERIFY(!section->stateLine()->isEnabled());
    // The scan starts asynchronously after the popup, so the count is polled rather than checked
    // once.
    QTRY_COMPARE(count(kVeltoMethodStartScan), size_t(1));
    // The results are read a scan's time later, not before.
    QTest::qWait(300);
    QCOMPARE(count(kVeltoMethodGetScanList), size_t(0));
    QVERIFY(shown.wait(5000));
    QVERIFY(!section->isScanning());
    QVERIFY(!section->stateLine());
    QCOMPARE(menuNames(), (QStringList{"Harbour", "Lighthouse", "Deckchair"}));
    QVERIFY(!section->moreMenu());
    // Signal as a percentage in the right column, bars as the icon, a lock for WEP.
    QCOMPARE(section->itemFor(QStringLiteral("Harbour"))->text(),
             QStringLiteral("Harbour\t") + NetProperties::signalStrengthPctStr(-48));
    QAction *lighthouse = section->itemFor(QStringLiteral("Lighthouse"));
    QCOMPARE(lighthouse->toolTip(), tr_("SecuredNetworkStr").arg(QStringLiteral("Lighthouse")));
    QVERIFY(!lighthouse->icon().isNull());
    const QImage locked = lighthouse->icon().pixmap(16, 16).toImage();
    const QImage unlocked = section->itemFor(QStringLiteral("Deckchair"))->icon().pixmap(16, 16).toImage();
    QVERIFY(locked != unlocked);
    // No signal lights no bar, a full one all four, and more never fewer.
    QCOMPARE(NetworkMenuSection::bars(0), 0);
    QCOMPARE(NetworkMenuSection::bars(100), 4);
    for (int pct = 1; pct <= 100; ++pct)
        QVERIFY(NetworkMenuSection::bars(pct) >= NetworkMenuSection::bars(pct - 1));

    // Opened again while the list is fresh: no new scan.
    menu->hide();
    open();
    QVERIFY(!section->isScanning());
    QTest::qWait(100);
    QCOMPARE(count(kVeltoMethodStartScan), size_t(1));
    // Older than the limit: scanned anew, the old list shown meanwhile.
    menu->hide();
    // The 3000 ms sleep by itself reaches the limit, and the list was already older than that, so
    // it now counts as stale.
    QTest::qWait(3000);
    open();
    QVERIFY(section->isScanning());
    // During the rescan the previous three networks stay in the menu rather than being cleared.
    QCOMPARE(section->shown().size(), size_t(3));
    QVERIFY(shown.wait(5000));
    QCOMPARE(count(kVeltoMethodStartScan), size_t(2));
}

// A driver that takes long to answer: the menu opens at once all the same,
// and "Scanning…" shows until the results are in.
void StatusNetworksTest::openingNeverWaitsForTheDriver()
{
    startSim(QString::fromStdString(velto::test::demoScenarioPath()));
    start(fast());
    for (uint32_t method : {kVeltoMethodStartScan, kVeltoMethodGetScanListSize})
        QCOMPARE(sim->ctl({"set", "delay", std::to_string(method), "400"}), 0);
    QElapsedTimer clock;
    clock.start();
    menu->popup(QPoint(10, 10));
    const qint64 popupMs = clock.elapsed();
    QVERIFY2(popupMs < 200, qPrintable(QString::number(popupMs)));
    QVERIFY(ctl->networkSection()->isScanning());
    QSignalSpy shown(ctl.get(), &StatusController::networksShown);
    QVERIFY(shown.wait(10000));
    QCOMPARE(menuNames(), (QStringList{"Harbour", "Lighthouse", "Deckchair"}));
}

void StatusNetworksTest::crowdedPlaceKeepsTenStrongestInTheMenu()
{
    // 38 networks, given weakest first; "Twin" twice (the stronger counts),
    // "Fish & Chips" with a mnemonic sign.
    QList<Air> air;
    QStringList strongestFirst{QStringLiteral("Twin"), QStringLiteral("Fish & Chips")};
    for (int i = 0; i < 35; ++i)
        strongestFirst << QStringLiteral("Net-%1").arg(i, 2, 10, QLatin1Char('0'));
    // The loop builds 36 entries, weakest first. At i = 35 it adds Net-34 at -76, and at i = 0 it
    // adds "Fish & Chips" at -41; entries where i % 3 == 0 are WEP. The two Twin entries bring the
    // total to 38, with 37 distinct names.
    for (int i = 35; i >= 0; --i)
        air << Air{strongestFirst[i + 1], -41 - i, i % 3 == 0};
    // Twin at -40 beats its own -95 entry and every other network, so it leads the list and shows
    // -40 as its signal.
    air << Air{QStringLiteral("Twin"), -95} << Air{QStringLiteral("Twin"), -40};
    startSim(writeScenario(home->path(), air));
    start(fast());
    openAndWaitForNetworks();

    // The first kInMenu names (ten of them) go in the menu; the remaining 27 go in the submenu.
    QCOMPARE(menuNames(), strongestFirst.mid(0, NetworkMenuSection::kInMenu));
    QCOMPARE(moreNames(), strongestFirst.mid(NetworkMenuSection::kInMenu));
    QCOMPARE(ctl->networkSection()->moreMenu()->title(), tr_("MoreNetworksStr"));
    // The submenu's entry stands right after the tenth network.
    const QList<QAction *> actions = menu->actions();
    const qsizetype more = actions.indexOf(ctl->networkSection()->moreMenu()->menuAction());
    QVERIFY(more > 0);
    QCOMPARE(itemName(actions.at(more - 1)), strongestFirst.at(NetworkMenuSection::kInMenu - 1));
    QCOMPARE(ctl->networkSection()->itemFor(QStringLiteral("Twin"))->text(),
             QStringLiteral("Twin\t") + NetProperties::signalStrengthPctStr(-40));
    // The item's raw text keeps the mnemonic escape, so "&" shows literally instead of marking a
    // shortcut key.
    QCOMPARE(ctl->networkSection()->itemFor(QStringLiteral("Fish & Chips"))->text().section(QLatin1Char('\t'), 0, 0),
             QStringLiteral("Fish && Chips"));

    // Chosen from the submenu: joined like any other.
    QSignalSpy done(ctl.get(), &StatusController::networkChoiceDone);
    // Net-21 sits at position 23 in strength order, well inside the submenu.
    ctl->networkSection()->itemFor(QStringLiteral("Net-21"))->trigger();
    QVERIFY(done.wait(5000));
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("Net-21"));
    QTRY_COMPARE(ctl->snapshot().netProps->name(), QStringLiteral("Net-21"));
}

// A crowded street (the shipped scenario): the menu opens at once and shows
// ten networks, the other 190 in the submenu.
void StatusNetworksTest::twoHundredNetworks()
{
    startSim(QStringLiteral(VELTO_CROWDED_SCENARIO));
    start(fast());
    // The event loop keeps turning while the list arrives and fills the menu.
    QElapsedTimer beat;
    qint64 longestGap = 0;
    QTimer ticker;
    // The timer ticks every 20 ms and each tick records the time since the previous one. Any gap
    // reaching 500 ms means list handling held the event loop.
    connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, beat.restart()); });
    beat.start();
    ticker.start(20);
    openAndWaitForNetworks();
    ticker.stop();
    QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("event loop held for %1 ms").arg(longestGap)));
    QCOMPARE(ctl->networkSection()->shown().size(), size_t(200));
    QCOMPARE(menuNames().size(), qsizetype(NetworkMenuSection::kInMenu));
    // 200 networks minus the ten in the menu leaves 190 for the submenu.
    QCOMPARE(moreNames().size(), qsizetype(190));
    menu->hide();
    // Opened again with the full list: on screen at once, the submenu too.
    QElapsedTimer clock;
    clock.start();
    open();
    QMenu *more = ctl->networkSection()->moreMenu();
    // The submenu is popped directly instead of through hovering, so the timing covers its first
    // showing with all 190 items.
    more->popup(QPoint(200, 10));
    QVERIFY(QTest::qWaitForWindowExposed(more));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // One column that scrolls, within the screen, not columns across it.
    const QRect screen = more->screen()->availableGeometry();
    // Fitting within the screen's height and under half its width rules out a layout that spreads
    // items across several columns.
    QVERIFY2(more->height() <= screen.height() && more->width() < screen.width() / 2,
             qPrintable(QStringLiteral("%1 x %2").arg(more->width()).arg(more->height())));
}

void StatusNetworksTest::joinedNetworkIsMarked()
{
    startSim(QString::fromStdString(velto::test::demoScenarioPath()));
    // Harbour is the only preferred network when the controller starts, and it is the only one
    // marked after the first scan.
    QVERIFY(PreferredNetworks::save({network(QStringLiteral("Harbour"))}));
    start(fast());
    openAndWaitForNetworks();
    NetworkMenuSection *section = ctl->networkSection();
    auto marked = [&] {
        QStringList out;
        for (const auto &entry : section->shown())
            if (section->itemFor(entry->name())->isChecked())
                out << entry->name();
        return out;
    };
    QCOMPARE(marked(), QStringList{QStringLiteral("Harbour")});
    // An unjoined network is not even checkable, not merely unchecked.
    QVERIFY(!section->itemFor(QStringLiteral("Deckchair"))->isCheckable());

    section->itemFor(QStringLiteral("Deckchair"))->trigger();
    // After joining Deckchair, the mark moves from Harbour to it.
    QTRY_COMPARE(marked(), QStringList{QStringLiteral("Deckchair")});
    // The link goes: no mark.
    QCOMPARE(sim->ctl({"set", "link-state", "1"}), 0);
    // Once the link goes, no network stays marked.
    QTRY_COMPARE(marked(), QStringList());
}

void StatusNetworksTest::choosingJoinsAsThePaneConnectDoes_data()
{
    QTest::addColumn<QStringList>("preferred");  // "Name" or "Name=hexkey"
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("keySent");  // "" for none
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<bool>("sheet");
    // When a network is joined it moves to the front of the stored list, or is added there if it
    // was absent. When the sheet is shown the list is left unchanged.
    QTest::newRow("open, not preferred") << QStringList{"Lighthouse=0a1b2c3d4e"} << "Harbour"
                                         << "" << QStringList{"Harbour", "Lighthouse"} << false;
    QTest::newRow("preferred WEP with its key") << QStringList{"Harbour", "Lighthouse=0a1b2c3d4e"} << "Lighthouse"
                                                << "0a1b2c3d4e" << QStringList{"Lighthouse", "Harbour"} << false;
    QTest::newRow("WEP, no key known") << QStringList{"Harbour"} << "Lighthouse"
                                       << "" << QStringList{"Harbour"} << true;
    QTest::newRow("preferred without WEP, WEP in range") << QStringList{"Lighthouse"} << "Lighthouse"
                                                         << "" << QStringList{"Lighthouse"} << true;
}

void StatusNetworksTest::choosingJoinsAsThePaneConnectDoes()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, chosen);
    QFETCH(QString, keySent);
    QFETCH(QStringList, storedAfter);
    QFETCH(bool, sheet);
    startSim(QString::fromStdString(velto::test::demoScenarioPath()));
    PreferredNetworks::List list;
    for (const QString &p : preferred)
        list.push_back(network(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1)));
    QVERIFY(PreferredNetworks::save(list));
    const QString record = home->filePath(QStringLiteral("starts.log"));
    // These variables point the preferences launch at a recorder, which writes its arguments to
    // starts.log. The sheet case reads that file.
    qputenv("VELTO_RECORD_FILE", record.toLocal8Bit());
    qputenv("VELTO_PREFS_HOST", VELTO_RECORDER_PATH);
    qputenv("VELTO_PANE_BUNDLE", "/panes/Velto Adaptor.prefPane");
    start(fast());
    openAndWaitForNetworks();
    // Clearing the log here leaves only the calls the choice itself makes.
    sim->resetCalls();

    QSignalSpy done(ctl.get(), &StatusController::networkChoiceDone);
    ctl->networkSection()->itemFor(chosen)->trigger();
    QVERIFY(done.wait(5000));
    // Argument 1 of networkChoiceDone says whether the sheet was shown; argument 0 is the chosen
    // name.
    QCOMPARE(done.at(0).at(1).toBool(), sheet);
    QStringList sent, keys;
    for (const auto &c : sim->calls()) {
        if (c.method == kVeltoMethodSetSSID)
            sent << QString::fromStdString(c.inputHex);
        if (c.method == kVeltoMethodSetWEPKey)
            keys << QString::fromStdString(c.inputHex);
    }
    QStringList names;
    for (const auto &r : PreferredNetworks::load())
        names << r->name();
    QCOMPARE(names, storedAfter);
    if (sheet) {
        QVERIFY(sent.isEmpty());
        QVERIFY(keys.isEmpty());
        QFile in(record);
        QTRY_VERIFY(in.exists() && in.size() > 0);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList fields = QString::fromLocal8Bit(in.readAll()).trimmed().split(QLatin1Char('\t'));
        // The first three tab-separated fields are skipped. The rest must be the reveal argument
        // for the chosen network followed by the pane bundle path.
        QCOMPARE(fields.mid(3),
                 (QStringList{QStringLiteral("--reveal=network:") + chosen,
                              QStringLiteral("/panes/Velto Adaptor.prefPane")}));
        return;
    }
    // Exactly one SetSSID call is made, carrying the chosen name in hex.
    QCOMPARE(sent, QStringList{hexOf(chosen)});
    QCOMPARE(keys.size(), keySent.isEmpty() ? 0 : 1);
    if (!keySent.isEmpty())
        QVERIFY2(keys.front().contains(keySent), qPrintable(keys.front()));
    QTRY_COMPARE(ctl->snapshot().netProps->name(), chosen);
    QTRY_VERIFY(ctl->snapshot().cardDecryptionGood);
    // No record file means the preferences host was never launched when joining directly.
    QVERIFY(!QFile::exists(record));
}

// The lock file is no file (another program's doing): the join stands, the
// file is untouched and the log says the choice was not kept.
void StatusNetworksTest::choiceNotStoredIsSaid()
{
    startSim(QString::fromStdString(velto::test::demoScenarioPath()));
    QVERIFY(PreferredNetworks::save({network(QStringLiteral("Deckchair"))}));
    // A directory at the lock path stands in the way of the lock, so saving the choice fails while
    // the join itself goes ahead.
    QVERIFY(QDir().mkdir(PreferredNetworks::lockPath(PreferredNetworks::defaultPath())));
    // A snapshot of the preferred file's bytes before the choice, so that any rewrite would show
    // up.
    const QByteArray before = [] {
        QFile in(PreferredNetworks::defaultPath());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    start(fast());
    openAndWaitForNetworks();
    sim->resetCalls();

    // Capture begins before the trigger so the "not stored" message cannot be missed.
    status_test::StderrCapture log;
    QSignalSpy done(ctl.get(), &StatusController::networkChoiceDone);
    ctl->networkSection()->itemFor(QStringLiteral("Harbour"))->trigger();
    QVERIFY(done.wait(5000));
    QCOMPARE(count(kVeltoMethodSetSSID), size_t(1));
    QTRY_COMPARE(ctl->snapshot().netProps->name(), QStringLiteral("Harbour"));
    QFile in(PreferredNetworks::defaultPath());
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The preferred file is byte for byte what it was, even though Harbour was joined.
    QCOMPARE(in.readAll(), before);
    QVERIFY2(log.text().contains(QStringLiteral("Harbour is not stored")), qPrintable(log.text()));
}

QTEST_MAIN(StatusNetworksTest)
#include "status_networks_test.moc"
