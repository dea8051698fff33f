// The pane's lifecycle, current status and adaptor settings against the
// simulated adaptor: selection with and without the card, the card coming
// and going while shown, the status tick, and staged adaptor settings.
#include "PaneHarness.h"

#include "PrefNetsDrawer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdlib>

using pane_test::essNetwork;
using pane_test::Harness;
using pane_test::kLiveLoopMs;
using pane_test::LoopWatch;
using pane_test::Options;

namespace {

QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

QColor linkColor(const Harness &h)
{
    return h.w<QLabel>("m_txtCurrLinkState")->palette().color(QPalette::WindowText);
}

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Driver connections among them (Qt opens other descriptors lazily).
int openSockets()
{
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::System))
        n += fd.symLinkTarget().contains(QStringLiteral("socket:")) ? 1 : 0;
    return n;
}

void toggleWithKeyboard(QCheckBox *box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// A number the simulator's state reports ("key": N).
int stateValue(Harness &h, const char *key)
{
    const std::string state = h.state();
    const std::string field = std::string("\"") + key + "\": ";
    const size_t at = state.find(field);
    return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + field.size());
}

// 450 ms on each of these driver methods (0 takes the delay away).
void delayMethods(Harness &h, std::initializer_list<uint32_t> methods, int ms = 450)
{
    for (uint32_t method : methods)
        QCOMPARE(h.ctl({"set", "delay", std::to_string(method), std::to_string(ms)}), 0);
}

// The methods of a status tick, and of the card's settings read by Apply.
const std::initializer_list<uint32_t> kTickMethods{43, 11, 31, 5, 34, 15, 37, 29, 25, 27, 19, 9, 38};

// Waits until no host scan is pending, so that status ticks run, and its
// results are shown.
bool waitForScans(const Harness &h)
{
    return QTest::qWaitFor([&] { return !h.pane->isScanStarted() && !h.pane->isScanning(); }, 5000);
}

}  // namespace

class TestPaneStatus : public QObject {
    Q_OBJECT
private slots:
    void selectWithoutAdaptor();
    void selectWithAdaptor();
    void plugInWhileShown();
    void unplugWhileShownAndReattachWithoutLeak();
    void replugBetweenTicksAttachesAgain();
    void unreadableCardAttachesOncePerTick_data();
    void unreadableCardAttachesOncePerTick();
    void tickSkippedWhileScanPending();
    void unselectCancelsScanAndDetaches();
    void selectAgainReloadsFileAndDropsPendingChanges();
    void linkStatus_data();
    void linkStatus();
    void linkDownKeepsDecryptionMessage();
    void radioLeftAloneWhileChangePending();
    void applySendsPendingSettingsInOrder();
    void applyOnlyRadio();
    void cancelSendsNothing();
    void cardValueWithoutItemLeavesNoSelection();
    void stringsTablesHaveEveryKey();
    void applySaysItRunsAndWhatTheCardRefused_data();
    void applySaysItRunsAndWhatTheCardRefused();
    void ticksDoNotPileUpOnASlowDriver();
    void eventLoopStaysLiveWhileTheDriverIsSlow();
    void destroyedWhileTheDriverIsBusy_data();
    void destroyedWhileTheDriverIsBusy();
    void windowKeepsItsWidthWhenTheCardComes();
    void tablesShowSixRowsAtTheSmallestSize();
};

void TestPaneStatus::selectWithoutAdaptor()
{
    Options o;
    o.plugged = false;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(!h.pane->isDriverAttached());
    for (const char *label :
         {"m_txtCurrName", "m_txtCurrType", "m_txtCurrChannel", "m_txtCurrLinkState", "m_txtInfoMacAddress",
          "m_txtInfoPrimaryFirmware", "m_txtInfoSecondaryFirmware", "m_txtInfoDriverVersion"})
        QCOMPARE(h.text(label), QStringLiteral("None"));
    QCOMPARE(h.text("m_txtStatusMessage"), loc("NoDeviceAttached"));
    QVERIFY(h.text("m_txtStatusMessage") != QLatin1String("default"));
    QCOMPARE(h.w<QProgressBar>("m_pbarCurrSignalStrength")->value(), 0);
    QCOMPARE(linkColor(h), CVNVeltoPrefPane::linkBadColor());
    for (const char *name : {"m_tblvAvailableNets", "m_tblvPreferredNets", "m_btnStartScan", "m_btnAvailableNetConnect",
                             "m_btnPreferredNetConnect", "m_btnRadioOn", "m_popRadioFreqBand", "m_popAdvPowerSaveMode",
                             "m_popAdvAuthenticationMode", "m_popAdvMultipleDomainControl",
                             "m_btnAdaptorPropertiesApply", "m_btnAdaptorPropertiesCancel"})
        QVERIFY2(!h.w<QWidget>(name)->isEnabled(), name);
    QVERIFY(h.w<QWidget>("m_btnPreferredNetCreate")->isEnabled());
    // A scan is started all the same; after it the scan button stays off.
    QVERIFY(h.pane->isScanStarted());
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    QVERIFY(!h.w<QPushButton>("m_btnStartScan")->isEnabled());
    QCOMPARE(h.rows("m_tblvAvailableNets"), 0);
}

void TestPaneStatus::selectWithAdaptor()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(h.pane->isDriverAttached());
    QCOMPARE(h.text("m_txtStatusMessage"), QString());
    QVERIFY(h.w<QCheckBox>("m_btnRadioOn")->isEnabled());
    QVERIFY(h.w<QCheckBox>("m_btnRadioOn")->isChecked());
    QVERIFY(h.w<QComboBox>("m_popAdvPowerSaveMode")->isEnabled());
    QVERIFY(h.w<QComboBox>("m_popAdvAuthenticationMode")->isEnabled());
    // The simulated card is a band B card; the domain control never changes.
    QCOMPARE(h.pane->snapshot().cardType, CardTypeBandB);
    QVERIFY(!h.w<QComboBox>("m_popRadioFreqBand")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popRadioFreqBand")->currentText(), VeltoNIC::freqBandStr(FreqBandB));
    QVERIFY(!h.w<QComboBox>("m_popAdvMultipleDomainControl")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popAdvMultipleDomainControl")->currentData().toInt(), int(MdcNone));
    QCOMPARE(h.w<QComboBox>("m_popAdvPowerSaveMode")->currentText(), loc("PowerSaveCAM"));
    QCOMPARE(h.text("m_txtInfoMacAddress"), QStringLiteral("00:0A:95:5E:71:02"));
    QCOMPARE(h.text("m_txtInfoPrimaryFirmware"), VeltoNIC::firmwareStr(0x00010803));
    QCOMPARE(h.text("m_txtInfoSecondaryFirmware"), VeltoNIC::firmwareStr(0x00010802));
    QCOMPARE(h.text("m_txtInfoDriverVersion"), h.pane->snapshot().driverVersion);
    QVERIFY(h.text("m_txtInfoDriverVersion") != QLatin1String("0.0.0d0"));
    // The tables and the scan: two scans at selection (attach and select),
    // the button comes back with the results.
    QVERIFY(h.w<QWidget>("m_tblvAvailableNets")->isEnabled());
    QVERIFY(h.w<QWidget>("m_tblvPreferredNets")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled());
    QCOMPARE(h.methodsAmong({kVeltoMethodStartScan}).size(), size_t(2));
    QTRY_COMPARE_WITH_TIMEOUT(h.rows("m_tblvAvailableNets"), 3, 5000);
    QTRY_VERIFY(h.w<QPushButton>("m_btnStartScan")->isEnabled());
    QCOMPARE(h.cell("m_tblvAvailableNets", 0), QStringLiteral("Harbour"));
    QCOMPARE(h.cell("m_tblvAvailableNets", 1, 4), NetProperties::privacyStr(PrivacyWEP));
    QCOMPARE(h.cell("m_tblvAvailableNets", 0, 2), NetProperties::signalStrengthPctStr(-48));
    // The pressed scan button goes off until the results are in.
    QTest::mouseClick(h.w<QPushButton>("m_btnStartScan"), Qt::LeftButton);
    QVERIFY(h.pane->isScanStarted());
    QVERIFY(!h.w<QPushButton>("m_btnStartScan")->isEnabled());
    QTRY_VERIFY(h.w<QPushButton>("m_btnStartScan")->isEnabled());
}

void TestPaneStatus::plugInWhileShown()
{
    Options o;
    o.plugged = false;
    o.scanIntervalMs = 1500;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(!h.pane->isDriverAttached());
    QVERIFY(waitForScans(h));
    h.sim->resetCalls();
    QCOMPARE(h.ctl({"plug"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(h.pane->isDriverAttached(), 5000);
    // The attach started a scan; its results come with the timer.
    QVERIFY(h.pane->isScanStarted());
    QCOMPARE(h.methodsAmong({kVeltoMethodStartScan}).size(), size_t(1));
    QCOMPARE(h.text("m_txtStatusMessage"), QString());
    QCOMPARE(h.text("m_txtInfoMacAddress"), QStringLiteral("00:0A:95:5E:71:02"));
    QVERIFY(h.w<QWidget>("m_tblvAvailableNets")->isEnabled());
    QVERIFY(h.w<QWidget>("m_btnRadioOn")->isEnabled());
    QVERIFY(h.w<QWidget>("m_popAdvPowerSaveMode")->isEnabled());
    QVERIFY(h.w<QWidget>("m_popAdvAuthenticationMode")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_popRadioFreqBand")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_popAdvMultipleDomainControl")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_btnStartScan")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(h.rows("m_tblvAvailableNets"), 3, 5000);
    QVERIFY(h.w<QWidget>("m_btnStartScan")->isEnabled());
}

void TestPaneStatus::unplugWhileShownAndReattachWithoutLeak()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    const int fdsAttached = openFileDescriptors();
    for (int cycle = 0; cycle < 3; ++cycle) {
        QCOMPARE(h.ctl({"unplug"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!h.pane->isDriverAttached(), 5000);
        QCOMPARE(h.text("m_txtStatusMessage"), loc("NoDeviceAttached"));
        QCOMPARE(h.text("m_txtCurrName"), QStringLiteral("None"));
        QCOMPARE(h.text("m_txtInfoMacAddress"), QStringLiteral("None"));
        QCOMPARE(h.w<QProgressBar>("m_pbarCurrSignalStrength")->value(), 0);
        for (const char *name : {"m_tblvAvailableNets", "m_btnStartScan", "m_btnRadioOn", "m_popAdvPowerSaveMode"})
            QVERIFY2(!h.w<QWidget>(name)->isEnabled(), name);

        QCOMPARE(h.ctl({"plug"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(h.pane->isDriverAttached(), 5000);
        QVERIFY(waitForScans(h));
        QVERIFY(h.settle());
        // The earlier driver connection was closed by the re-attach.
        QCOMPARE(openFileDescriptors(), fdsAttached);
    }
}

// Unplugged and plugged again between two ticks: no tick saw the card absent,
// but the connection is gone; the pane attaches again instead of showing
// stale values for good.
void TestPaneStatus::replugBetweenTicksAttachesAgain()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    QCOMPARE(h.ctl({"unplug"}), 0);
    QCOMPARE(h.ctl({"plug"}), 0);
    h.sim->resetCalls();
    QVERIFY(h.tick());  // finds the connection gone
    QVERIFY(h.tick());  // attaches again, which starts a scan
    QVERIFY(h.pane->isDriverAttached());
    const auto methods = h.methods();
    QVERIFY2(std::find(methods.begin(), methods.end(), 21u) != methods.end(), "no scan after the re-attach");
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    h.sim->resetCalls();
    QVERIFY(h.tick());
    for (const auto &c : h.sim->calls())
        QVERIFY2(c.method != 21, "attached again although the connection is open");
}

// A driver that answers the presence check but loses the connection while
// the card's settings are read: the pane attaches at most once per tick,
// shows the card as not attached, and its event loop keeps turning.
void TestPaneStatus::unreadableCardAttachesOncePerTick_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::newRow("connection closed on the address") << QStringList{"wire", "36", "close"};
    QTest::newRow("address read times out") << QStringList{"set", "delay", "36", "600"};
    QTest::newRow("malformed firmware reply") << QStringList{"wire", "40", "bad-header"};
}

void TestPaneStatus::unreadableCardAttachesOncePerTick()
{
    QFETCH(QStringList, fault);
    Options o;
    o.select = false;
    Harness h(o);
    QVERIFY(h.ok());
    std::vector<std::string> args;
    for (const QString &a : fault)
        args.push_back(a.toStdString());
    QCOMPARE(h.ctl(args), 0);
    QVERIFY(h.select());
    QVERIFY(!h.pane->isDriverAttached());
    const int sockets = openSockets();  // no connection held now
    QCOMPARE(h.text("m_txtStatusMessage"), loc("NoDeviceAttached"));

    // Over three seconds of ticks: a 20 ms timer is never held up (the
    // attach waits on the driver thread, not the interface), and each tick
    // attached at most once (each attach reads the address once).
    h.sim->resetCalls();
    qint64 longestGap = 0;
    {
        LoopWatch watch;
        QTest::qWait(3000);
        longestGap = watch.longestGapMs();
    }
    QVERIFY2(longestGap < kLiveLoopMs, qPrintable(QStringLiteral("event loop held for %1 ms").arg(longestGap)));
    const auto attaches = h.methodsAmong({36}).size();
    QVERIFY2(attaches >= 1 && attaches <= 4, qPrintable(QStringLiteral("%1 attaches in 3 s").arg(attaches)));
    QVERIFY(!h.pane->isDriverAttached());
    QCOMPARE(h.text("m_txtStatusMessage"), loc("NoDeviceAttached"));

    // Once the driver behaves, the next tick attaches for good.
    QCOMPARE(h.ctl({"clear-faults"}), 0);
    QCOMPARE(h.ctl({"set", "delay", "36", "0"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(h.pane->isDriverAttached(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(h.text("m_txtInfoMacAddress"), QStringLiteral("00:0A:95:5E:71:02"), 5000);
    h.pane->unselect();
    QTRY_COMPARE_WITH_TIMEOUT(openSockets(), sockets, 3000);
}

void TestPaneStatus::tickSkippedWhileScanPending()
{
    Options o;
    o.scanIntervalMs = 60000;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(h.pane->isScanStarted());
    h.sim->resetCalls();
    QCOMPARE(h.ctl({"unplug"}), 0);
    h.pane->updateCurrentStatus();
    QVERIFY(h.settle());
    QVERIFY(h.methods().empty());  // not even the presence probe
    QVERIFY(h.pane->isDriverAttached());  // nothing noticed yet
}

void TestPaneStatus::unselectCancelsScanAndDetaches()
{
    Options o;
    o.scanIntervalMs = 60000;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(h.pane->isScanStarted());
    QVERIFY(h.state().find("\"connections\": 1") != std::string::npos);
    h.pane->unselect();
    QVERIFY(!h.pane->isScanStarted());
    QTRY_VERIFY(h.state().find("\"connections\": 0") != std::string::npos);
    QCOMPARE(h.pane->preferredNetsDrawer()->state(), PrefNetsDrawer::Closed);
    QCOMPARE(h.w<QPushButton>("m_btnShowPreferredNets")->text(), loc("ButtonLabelOpenPreferredNetDrawer"));
}

void TestPaneStatus::selectAgainReloadsFileAndDropsPendingChanges()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(h.pane->preferredNets().empty());
    h.pane->toggleRadioState();
    QVERIFY(h.pane->isAdaptorChangePending());
    h.pane->unselect();
    QVERIFY(PreferredNetworks::save({essNetwork(QStringLiteral("Harbour"), PrivacyNONE)}));
    QVERIFY(h.select());
    QCOMPARE(h.pane->preferredNets().size(), size_t(1));
    QCOMPARE(h.rows("m_tblvPreferredNets"), 1);
    QCOMPARE(h.cell("m_tblvPreferredNets", 0), QStringLiteral("Harbour"));
    QVERIFY(!h.pane->isAdaptorChangePending());
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesApply")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesCancel")->isEnabled());
}

void TestPaneStatus::linkStatus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("privacy");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("decryptionGood");
    QTest::newRow("open network") << "Harbour" << int(PrivacyNONE) << QString() << true;
    QTest::newRow("WEP, right key") << "Lighthouse" << int(PrivacyWEP) << "0a1b2c3d4e" << true;
    QTest::newRow("WEP, wrong key") << "Lighthouse" << int(PrivacyWEP) << "ffffffffff" << false;
}

void TestPaneStatus::linkStatus()
{
    QFETCH(QString, name);
    QFETCH(int, privacy);
    QFETCH(QString, key);
    QFETCH(bool, decryptionGood);
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    const auto record = essNetwork(name, Privacy(privacy), key);
    QCOMPARE(h.onDriver<bool>([record](VeltoNIC &nic) { return nic.connectTo(*record); }), true);
    QTRY_COMPARE_WITH_TIMEOUT(h.text("m_txtCurrName"), name, 5000);
    QTRY_COMPARE(h.text("m_txtCurrLinkState"), NetProperties::linkStateStr(LinkStateConnected));
    const int pct = h.pane->snapshot().netProps->signalStrengthPct();
    QVERIFY(pct > 0);
    QCOMPARE(h.w<QProgressBar>("m_pbarCurrSignalStrength")->value(), pct);
    QCOMPARE(h.text("m_txtCurrType"), NetProperties::typeStr(NetTypeESS));
    if (decryptionGood) {
        QCOMPARE(h.text("m_txtStatusMessage"), QString());
        QCOMPARE(linkColor(h), CVNVeltoPrefPane::linkGoodColor());
    } else {
        QCOMPARE(h.text("m_txtStatusMessage"), loc("DecryptionBad"));
        QCOMPARE(linkColor(h), CVNVeltoPrefPane::linkBadColor());
    }
}

void TestPaneStatus::linkDownKeepsDecryptionMessage()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    const auto wrongKey = essNetwork(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("ffffffffff"));
    h.onDriver<bool>([wrongKey](VeltoNIC &nic) { return nic.connectTo(*wrongKey); });
    QTRY_COMPARE_WITH_TIMEOUT(h.text("m_txtStatusMessage"), loc("DecryptionBad"), 5000);
    QCOMPARE(h.ctl({"set", "link-state", "1"}), 0);
    QTRY_COMPARE(h.w<QProgressBar>("m_pbarCurrSignalStrength")->value(), 0);
    QCOMPARE(linkColor(h), CVNVeltoPrefPane::linkBadColor());
    QCOMPARE(h.text("m_txtStatusMessage"), loc("DecryptionBad"));
    // Up again with good decryption clears it.
    QCOMPARE(h.ctl({"set", "link-state", "auto"}), 0);
    const auto harbour = essNetwork(QStringLiteral("Harbour"), PrivacyNONE);
    h.onDriver<bool>([harbour](VeltoNIC &nic) { return nic.connectTo(*harbour); });
    QTRY_COMPARE_WITH_TIMEOUT(h.text("m_txtStatusMessage"), QString(), 5000);
    QTRY_COMPARE(linkColor(h), CVNVeltoPrefPane::linkGoodColor());
}

void TestPaneStatus::radioLeftAloneWhileChangePending()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    auto *radio = h.w<QCheckBox>("m_btnRadioOn");
    QVERIFY(radio->isChecked());
    toggleWithKeyboard(radio);
    QVERIFY(!radio->isChecked());
    QVERIFY(h.w<QWidget>("m_btnAdaptorPropertiesApply")->isEnabled());
    QVERIFY(h.tick());
    QVERIFY(!radio->isChecked());  // the card still says on; the box keeps the choice
    QTest::mouseClick(h.w<QPushButton>("m_btnAdaptorPropertiesCancel"), Qt::LeftButton);
    QVERIFY(radio->isChecked());
    QVERIFY(h.settle());
    QVERIFY(radio->isChecked());
    // Not pending any more: the tick follows the card again.
    QCOMPARE(h.ctl({"set", "radio", "0"}), 0);
    QTRY_VERIFY(!radio->isChecked());
}

void TestPaneStatus::applySendsPendingSettingsInOrder()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    h.sim->resetCalls();
    // Changed in another order than the one Apply uses.
    auto *auth = h.w<QComboBox>("m_popAdvAuthenticationMode");
    auth->setFocus();
    QTest::keyClick(auth, Qt::Key_Down);
    QCOMPARE(auth->currentData().toInt(), int(AuthenticationModeShared));
    auto *power = h.w<QComboBox>("m_popAdvPowerSaveMode");
    QTest::keyClick(power, Qt::Key_Down);
    QCOMPARE(power->currentData().toInt(), int(PowerSaveMAX));
    h.pane->multipleDomainControlChanged();  // its popup is never enabled
    toggleWithKeyboard(h.w<QCheckBox>("m_btnRadioOn"));
    QVERIFY(h.methodsAmong({kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, kVeltoMethodSetAuthentAlg,
                            kVeltoMethodSetMdcControlMode})
                .empty());

    QTest::mouseClick(h.w<QPushButton>("m_btnAdaptorPropertiesApply"), Qt::LeftButton);
    QVERIFY(h.settle());
    const std::vector<uint32_t> expected{kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, kVeltoMethodSetAuthentAlg,
                                         kVeltoMethodSetMdcControlMode};
    QCOMPARE(h.methodsAmong({kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, kVeltoMethodSetAuthentAlg,
                             kVeltoMethodSetMdcControlMode}),
             expected);
    const std::string state = h.state();
    QVERIFY(state.find("\"radio\": 0") != std::string::npos);
    QVERIFY(state.find("\"powerMode\": 1") != std::string::npos);
    QVERIFY(state.find("\"authMode\": 1") != std::string::npos);
    QVERIFY(!h.pane->isAdaptorChangePending());
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesApply")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesCancel")->isEnabled());
    // The controls show what the card reports now.
    QVERIFY(!h.w<QCheckBox>("m_btnRadioOn")->isChecked());
    QCOMPARE(power->currentData().toInt(), int(PowerSaveMAX));
}

void TestPaneStatus::applyOnlyRadio()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    h.sim->resetCalls();
    toggleWithKeyboard(h.w<QCheckBox>("m_btnRadioOn"));
    QTest::mouseClick(h.w<QPushButton>("m_btnAdaptorPropertiesApply"), Qt::LeftButton);
    QVERIFY(h.settle());
    const std::vector<uint32_t> expected{kVeltoMethodSetRadioState};
    QCOMPARE(h.methodsAmong({kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, kVeltoMethodSetAuthentAlg,
                             kVeltoMethodSetMdcControlMode}),
             expected);
}

void TestPaneStatus::cancelSendsNothing()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    h.sim->resetCalls();
    auto *power = h.w<QComboBox>("m_popAdvPowerSaveMode");
    QTest::keyClick(power, Qt::Key_Down);
    QVERIFY(h.w<QWidget>("m_btnAdaptorPropertiesApply")->isEnabled());
    QVERIFY(h.w<QWidget>("m_btnAdaptorPropertiesCancel")->isEnabled());
    QTest::mouseClick(h.w<QPushButton>("m_btnAdaptorPropertiesCancel"), Qt::LeftButton);
    QCOMPARE(power->currentData().toInt(), int(PowerSaveCAM));
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesApply")->isEnabled());
    QVERIFY(!h.w<QWidget>("m_btnAdaptorPropertiesCancel")->isEnabled());
    QVERIFY(h.settle());
    QCOMPARE(power->currentData().toInt(), int(PowerSaveCAM));
    QVERIFY(h.methodsAmong({kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, kVeltoMethodSetAuthentAlg,
                            kVeltoMethodSetMdcControlMode})
                .empty());
}

void TestPaneStatus::cardValueWithoutItemLeavesNoSelection()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(h.onDriver<bool>([](VeltoNIC &nic) { return nic.setCardPowerSaveMode(PowerSaveFast); }));
    // A popup that lacks the card's value (as a card reporting a value the
    // pane does not know would find it).
    auto *power = h.w<QComboBox>("m_popAdvPowerSaveMode");
    power->removeItem(power->findData(int(PowerSaveFast)));
    h.pane->cancelAdaptorSettings();  // rereads and shows the card's values
    QVERIFY(h.settle());
    QCOMPARE(power->currentIndex(), -1);
    QCOMPARE(h.w<QComboBox>("m_popAdvAuthenticationMode")->currentData().toInt(), int(AuthenticationModeOpen));
    // Staged with nothing chosen: Apply has no value to send.
    h.sim->resetCalls();
    h.pane->powerSaveModeChanged();
    h.pane->applyAdaptorSettings();
    QVERIFY(h.settle());
    QVERIFY(h.methodsAmong({kVeltoMethodSetPSMode}).empty());
}

void TestPaneStatus::stringsTablesHaveEveryKey()
{
    const char *keys[] = {"NoDeviceAttached",
                          "DecryptionBad",
                          "ButtonLabelOpenPreferredNetDrawer",
                          "ButtonLabelClosePreferredNetDrawer",
                          "Delete",
                          "AreYouSureMsg",
                          "Yes",
                          "No",
                          "WepKeyLenHex40",
                          "WepKeyLenHex104",
                          "WepKeyLenAscii40",
                          "WepKeyLenAscii104",
                          "WepKeyLenApplePassword",
                          "WepKeyWrongLengthMsg",
                          "WepKeyCorrectLengthMsg",
                          "OK",
                          "PowerSaveCAM",
                          "PowerSaveMAX",
                          "PowerSaveFast",
                          "AuthenticationModeOpen",
                          "AuthenticationModeShared",
                          "AuthenticationModeAuto",
                          "MdcNone",
                          "MdcStrict",
                          "MdcFlex",
                          "ConnectingTo",
                          "JoinFailedMsg",
                          "ChannelRefusedMsg",
                          "ApplyingSettings",
                          "SettingRefusedMsg",
                          "SettingsRefusedMsg",
                          "SettingRadio",
                          "SettingPowerSave",
                          "SettingAuthentication",
                          "SettingMdc",
                          "Scanning",
                          "ScanBusyName"};
    for (const char *language : {"C", "de_DE.UTF-8"}) {
        qputenv("LC_ALL", language);
        for (const char *key : keys)
            QVERIFY2(loc(key) != QLatin1String("default"), key);
    }
    QVERIFY(loc("NoDeviceAttached") != QLatin1String("No adaptor attached"));  // German now
    QVERIFY(loc("AreYouSureMsg").contains(QLatin1String("%1")));
    QVERIFY(loc("WepKeyCorrectLengthMsg").contains(QLatin1String("%1")));
    for (const char *key :
         {"ConnectingTo", "JoinFailedMsg", "ChannelRefusedMsg", "SettingRefusedMsg", "SettingsRefusedMsg"})
        QVERIFY2(loc(key).contains(QLatin1String("%1")), key);
    QCOMPARE(loc("ApplyingSettings"), QStringLiteral("Einstellungen werden übernommen…"));
    qputenv("LC_ALL", "C");
    QCOMPARE(loc("NoSuchKey"), QStringLiteral("default"));
}

// Apply with a slow card read: "Applying settings…" and Apply/Revert off
// while it runs (a change staged meanwhile waits for the next Apply); then
// the controls show what the card took, and the status area names what it
// refused, also after the next tick.
void TestPaneStatus::applySaysItRunsAndWhatTheCardRefused_data()
{
    QTest::addColumn<QStringList>("refusingMethods");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("refusedKeys");
    QTest::newRow("all taken") << QStringList{} << QStringList{"radio", "powerSave"} << QStringList{};
    QTest::newRow("power saving refused")
        << QStringList{"10"} << QStringList{"powerSave"} << QStringList{"SettingPowerSave"};
    QTest::newRow("radio refused") << QStringList{"28"} << QStringList{"radio"} << QStringList{"SettingRadio"};
    QTest::newRow("authentication refused")
        << QStringList{"20"} << QStringList{"authentication"} << QStringList{"SettingAuthentication"};
    QTest::newRow("two of three refused")
        << QStringList{"10", "20"} << QStringList{"radio", "powerSave", "authentication"}
        << QStringList{"SettingPowerSave", "SettingAuthentication"};
}

void TestPaneStatus::applySaysItRunsAndWhatTheCardRefused()
{
    QFETCH(QStringList, refusingMethods);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, refusedKeys);
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    for (const QString &method : refusingMethods)
        QCOMPARE(h.ctl({"fail", method.toStdString(), "0x1002", "1"}), 0);
    delayMethods(h, {36}, 300);  // the card read that ends an Apply
    auto *radio = h.w<QCheckBox>("m_btnRadioOn");
    auto *power = h.w<QComboBox>("m_popAdvPowerSaveMode");
    auto *auth = h.w<QComboBox>("m_popAdvAuthenticationMode");
    if (changes.contains(QLatin1String("radio")))
        toggleWithKeyboard(radio);
    if (changes.contains(QLatin1String("powerSave")))
        QTest::keyClick(power, Qt::Key_Down);
    if (changes.contains(QLatin1String("authentication")))
        QTest::keyClick(auth, Qt::Key_Down);

    auto *apply = h.w<QPushButton>("m_btnAdaptorPropertiesApply");
    auto *revert = h.w<QPushButton>("m_btnAdaptorPropertiesCancel");
    QSignalSpy finished(h.pane.get(), &CVNVeltoPrefPane::actionFinished);
    QTest::mouseClick(apply, Qt::LeftButton);
    QTest::qWait(150);
    QVERIFY(h.pane->isApplyingSettings());
    QCOMPARE(h.text("m_txtStatusMessage"), loc("ApplyingSettings"));
    QVERIFY(!apply->isEnabled());
    QVERIFY(!revert->isEnabled());
    h.pane->multipleDomainControlChanged();  // staged while it runs
    QVERIFY(!apply->isEnabled());

    QVERIFY(finished.wait(5000));
    QVERIFY(!h.pane->isApplyingSettings());
    QString expected;
    QStringList refused;
    for (const QString &key : refusedKeys)
        refused << CVNVeltoPrefPane::localizedString(key);
    if (refused.size() == 1)
        expected = loc("SettingRefusedMsg").arg(refused.front());
    else if (refused.size() > 1)
        expected = loc("SettingsRefusedMsg").arg(refused.join(QStringLiteral(", ")));
    QCOMPARE(h.text("m_txtStatusMessage"), expected);
    // What the card took, and a refused value back where the card has it.
    QCOMPARE(radio->isChecked(), stateValue(h, "radio") == 1);
    QCOMPARE(power->currentData().toInt(), stateValue(h, "powerMode"));
    QCOMPARE(auth->currentData().toInt(), stateValue(h, "authMode"));
    const bool radioTurnedOff =
        changes.contains(QLatin1String("radio")) && !refusedKeys.contains(QLatin1String("SettingRadio"));
    QCOMPARE(radio->isChecked(), !radioTurnedOff);
    // The change staged meanwhile is still to be sent.
    QVERIFY(h.pane->isAdaptorChangePending());
    QVERIFY(apply->isEnabled());
    QVERIFY(revert->isEnabled());
    // A status tick does not wipe the words.
    QVERIFY(h.tick());
    QCOMPARE(h.text("m_txtStatusMessage"), expected);
}

// A tick that takes longer than the tick interval: the next one starts only
// after it, never piles up behind it, and the event loop turns all along.
void TestPaneStatus::ticksDoNotPileUpOnASlowDriver()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    delayMethods(h, {11, 29, 27});  // a tick of about 1.4 s
    h.sim->resetCalls();
    int mostPending = 0;
    QTimer sample;
    connect(&sample, &QTimer::timeout, [&] { mostPending = std::max(mostPending, h.pane->driverSession().pending()); });
    sample.start(20);
    LoopWatch watch;
    QTest::qWait(5000);
    sample.stop();
    const auto ticks = h.methodsAmong({43}).size();
    qInfo("%zu ticks in 5 s, at most %d driver jobs waiting, longest event-loop wait %lld ms", ticks, mostPending,
          watch.longestGapMs());
    QCOMPARE(mostPending, 1);
    QVERIFY2(ticks >= 2 && ticks <= 4, qPrintable(QString::number(ticks)));
    QVERIFY2(watch.longestGapMs() < kLiveLoopMs, qPrintable(QString::number(watch.longestGapMs())));
    // Each tick made its calls whole before the next began.
    const std::vector<uint32_t> one{43, 11, 31, 5, 34, 15, 37, 29, 25, 27, 19, 9, 38};
    const auto calls = h.methods();
    for (size_t i = 0; i + one.size() <= calls.size(); i += one.size())
        QVERIFY(std::equal(one.begin(), one.end(), calls.begin() + std::ptrdiff_t(i)));
    delayMethods(h, {11, 29, 27}, 0);
}

// With every method of an action answering 450 ms late: a tick, a connect
// and an Apply each take seconds, and the interface never waits on them.
void TestPaneStatus::eventLoopStaysLiveWhileTheDriverIsSlow()
{
    Options o;
    o.select = false;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(PreferredNetworks::save({essNetwork(QStringLiteral("Harbour"), PrivacyNONE)}));
    QVERIFY(h.select());
    QVERIFY(waitForScans(h));
    QVERIFY(h.settle());
    QElapsedTimer clock;

    // A tick. One may begin while the delays are still being set: the tick
    // measured is the one after it.
    QSignalSpy shown(h.pane.get(), &CVNVeltoPrefPane::statusShown);
    delayMethods(h, kTickMethods);
    shown.clear();
    QVERIFY(shown.wait(15000));
    clock.start();
    qint64 tickGap = 0;
    {
        LoopWatch watch;
        QVERIFY(shown.wait(15000));
        tickGap = watch.longestGapMs();
    }
    const qint64 tickMs = clock.elapsed();
    delayMethods(h, kTickMethods, 0);
    QVERIFY(h.settle());

    // A connect.
    h.selectRow("m_tblvPreferredNets", 0);
    QTRY_VERIFY(h.w<QPushButton>("m_btnPreferredNetConnect")->isEnabled());
    QVERIFY(h.settle());
    delayMethods(
        h, {kVeltoMethodSetNetworkType, kVeltoMethodSetDefaultKeyID, kVeltoMethodSetWEPStatus, kVeltoMethodSetSSID});
    QSignalSpy finished(h.pane.get(), &CVNVeltoPrefPane::actionFinished);
    qint64 connectGap = 0;
    clock.start();
    {
        // From the press on: the press itself stores the reordered list
        // (file work, no driver call) before the connect's job is posted.
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetConnect"), Qt::LeftButton);
        LoopWatch watch;
        QVERIFY(finished.wait(10000));
        connectGap = watch.longestGapMs();
    }
    const qint64 connectMs = clock.elapsed();
    delayMethods(
        h, {kVeltoMethodSetNetworkType, kVeltoMethodSetDefaultKeyID, kVeltoMethodSetWEPStatus, kVeltoMethodSetSSID}, 0);

    // An Apply: two settings and the card read after them.
    toggleWithKeyboard(h.w<QCheckBox>("m_btnRadioOn"));
    QTest::keyClick(h.w<QComboBox>("m_popAdvPowerSaveMode"), Qt::Key_Down);
    QVERIFY(h.settle());
    delayMethods(h, {kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, 36, 40, 41});
    qint64 applyGap = 0;
    clock.start();
    {
        LoopWatch watch;
        QTest::mouseClick(h.w<QPushButton>("m_btnAdaptorPropertiesApply"), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        applyGap = watch.longestGapMs();
    }
    const qint64 applyMs = clock.elapsed();
    delayMethods(h, {kVeltoMethodSetRadioState, kVeltoMethodSetPSMode, 36, 40, 41}, 0);

    qInfo(
        "longest event-loop wait: %lld ms in a %lld ms tick, %lld ms in a %lld ms connect, %lld ms in a %lld ms Apply",
        tickGap, tickMs, connectGap, connectMs, applyGap, applyMs);
    // The delays were in effect...
    QVERIFY2(tickMs >= 13 * 450, qPrintable(QString::number(tickMs)));
    QVERIFY2(connectMs >= 4 * 450, qPrintable(QString::number(connectMs)));
    QVERIFY2(applyMs >= 5 * 450, qPrintable(QString::number(applyMs)));
    // ...and the interface kept turning.
    QVERIFY2(tickGap < kLiveLoopMs, qPrintable(QString::number(tickGap)));
    QVERIFY2(connectGap < kLiveLoopMs, qPrintable(QString::number(connectGap)));
    QVERIFY2(applyGap < kLiveLoopMs, qPrintable(QString::number(applyGap)));
    QVERIFY(h.state().find("\"ssid\": \"Harbour\"") != std::string::npos);
}

// The pane unselected and destroyed while its driver thread waits on the
// driver: neither waits for the driver, and nothing is left behind.
void TestPaneStatus::destroyedWhileTheDriverIsBusy_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("driver stopped (SIGSTOP)") << true;
    QTest::newRow("address read 450 ms late") << false;
}

void TestPaneStatus::destroyedWhileTheDriverIsBusy()
{
    QFETCH(bool, stopped);
    Options o;
    o.select = false;
    Harness h(o);
    QVERIFY(h.ok());
    if (stopped)
        h.sim->kill(SIGSTOP);
    else
        QCOMPARE(h.ctl({"set", "delay", "36", "450"}), 0);
    h.pane->select();
    QTest::qWait(150);  // the selection's attach waits on the driver
    QVERIFY(h.pane->isDriverBusy());
    QElapsedTimer clock;
    clock.start();
    h.pane->unselect();
    const qint64 unselectMs = clock.elapsed();
    clock.start();
    h.pane->discardMainView();
    h.pane.reset();
    const qint64 destroyMs = clock.elapsed();
    qInfo("unselected in %lld ms, destroyed in %lld ms", unselectMs, destroyMs);
    QVERIFY2(unselectMs < 50, qPrintable(QString::number(unselectMs)));
    QVERIFY2(destroyMs < 500, qPrintable(QString::number(destroyMs)));
    if (stopped)
        h.sim->kill(SIGCONT);
    // The driver lives on and holds no connection of the pane's.
    QTRY_VERIFY_WITH_TIMEOUT(h.state().find("\"connections\": 0") != std::string::npos, 3000);
}

// Opened without the card, the window has the width it keeps when the card
// comes and the labels show real values, a network name of 32 characters
// among them (cut short, whole in its tool tip).
void TestPaneStatus::windowKeepsItsWidthWhenTheCardComes()
{
    const QString longName = QStringLiteral("Harbour Master's Guest Network 5");
    QCOMPARE(longName.size(), 32);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString scenario = folder.filePath(QStringLiteral("long-name.json"));
    {
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       R"({"card": {"mac": "00:0a:95:5e:71:02", "allowedChannels": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]},
 "networks": [{"ssid": "%1", "bssid": "00:40:96:a1:b2:c3", "channel": 6, "rssi": -48,
               "mode": "infrastructure", "beaconPeriod": 100, "atimWindow": 0, "rates": "82848b9600000000"}]})")
                       .arg(longName)
                       .toUtf8());
    }
    Options o;
    o.plugged = false;
    o.scenario = scenario.toStdString();
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(QTest::qWaitForWindowExposed(h.host.get()));
    QVERIFY(waitForScans(h));
    const int width = h.host->width();

    QCOMPARE(h.ctl({"plug"}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(h.pane->isDriverAttached(), 5000);
    QVERIFY(waitForScans(h));
    QVERIFY(h.onDriver<bool>([&](VeltoNIC &nic) { return nic.setNetSSID(longName); }));
    QVERIFY(h.tick());
    QCoreApplication::processEvents();
    auto *name = h.w<QLabel>("m_txtCurrName");
    QCOMPARE(name->text() == longName ? name->text() : name->toolTip(), longName);
    QVERIFY(h.text("m_txtInfoMacAddress").startsWith(QLatin1String("00:0A:95")));
    QCOMPARE(h.host->width(), width);
    QCOMPARE(h.host->minimumSizeHint().width() <= width, true);
}

// At the window's smallest size both tables still show six rows.
void TestPaneStatus::tablesShowSixRowsAtTheSmallestSize()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(waitForScans(h));
    h.pane->togglePreferredNetworkDrawer();
    QTRY_COMPARE(h.pane->preferredNetsDrawer()->state(), PrefNetsDrawer::Open);
    h.host->resize(h.host->minimumSizeHint());
    QTRY_COMPARE(h.host->size(), h.host->minimumSizeHint());
    for (const char *name : {"m_tblvAvailableNets", "m_tblvPreferredNets"}) {
        auto *table = h.w<QTableView>(name);
        const int rows = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 6, qPrintable(QStringLiteral("%1 shows %2 rows").arg(QLatin1String(name)).arg(rows)));
    }
}

QTEST_MAIN(TestPaneStatus)
#include "pane_status_test.moc"
