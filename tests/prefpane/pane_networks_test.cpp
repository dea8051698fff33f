// Networks in range, preferred networks and the properties sheet, against
// the simulated adaptor (demo scenario: "Harbour" open, "Lighthouse" WEP
// 0a1b2c3d4e, "Deckchair" ad hoc) with a private home folder: what is
// connected (the simulator's state and call log), the list order and the
// preferred networks file.
#include "PaneHarness.h"

#include "PrefNetsDrawer.h"
#include "WepKeyFormatter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using pane_test::fileNames;
using pane_test::Harness;
using pane_test::kLiveLoopMs;
using pane_test::LoopWatch;
using pane_test::names;
using pane_test::Options;

namespace {

// Looks a key up in the pane's own string tables, so the expected texts below follow whatever
// locale the run uses and are not written out in one language.
QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

// Privacy and key are set independently. A record may say WEP with no key
// (keyFieldKeepsTheFormOfTheKeyShown fills its slots itself), or carry a key while open
// (connectPreferred's Harbour). The key is written only for a non-empty hexKey, always as a 40-bit
// hexadecimal key into the record's current slot.
std::shared_ptr<NetProperties> network(const QString &name, Privacy privacy = PrivacyNONE, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setPrivacy(privacy);
    if (!hexKey.isEmpty())
        r->wepKey()->setKeyWithString(hexKey, WepKeyLenHex40);
    return r;
}

// setCurrentIndex alone emits only currentIndexChanged. Emitting activated as well reproduces a
// user's pick, so handlers connected to activated run as they would for a click on an item.
void choose(QComboBox *popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// A harness whose preferred networks file holds `list` before selection.
struct NetHarness : Harness {
    // The harness is built with the pane not yet selected, so the constructor can write the
    // preferred networks file before the pane reads it. plugged chooses whether the simulated card
    // is present from the start.
    static Options unselected(bool plugged = true)
    {
        Options o;
        o.select = false;
        o.plugged = plugged;
        return o;
    }
    // The file is written only for a non-empty list. The default empty list leaves no file at all,
    // which connectNewOpenNetwork and cancelNewWepNetworkStoresNothing rely on when they check
    // that nothing was stored.
    explicit NetHarness(const PreferredNetworks::List &list = {}, bool plugged = true) : Harness(unselected(plugged))
    {
        if (!list.empty())
            PreferredNetworks::save(list);
        // Selection comes after the save, so the pane loads exactly `list` from the file and holds
        // its own record objects, not the ones passed in.
        select();
    }
    // Waits for the scans of the selection, so that the table is filled
    // (and no later result empties it again).
    bool scanned()
    {
        // Three rows is the demo scenario's count: Harbour, Lighthouse and Deckchair. Waiting for
        // the count as well as for the scan flags keeps a test from reading a table that is still
        // being filled. On timeout, after 5000 ms, this returns false.
        return QTest::qWaitFor(
            [&] { return !pane->isScanStarted() && !pane->isScanning() && rows("m_tblvAvailableNets") == 3; }, 5000);
    }
    // Linear search of the first column's text. It returns the first match, or -1 when no row
    // carries the name.
    int availableRow(const QString &name)
    {
        for (int r = 0; r < rows("m_tblvAvailableNets"); ++r) {
            if (cell("m_tblvAvailableNets", r) == name)
                return r;
        }
        return -1;
    }
    // Selects the row, waits for Connect (the card's presence is checked on
    // the driver thread), presses it and waits for what it started.
    bool connectAvailable(const QString &name)
    {
        selectRow("m_tblvAvailableNets", availableRow(name));
        auto *button = w<QPushButton>("m_btnAvailableNetConnect");
        // Returns false without clicking if the button stays off for 5 s, so the caller's QVERIFY
        // fails at the wait and not at a later check.
        if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 5000))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        // The result of settle is passed on, so one QVERIFY in the caller covers both the click
        // and the work it started.
        return settle();
    }

    bool connectedTo(const QString &name)
    {
        // Plain text search of the simulator's state. The closing quote is part of the pattern, so
        // "Home" does not match a state whose ssid is "Homestead". The search also relies on
        // exactly one space after the colon.
        return state().find("\"ssid\": \"" + name.toStdString() + "\"") != std::string::npos;
    }
    QDialog *sheet() const { return pane->netPropertiesSheet(); }
    // OK, and what it started on the driver thread waited for.
    bool pressOk()
    {
        // Unlike pressCancel, this waits afterwards, because OK may start a connect on the driver
        // thread.
        QTest::mouseClick(w<QPushButton>("m_btnNetPropertiesApply"), Qt::LeftButton);
        return settle();
    }
    // No settle here: the tests that cancel go on to check that no join call was made, so Cancel
    // is expected to start nothing on the driver thread.
    void pressCancel() { QTest::mouseClick(w<QPushButton>("m_btnNetPropertiesCancel"), Qt::LeftButton); }
    // Typed character by character; also characters no key of QTest's
    // keyboard makes, as a keyboard layout or an input method gives them.
    void typeKey(const QString &text)
    {
        // Cleared first, so the typed text replaces what the sheet showed instead of being
        // appended to it.
        auto *edit = w<QLineEdit>("m_editWepKey");
        edit->clear();
        // One event per character, so the field's validator sees each partial key in turn, as it
        // would during real typing. Only presses are sent; the text of the press is what the line
        // edit inserts.
        for (const QChar c : text) {
            // Key_unknown with explicit text lets characters such as the euro sign in
            // refusedKeyOnOkIsSaid reach the field. No QTest key code produces them.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
};

}  // namespace

class TestPaneNetworks : public QObject {
    Q_OBJECT
private slots:
    void connectNewOpenNetwork();
    void doubleClickConnects();
    void connectNewWepNetworkThroughSheet();
    void cancelNewWepNetworkStoresNothing();
    void connectPreferred_data();
    void connectPreferred();
    void preferredWithoutWepInRangeWithWep();
    void rowClicksEnableTheirTableButtons();
    void connectThirdPreferred();
    void createNetwork();
    void removeAnsweredBothWays();
    void removeAlertReturnChoosesNo();
    void move_data();
    void move();
    void moveRefusesIndexesOutsideList();
    void networkNamedNoneSurvivesMove();
    void dragAndDropThroughModel();
    void drawerToggle();
    void sheetHandlers();
    void wrongLengthOnIndexChangeKeepsIndex();
    void passwordFormAcceptsAnyLength();
    void editMovesEditedRecordByIdentity();
    void cancelRestoresEntry();
    void popupsKeepValueWithoutItem();
    void connectSaysItRunsAndStartsNoOther();
    void connectFailuresAreSaid_data();
    void connectFailuresAreSaid();
    void scanShowsItRuns();
    void keyFieldKeepsTheFormOfTheKeyShown_data();
    void keyFieldKeepsTheFormOfTheKeyShown();
    void refusedKeyOnOkIsSaid_data();
    void refusedKeyOnOkIsSaid();
    void rowButtonsFollowTheSelection();
    void returnInKeyFieldMovesToOk();
    void sheetAlertsBelongToTheSheet();
    void returnOnARowConnects_data();
    void returnOnARowConnects();
    void adHocChannelsAreTheCardsOwn();
    void crowdedPlaceFillsTheTable_data();
    void crowdedPlaceFillsTheTable();
};

// An open network in range connects straight away, with no sheet. It becomes the only preferred
// entry, stored with the channel and type it was seen with and with the controller's allowed
// channels.
void TestPaneNetworks::connectNewOpenNetwork()
{
    NetHarness h;
    QVERIFY(h.Harness::ok());
    QVERIFY(h.scanned());
    // No file exists before the connect; the check at 535 then proves the connect itself wrote it.
    QVERIFY(fileNames().isEmpty());
    // Calls logged during the selection's scans are dropped, so later call checks see only what
    // the connect did.
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Harbour")));
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(names(h.pane->preferredNets()), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(h.rows("m_tblvPreferredNets"), 1);
    // Read back from the file, so the values checked are what was written and not just the pane's
    // in-memory record.
    const auto stored = PreferredNetworks::load().front();
    QCOMPARE(stored->channel(), 6);
    QCOMPARE(stored->type(), NetTypeESS);
    QCOMPARE(stored->privacy(), PrivacyNONE);
    QVERIFY(stored->allowedChannels());
    // The allowed channels of the controller's current record.
    QCOMPARE(*stored->allowedChannels(), *h.pane->snapshot().netProps->allowedChannels());
}

// The single click selects the row first; the double click then acts on the chosen row.
void TestPaneNetworks::doubleClickConnects()
{
    NetHarness h;
    QVERIFY(h.scanned());
    auto *view = h.w<QTableView>("m_tblvAvailableNets");
    // Row centre in viewport coordinates, which is what the mouse functions take for the viewport
    // widget.
    const QPoint at = view->visualRect(view->model()->index(h.availableRow(QStringLiteral("Harbour")), 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(h.settle());
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

// A WEP network in range with no preferred entry opens the sheet, window-modal, with name, type
// and channel fixed to what the scan saw. WEP is on with an empty 40-bit hexadecimal key field,
// and the key index is off.
void TestPaneNetworks::connectNewWepNetworkThroughSheet()
{
    NetHarness h;
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    QVERIFY(h.sheet()->isModal());
    QCOMPARE(h.sheet()->windowModality(), Qt::WindowModal);
    auto *name = h.w<QLineEdit>("m_editNetName");
    QCOMPARE(name->text(), QStringLiteral("Lighthouse"));
    QVERIFY(!name->isEnabled());
    QVERIFY(!h.w<QComboBox>("m_popNetType")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popNetType")->currentData().toInt(), int(NetTypeESS));
    QVERIFY(!h.w<QComboBox>("m_popNetChannel")->isEnabled());
    // Channel 11 is where the demo scenario puts Lighthouse.
    QCOMPARE(h.w<QComboBox>("m_popNetChannel")->currentText(), NetProperties::channelStr(11));
    QVERIFY(h.w<QCheckBox>("m_btnWepEnable")->isChecked());
    QCOMPARE(h.w<QLineEdit>("m_editWepKey")->text(), QString());
    QVERIFY(h.w<QLineEdit>("m_editWepKey")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popWepKeyLength")->currentData().toInt(), int(WepKeyLenHex40));
    QCOMPARE(h.pane->wepKeyFormatter()->format(), WepKeyLenHex40);
    QVERIFY(!h.w<QCheckBox>("m_btnWepKeyIndexEnable")->isChecked());
    QVERIFY(!h.w<QComboBox>("m_popWepKeyIndex")->isEnabled());
    // Nothing connected or stored while the sheet is open.
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
    QVERIFY(h.pane->preferredNets().empty());

    // Empty and nine digits: the wrong-length alert, the sheet stays.
    QVERIFY(h.pressOk());
    // Nine digits is one short of the ten a 40-bit hexadecimal key needs, so this OK is refused
    // like the empty one before it.
    h.typeKey(QStringLiteral("0a1b2c3d4"));
    QVERIFY(h.pressOk());
    // One alert per refused OK. The first one's title and the second one's message and single OK
    // button are checked; the message's argument is the ten digits wanted.
    QCOMPARE(h.alerts.size(), size_t(2));
    QCOMPARE(h.alerts[0].title, loc("WepKeyWrongLengthMsg"));
    QCOMPARE(h.alerts[1].message, loc("WepKeyCorrectLengthMsg").arg(10));
    QCOMPARE(h.alerts[1].buttons, QStringList{loc("OK")});
    QVERIFY(h.sheet()->isVisible());
    QVERIFY(h.pane->preferredNets().empty());

    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    QVERIFY(h.pressOk());
    QVERIFY(!h.sheet()->isVisible());
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Lighthouse")});
    // The stored key comes back in upper case, whatever case was typed.
    const auto stored = PreferredNetworks::load().front();
    QCOMPARE(stored->privacy(), PrivacyWEP);
    QCOMPARE(stored->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
    QCOMPARE(stored->dataRate(), 11);
    QCOMPARE(stored->signalStrengthDb(), -100);
    QVERIFY(h.connectedTo(QStringLiteral("Lighthouse")));
    // Polled, since the simulator may report good decryption only some time after the join.
    QTRY_VERIFY(h.state().find("\"decryptionGood\": true") != std::string::npos);
}

// Cancel on a new WEP network's sheet throws the new record away. Nothing is added to the list, no
// file is created and no join call is made.
void TestPaneNetworks::cancelNewWepNetworkStoresNothing()
{
    NetHarness h;
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    // A weak pointer, so the test itself does not keep the record alive. It expires only once
    // every shared owner, in the pane and in the sheet, has let go.
    std::weak_ptr<NetProperties> record = h.pane->pendingNetProps();
    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    h.pressCancel();
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(record.expired());  // the new record is gone
    QVERIFY(h.pane->preferredNets().empty());
    // The file must not exist at all, not merely be empty.
    QVERIFY(!QFile::exists(PreferredNetworks::defaultPath()));
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
}

// orderAfter is the list after the connect: the connected entry moves to the top and the others
// keep their order. For example, Harbour, Lighthouse, Lighthouse with the first Lighthouse
// connected becomes Lighthouse, Harbour, Lighthouse.
void TestPaneNetworks::connectPreferred_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<int>("storedPrivacy");
    QTest::addColumn<QStringList>("orderAfter");
    // Preferred "Lighthouse" with its key, in range with WEP.
    QTest::newRow("WEP stored, WEP in range")
        << "Lighthouse" << int(PrivacyWEP) << QStringList{"Lighthouse", "Harbour", "Lighthouse"};
    // Preferred "Harbour" stored with WEP, in range without.
    QTest::newRow("WEP stored, open in range")
        << "Harbour" << int(PrivacyWEP) << QStringList{"Harbour", "Lighthouse", "Lighthouse"};
}

void TestPaneNetworks::connectPreferred()
{
    QFETCH(QString, network);
    QFETCH(int, storedPrivacy);
    QFETCH(QStringList, orderAfter);
    // Two entries named "Lighthouse": the first one is used.
    auto harbour =
        ::network(QStringLiteral("Harbour"), Privacy(network == QLatin1String("Harbour") ? storedPrivacy : 0),
                  QStringLiteral("0a1b2c3d4e"));
    auto first = ::network(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("0a1b2c3d4e"));
    auto second = ::network(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("ffffffffff"));
    NetHarness h({harbour, first, second});
    QVERIFY(h.scanned());
    // Index 1 is the first Lighthouse as loaded. Comparing pointers at 660 shows that this very
    // object moved up, not the second entry of the same name.
    const auto firstLoaded = h.pane->preferredNets()[1];
    QVERIFY(h.connectAvailable(network));
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(h.connectedTo(network));
    // The same order is checked in memory and in the file, so the move was also saved.
    QCOMPARE(names(h.pane->preferredNets()), orderAfter);
    QCOMPARE(fileNames(), orderAfter);
    if (network == QLatin1String("Lighthouse")) {
        QCOMPARE(h.pane->preferredNets().front(), firstLoaded);
        QTRY_VERIFY(h.state().find("\"decryptionGood\": true") != std::string::npos);
    }
}

// A preferred entry stored without WEP, met in range with WEP. The sheet opens on the stored
// record itself (the same pointer) with WEP on and the name editable, unlike the sheet for a
// network that has no entry.
void TestPaneNetworks::preferredWithoutWepInRangeWithWep()
{
    NetHarness h({network(QStringLiteral("Harbour")), network(QStringLiteral("Lighthouse"))});
    QVERIFY(h.scanned());
    const auto lighthouse = h.pane->preferredNets()[1];
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    QCOMPARE(h.pane->pendingNetProps(), lighthouse);
    QVERIFY(h.w<QCheckBox>("m_btnWepEnable")->isChecked());
    QVERIFY(h.w<QLineEdit>("m_editWepKey")->isEnabled());
    QVERIFY(h.w<QLineEdit>("m_editNetName")->isEnabled());
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
    // Cancel undoes the privacy set for the sheet (the entry stays as stored).
    h.pressCancel();
    // The record's privacy is back to what was stored; only the sheet had turned WEP on.
    QCOMPARE(lighthouse->privacy(), PrivacyNONE);
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"Harbour", "Lighthouse"}));
    // Again, completed with the key: moved to the top and connected.
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    QVERIFY(h.pressOk());
    QVERIFY(!h.sheet()->isVisible());
    // Completed with a key, the entry moves to the top, and the file now stores it with WEP.
    QCOMPARE(fileNames(), (QStringList{"Lighthouse", "Harbour"}));
    QCOMPARE(PreferredNetworks::load().front()->privacy(), PrivacyWEP);
    QVERIFY(h.connectedTo(QStringLiteral("Lighthouse")));
}

// Each pass builds its own harness, with the card present and then absent. Only the present card
// scans, so only that pass can choose a row of networks in range.
void TestPaneNetworks::rowClicksEnableTheirTableButtons()
{
    for (const bool plugged : {true, false}) {
        NetHarness h({network(QStringLiteral("Harbour"))}, plugged);
        if (plugged) {
            QVERIFY(h.scanned());
            h.selectRow("m_tblvAvailableNets", 0);
            QTRY_VERIFY(h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled());
        }
        // Tables are disabled while unattached; the click handler still
        // follows the card's presence when called.
        h.w<QTableView>("m_tblvPreferredNets")->selectRow(0);
        h.pane->preferredNetTableWasClicked();
        QVERIFY(h.settle());
        // The preferred Connect button follows the card's presence, while Properties and Remove
        // come on with the row alone.
        QCOMPARE(h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled(), plugged);
        QVERIFY(h.w<QWidget>("m_btnPreferredNetProperties")->isEnabled());
        QVERIFY(h.w<QWidget>("m_btnPreferredNetRemove")->isEnabled());
        // A click in one table turns the other table's buttons off, which the second half checks
        // the other way round.
        QVERIFY(!h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled());
        h.pane->availableNetTableWasClicked();
        QVERIFY(h.settle());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetProperties")->isEnabled());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetRemove")->isEnabled());
        QCOMPARE(h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled(), plugged);
    }
}

// Harbour, third in the list, moves to the top and the other two keep their order: Harbour,
// Deckchair, Lighthouse.
void TestPaneNetworks::connectThirdPreferred()
{
    NetHarness h({network(QStringLiteral("Deckchair")), network(QStringLiteral("Lighthouse")),
                  network(QStringLiteral("Harbour"))});
    QVERIFY(h.scanned());
    h.selectRow("m_tblvPreferredNets", 2);
    QTRY_VERIFY(h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled());
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetConnect"), Qt::LeftButton);
    QVERIFY(h.settle());
    QCOMPARE(fileNames(), (QStringList{"Harbour", "Deckchair", "Lighthouse"}));
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
}

// Create opens the sheet on a new record. Cancel adds nothing; OK stores the record at the top of
// the list and connects to it.
void TestPaneNetworks::createNetwork()
{
    NetHarness h({network(QStringLiteral("Harbour"))});
    QVERIFY(h.scanned());
    // Cancel first: nothing changes.
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
    QVERIFY(h.sheet()->isVisible());
    h.pressCancel();
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});

    h.sim->resetCalls();
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
    // The default name a new record carries.
    QCOMPARE(h.w<QLineEdit>("m_editNetName")->text(), QStringLiteral("networkName"));
    QVERIFY(h.w<QLineEdit>("m_editNetName")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popNetType")->currentData().toInt(), int(NetTypeESS));
    auto *channel = h.w<QComboBox>("m_popNetChannel");
    QVERIFY(!channel->isEnabled());
    const auto allowed = h.pane->snapshot().netProps->allowedChannels();
    // The channel popup holds exactly the controller's allowed channels, with the first one
    // chosen, even though it is disabled for an infrastructure network.
    QCOMPARE(channel->count(), int(allowed->size()));  // the controller's allowed channels
    QCOMPARE(channel->currentData().toInt(), allowed->front());
    QVERIFY(!h.w<QCheckBox>("m_btnWepEnable")->isChecked());
    for (const char *name : {"m_popWepKeyLength", "m_editWepKey", "m_btnWepKeyIndexEnable", "m_popWepKeyIndex"})
        QVERIFY2(!h.w<QWidget>(name)->isEnabled(), name);
    QVERIFY(h.pressOk());
    QVERIFY(!h.sheet()->isVisible());
    QCOMPARE(fileNames(), (QStringList{"networkName", "Harbour"}));
    const auto created = PreferredNetworks::load().front();
    QCOMPARE(created->type(), NetTypeESS);
    QCOMPARE(created->privacy(), PrivacyNONE);
    QCOMPARE(created->channel(), allowed->front());
    QCOMPARE(created->dataRate(), 11);
    QCOMPARE(created->signalStrengthDb(), -100);
    QVERIFY(h.connectedTo(QStringLiteral("networkName")));
}

// The harness's answers are taken as button indexes. In the order No, Yes, 0 keeps the entry and 1
// removes it. The alert names the entry chosen, Lighthouse in row 1.
void TestPaneNetworks::removeAnsweredBothWays()
{
    NetHarness h({network(QStringLiteral("Harbour")), network(QStringLiteral("Lighthouse"))});
    QVERIFY(h.scanned());
    h.selectRow("m_tblvPreferredNets", 1);
    h.answers = {0};  // "No", the default
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
    QCOMPARE(h.alerts.size(), size_t(1));
    QCOMPARE(h.alerts[0].title, loc("Delete"));
    QCOMPARE(h.alerts[0].message, loc("AreYouSureMsg").arg(QStringLiteral("Lighthouse")));
    QCOMPARE(h.alerts[0].buttons, (QStringList{loc("No"), loc("Yes")}));
    QCOMPARE(fileNames(), (QStringList{"Harbour", "Lighthouse"}));

    h.answers = {1};  // "Yes"
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
    QCOMPARE(names(h.pane->preferredNets()), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(h.rows("m_tblvPreferredNets"), 1);
    // After a removal no row is chosen, so all three row buttons are off.
    for (const char *name : {"m_btnPreferredNetConnect", "m_btnPreferredNetProperties", "m_btnPreferredNetRemove"})
        QVERIFY2(!h.w<QWidget>(name)->isEnabled(), name);
}

// The real box runs modally inside mouseClick, so a 20 ms timer, firing within the box's own event
// loop, reads its text and presses Return. Return takes the box's default button, No, and the file
// still lists Harbour.
void TestPaneNetworks::removeAlertReturnChoosesNo()
{
    NetHarness h({network(QStringLiteral("Harbour"))});
    QVERIFY(h.scanned());
    h.pane->setAlertRunner(nullptr);  // the real message box
    h.selectRow("m_tblvPreferredNets", 0);
    QString shownText;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shownText = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    poll.start(20);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
    // Stopped only once mouseClick has returned, that is once the modal box has closed.
    poll.stop();
    QCOMPARE(shownText, loc("AreYouSureMsg").arg(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

// `to` is an insertion position counted in the list before the move, from 0 up to the list's size.
// "B to 3" puts B before D: ACBD. "A to end" uses the size, 4. Positions 1 and 2 are both next to
// B, so those rows leave ABCD unchanged.
void TestPaneNetworks::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("result");
    QTest::newRow("B to 3") << 1 << 3 << "ACBD";
    QTest::newRow("D to 0") << 3 << 0 << "DABC";
    QTest::newRow("A to end") << 0 << 4 << "BCDA";
    QTest::newRow("C to 0") << 2 << 0 << "CABD";
    QTest::newRow("B above itself") << 1 << 1 << "ABCD";
    QTest::newRow("B below itself") << 1 << 2 << "ABCD";
}

// The order is checked in three places: the pane's list, the saved file and the table's first row.
void TestPaneNetworks::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, result);
    NetHarness h({network("A"), network("B"), network("C"), network("D")});
    QVERIFY(h.pane->_movePrefNetFrom(from, to));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), result);
    QCOMPARE(fileNames().join(QString()), result);
    QCOMPARE(h.cell("m_tblvPreferredNets", 0), result.left(1));
}

// With two entries, `from` must lie in 0..1 and `to` in 0..2. Each pair here breaks one bound; the
// call returns false and the list stays as it was.
void TestPaneNetworks::moveRefusesIndexesOutsideList()
{
    NetHarness h({network("A"), network("B")});
    for (const auto &[from, to] : std::vector<std::pair<int, int>>{{2, 0}, {-1, 0}, {0, 3}, {0, -1}, {7, 1}})
        QVERIFY(!h.pane->_movePrefNetFrom(from, to));
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"A", "B"}));
}

// An entry named "none" is kept as a real entry through both moves. The second move, to position 3
// of three, puts it last in the file.
void TestPaneNetworks::networkNamedNoneSurvivesMove()
{
    NetHarness h({network("A"), network("none"), network("C")});
    QVERIFY(h.pane->_movePrefNetFrom(1, 0));
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"none", "A", "C"}));
    QVERIFY(h.pane->_movePrefNetFrom(0, 3));
    QCOMPARE(fileNames(), (QStringList{"A", "C", "none"}));
}

// The preferred table's model offers one private MIME type. A drop onto a row (row -1 with a valid
// parent) is refused. A drop between rows inserts at that row: D from row 3 put above row 1 gives
// ADBC.
void TestPaneNetworks::dragAndDropThroughModel()
{
    NetHarness h({network("A"), network("B"), network("C"), network("D")});
    QVERIFY(h.scanned());
    auto *model = h.w<QTableView>("m_tblvPreferredNets")->model();
    const QString type = QString::fromLatin1(CVNVeltoPrefPane::kPrefNetPboardType);
    // Exactly one type is offered, so a drag from elsewhere that carries only text has nothing the
    // model accepts.
    QCOMPARE(model->mimeTypes(), QStringList{type});

    // Dragging row 3 ("D") encodes that row.
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(3, 0)}));
    QVERIFY(data);
    QVERIFY(data->hasFormat(type));
    // Onto a row: refused, nothing moves.
    QVERIFY(!model->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, model->index(1, 0)));
    QVERIFY(!model->dropMimeData(data.get(), Qt::CopyAction, -1, -1, model->index(1, 0)));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("ABCD"));
    // Between rows: above row 1.
    QVERIFY(model->canDropMimeData(data.get(), Qt::CopyAction, 1, 0, {}));
    QVERIFY(model->dropMimeData(data.get(), Qt::CopyAction, 1, 0, {}));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("ADBC"));
    QCOMPARE(fileNames().join(QString()), QStringLiteral("ADBC"));
    // Below the last row (Qt's row -1 on the table itself).
    std::unique_ptr<QMimeData> first(model->mimeData({model->index(0, 0)}));
    // Row -1 with no parent means below the last row: A, row 0, goes to the end and ADBC becomes
    // DBCA.
    QVERIFY(model->dropMimeData(first.get(), Qt::CopyAction, -1, -1, {}));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("DBCA"));

    // Stale, foreign and missing data are refused.
    QMimeData stale;
    std::unique_ptr<QMimeData> encoded(model->mimeData({model->index(3, 0)}));
    QByteArray bytes = encoded->data(type);
    bytes[3] = char(9);  // row 9 of four
    stale.setData(type, bytes);
    // Well-formed data naming a row the list does not have is refused.
    QVERIFY(!model->dropMimeData(&stale, Qt::CopyAction, 0, 0, {}));
    QMimeData foreign;
    foreign.setData(type, QByteArrayLiteral("not a row"));
    // Data of the right type that does not decode as a row is refused.
    QVERIFY(!model->dropMimeData(&foreign, Qt::CopyAction, 0, 0, {}));
    QMimeData other;
    other.setText(QStringLiteral("3"));
    // Text alone, without the private type, is refused at both steps.
    QVERIFY(!model->canDropMimeData(&other, Qt::CopyAction, 0, 0, {}));
    QVERIFY(!model->dropMimeData(&other, Qt::CopyAction, 0, 0, {}));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("DBCA"));

    // The table of networks in range starts no drag.
    auto *available = h.w<QTableView>("m_tblvAvailableNets")->model();
    // The networks in range give no drag data and their view does not start drags, so rows can
    // only be reordered among the preferred networks.
    QCOMPARE(available->mimeData({available->index(0, 0)}), nullptr);
    QVERIFY(!h.w<QTableView>("m_tblvAvailableNets")->dragEnabled());
}

// The drawer starts closed. The button's text always names what the next press does, and a press
// while the drawer is still opening turns it round to closing. QTRY waits out each animation
// before the next press.
void TestPaneNetworks::drawerToggle()
{
    NetHarness h;
    auto *drawer = h.pane->preferredNetsDrawer();
    auto *button = h.w<QPushButton>("m_btnShowPreferredNets");
    QCOMPARE(drawer->state(), PrefNetsDrawer::Closed);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(drawer->state(), PrefNetsDrawer::Opening);
    QCOMPARE(button->text(), loc("ButtonLabelClosePreferredNetDrawer"));
    // The drawer is attached to the harness's host window.
    QCOMPARE(drawer->parentWindow(), h.host.get());
    // Pressed again while opening: it closes; the title names the next press.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(drawer->state(), PrefNetsDrawer::Closing);
    QCOMPARE(button->text(), loc("ButtonLabelOpenPreferredNetDrawer"));
    QTRY_COMPARE(drawer->state(), PrefNetsDrawer::Closed);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(drawer->state(), PrefNetsDrawer::Open);
    QVERIFY(drawer->isVisible());
    QVERIFY(drawer->width() > 0);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(drawer->state(), PrefNetsDrawer::Closed);
    QVERIFY(!drawer->isVisible());
}

void TestPaneNetworks::sheetHandlers()
{
    // A preferred entry with WEP: key 0 a hexadecimal key, key 2 a text key.
    auto record = network(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("0a1b2c3d4e"));
    record->setWepKeyIndex(2);
    record->wepKey()->setKeyWithString(QStringLiteral("hello"), WepKeyLenAscii40);
    record->setWepKeyIndex(0);
    NetHarness h({record});
    QVERIFY(h.scanned());
    // The pane holds its own objects loaded from the file, so checks must use the one it edits,
    // not the object saved at 932.
    record = h.pane->preferredNets().front();  // the entry read from the file
    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QVERIFY(h.sheet()->isVisible());
    auto *key = h.w<QLineEdit>("m_editWepKey");
    auto *form = h.w<QComboBox>("m_popWepKeyLength");
    auto *index = h.w<QComboBox>("m_popWepKeyIndex");
    auto *useIndex = h.w<QCheckBox>("m_btnWepKeyIndexEnable");
    QCOMPARE(key->text(), QStringLiteral("0A1B2C3D4E"));
    QCOMPARE(form->currentData().toInt(), int(WepKeyLenHex40));
    QVERIFY(!index->isEnabled());

    // The type: ad hoc enables the channel, infrastructure disables it.
    auto *type = h.w<QComboBox>("m_popNetType");
    choose(type, type->findData(int(NetTypeIBSS)));
    QVERIFY(h.w<QComboBox>("m_popNetChannel")->isEnabled());
    choose(type, type->findData(int(NetTypeESS)));
    QVERIFY(!h.w<QComboBox>("m_popNetChannel")->isEnabled());

    // A new index stores the typed key in the old slot first.
    useIndex->click();
    QVERIFY(index->isEnabled());
    // Switching the index stores the typed key into slot 0 before slot 2 is shown. The field then
    // holds slot 2's "hello" in the text form, and the formatter follows that form.
    h.typeKey(QStringLiteral("ABCDEF0123"));
    choose(index, 2);
    QCOMPARE(record->wepKeyIndex(), 2);
    QCOMPARE(key->text(), QStringLiteral("hello"));
    QCOMPARE(form->currentData().toInt(), int(WepKeyLenAscii40));
    QCOMPARE(h.pane->wepKeyFormatter()->format(), WepKeyLenAscii40);
    // The record's index is switched by hand only to read slot 0, then set back to 2 so the record
    // matches what the sheet shows.
    record->setWepKeyIndex(0);
    QCOMPARE(record->wepKey()->keyAsString(), QStringLiteral("ABCDEF0123"));
    record->setWepKeyIndex(2);

    // A key form change empties the field and changes what may be typed.
    choose(form, form->findData(int(WepKeyLenHex104)));
    QCOMPARE(key->text(), QString());
    QCOMPARE(h.pane->wepKeyFormatter()->format(), WepKeyLenHex104);
    // In the 104-bit hexadecimal form the field takes 26 digits. Of thirty a's only 26 stay, and
    // the two z's are refused as not hexadecimal.
    QTest::keyClicks(key, QString(30, QLatin1Char('a')) + QStringLiteral("zz"));
    QCOMPARE(key->text(), QString(26, QLatin1Char('a')));

    // The index off: back to 0, key 0 in its own form; typed text dropped.
    useIndex->click();
    QCOMPARE(index->currentIndex(), 0);
    QVERIFY(!index->isEnabled());
    QCOMPARE(record->wepKeyIndex(), 0);
    QCOMPARE(key->text(), QStringLiteral("ABCDEF0123"));
    QCOMPARE(form->currentData().toInt(), int(WepKeyLenHex40));

    // WEP off empties and disables the key controls; on again shows the key.
    auto *wep = h.w<QCheckBox>("m_btnWepEnable");
    // With WEP off the key controls are empty and disabled. On again, slot 0's key comes back. No
    // alert is raised at any step.
    wep->click();
    QCOMPARE(key->text(), QString());
    for (QWidget *c : std::initializer_list<QWidget *>{form, key, useIndex, index})
        QVERIFY(!c->isEnabled());
    wep->click();
    QCOMPARE(key->text(), QStringLiteral("ABCDEF0123"));
    QVERIFY(key->isEnabled());
    QVERIFY(h.alerts.empty());
    h.pressCancel();
}

// Four digits cannot be stored as a 40-bit hexadecimal key, so picking index 3 raises the
// ten-digit alert. The record keeps index 0 and its key, while the popup itself stays on 3.
void TestPaneNetworks::wrongLengthOnIndexChangeKeepsIndex()
{
    NetHarness h({network(QStringLiteral("Harbour"), PrivacyWEP, QStringLiteral("0a1b2c3d4e"))});
    QVERIFY(h.scanned());
    const auto record = h.pane->preferredNets().front();
    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    h.w<QCheckBox>("m_btnWepKeyIndexEnable")->click();
    h.typeKey(QStringLiteral("0a1b"));
    choose(h.w<QComboBox>("m_popWepKeyIndex"), 3);
    QCOMPARE(h.alerts.size(), size_t(1));
    QCOMPARE(h.alerts[0].message, loc("WepKeyCorrectLengthMsg").arg(10));
    QCOMPARE(record->wepKeyIndex(), 0);
    QCOMPARE(h.w<QComboBox>("m_popWepKeyIndex")->currentIndex(), 3);
    QCOMPARE(record->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
    h.pressCancel();
}

// In the password form OK takes the field as it is, empty too, with no alert, and the stored key
// keeps that form.
void TestPaneNetworks::passwordFormAcceptsAnyLength()
{
    NetHarness h;
    QVERIFY(h.scanned());
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    auto *form = h.w<QComboBox>("m_popWepKeyLength");
    choose(form, form->findData(int(WepKeyLenApplePassword)));
    QVERIFY(h.pressOk());  // the empty password too
    QVERIFY(h.alerts.empty());
    QVERIFY(!h.sheet()->isVisible());
    QCOMPARE(PreferredNetworks::load().front()->wepKey()->displayType(), WepKeyLenApplePassword);
}

// Renaming Cafe to Home gives two entries of one name. The edited object, cafe, goes to the top
// and the old Home comes second, so the entry is found by identity, not by name.
void TestPaneNetworks::editMovesEditedRecordByIdentity()
{
    NetHarness h({network(QStringLiteral("Home")), network(QStringLiteral("Office")), network(QStringLiteral("Cafe"))});
    QVERIFY(h.scanned());
    const auto home = h.pane->preferredNets()[0];
    const auto cafe = h.pane->preferredNets()[2];
    // "Cafe" renamed to "Home": the edited record goes to the top.
    h.selectRow("m_tblvPreferredNets", 2);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    auto *name = h.w<QLineEdit>("m_editNetName");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Home"));
    QVERIFY(h.pressOk());
    QCOMPARE(h.pane->preferredNets().front(), cafe);
    QCOMPARE(h.pane->preferredNets()[1], home);
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"Home", "Home", "Office"}));
    QVERIFY(h.connectedTo(QStringLiteral("Home")));
    // OK without changes still moves the entry to the top.
    h.selectRow("m_tblvPreferredNets", 2);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QVERIFY(h.pressOk());
    QCOMPARE(fileNames(), (QStringList{"Office", "Home", "Home"}));
}

// Changing the index stores the typed ffffffffff into slot 0 and selects slot 1. Cancel puts back
// the index, the use-index setting, the privacy and the original key of the record itself.
void TestPaneNetworks::cancelRestoresEntry()
{
    NetHarness h({network(QStringLiteral("Harbour"), PrivacyWEP, QStringLiteral("0a1b2c3d4e"))});
    QVERIFY(h.scanned());
    const auto record = h.pane->preferredNets().front();
    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    h.w<QCheckBox>("m_btnWepKeyIndexEnable")->click();
    h.typeKey(QStringLiteral("ffffffffff"));
    choose(h.w<QComboBox>("m_popWepKeyIndex"), 1);  // stores key 0, index 1
    QCOMPARE(record->wepKeyIndex(), 1);
    h.pressCancel();
    QCOMPARE(record->wepKeyIndex(), 0);
    QVERIFY(!record->useWepKeyIndex());
    QCOMPARE(record->privacy(), PrivacyWEP);
    QCOMPARE(record->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
    // The next save writes the entry as it was.
    QVERIFY(h.pane->_movePrefNetFrom(0, 0));
    QCOMPARE(PreferredNetworks::load().front()->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
}

// Channel 14, outside the record's allowed 1, 6 and 11, and a type with no item of its own. The
// popups show the values anyway: the channel marked as not allowed, the type as an added third
// item. Two rounds check the values also survive an OK and a reopening.
void TestPaneNetworks::popupsKeepValueWithoutItem()
{
    // Channel 14, which the card does not allow, and a type no item stands for.
    auto record = network(QStringLiteral("Harbour"));
    record->setChannel(14);
    record->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 6, 11}));
    record->setType(NetTypeUNKNOWN);
    NetHarness h({record});
    QVERIFY(h.scanned());
    for (int round = 0; round < 2; ++round) {
        h.selectRow("m_tblvPreferredNets", 0);
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
        QCOMPARE(h.w<QComboBox>("m_popNetChannel")->currentText(),
                 loc("ChannelNotAllowed").arg(NetProperties::channelStr(14)));
        QCOMPARE(h.w<QComboBox>("m_popNetType")->currentText(), NetProperties::typeStr(NetTypeUNKNOWN));
        QCOMPARE(h.w<QComboBox>("m_popNetType")->count(), 3);  // the two types and the record's own
        QVERIFY(h.pressOk());
        const auto stored = PreferredNetworks::load().front();
        QCOMPARE(stored->channel(), 14);
        QCOMPARE(stored->type(), NetTypeUNKNOWN);
    }
}

// A connect whose calls answer late: the status area says it runs and no
// Connect starts another (a double click neither) until it has ended.
void TestPaneNetworks::connectSaysItRunsAndStartsNoOther()
{
    // Two simulator methods are given a 400 ms delay, so the connect is still under way when it is
    // looked at. The status line says it runs, both Connect buttons are off, and a double click on
    // another row starts nothing. When it ends, exactly one join call was made, to Harbour.
    NetHarness h;
    QVERIFY(h.scanned());
    for (const char *method : {"32", "12"})
        QCOMPARE(h.ctl({"set", "delay", method, "400"}), 0);
    h.sim->resetCalls();
    QSignalSpy finished(h.pane.get(), &CVNVeltoPrefPane::actionFinished);
    h.selectRow("m_tblvAvailableNets", h.availableRow(QStringLiteral("Harbour")));
    auto *availableConnect = h.w<QPushButton>("m_btnAvailableNetConnect");
    auto *preferredConnect = h.w<QPushButton>("m_btnPreferredNetConnect");
    QTRY_VERIFY(availableConnect->isEnabled());
    QTest::mouseClick(availableConnect, Qt::LeftButton);
    // 150 ms is shorter than one 400 ms delay, so the connect is surely still running when it is
    // checked.
    QTest::qWait(150);
    QVERIFY(h.pane->isConnecting());
    QCOMPARE(h.text("m_txtStatusMessage"), loc("ConnectingTo").arg(QStringLiteral("Harbour")));
    QVERIFY(!availableConnect->isEnabled());
    QVERIFY(!preferredConnect->isEnabled());
    // Another network chosen meanwhile, with a double click.
    auto *view = h.w<QTableView>("m_tblvAvailableNets");
    const QPoint deckchair =
        view->visualRect(view->model()->index(h.availableRow(QStringLiteral("Deckchair")), 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, deckchair);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, deckchair);
    QVERIFY(!availableConnect->isEnabled());

    // actionFinished marks the end of the connect; the wait gives up after 5 s.
    QVERIFY(finished.wait(5000));
    QVERIFY(h.settle());
    QVERIFY(!h.pane->isConnecting());
    QCOMPARE(h.text("m_txtStatusMessage"), QString());
    // Deckchair, chosen during the connect, is still the chosen row, so Connect comes back on for
    // it.
    QVERIFY(availableConnect->isEnabled());  // the row chosen meanwhile
    QCOMPARE(h.methodsAmong({kVeltoMethodSetSSID}).size(), size_t(1));
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

// What the driver refuses in a connect is said in the status area, and a
// status tick does not wipe it.
void TestPaneNetworks::connectFailuresAreSaid_data()
{
    // A zero channel makes an infrastructure record, any other an ad hoc record on that channel.
    // nameRefused makes the simulator refuse the join. With both failures the two messages are
    // joined by one space, the join's first.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");  // 0: an infrastructure network
    QTest::addColumn<bool>("nameRefused");
    QTest::addColumn<QString>("expected");
    QTest::newRow("join refused") << "Harbour" << 0 << true << loc("JoinFailedMsg").arg(QStringLiteral("Harbour"));
    // The card allows channels 1 to 11.
    QTest::newRow("channel refused") << "Deckchair" << 14 << false << loc("ChannelRefusedMsg").arg(14);
    QTest::newRow("both") << "Deckchair" << 14 << true
                          << loc("JoinFailedMsg").arg(QStringLiteral("Deckchair")) + QLatin1Char(' ') +
            loc("ChannelRefusedMsg").arg(14);
}

void TestPaneNetworks::connectFailuresAreSaid()
{
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(bool, nameRefused);
    QFETCH(QString, expected);
    auto record = network(name);
    // Only the ad hoc record sets a channel, which is why the channel call is expected once for it
    // and never for Harbour.
    record->setType(channel ? NetTypeIBSS : NetTypeESS);
    if (channel)
        record->setChannel(channel);
    NetHarness h({record});
    QVERIFY(h.scanned());
    if (nameRefused)
        QCOMPARE(h.ctl({"fail", std::to_string(kVeltoMethodSetSSID), "0x1002", "1"}), 0);
    h.sim->resetCalls();
    h.selectRow("m_tblvPreferredNets", 0);
    QTRY_VERIFY(h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled());
    QSignalSpy finished(h.pane.get(), &CVNVeltoPrefPane::actionFinished);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetConnect"), Qt::LeftButton);
    QVERIFY(finished.wait(5000));
    QCOMPARE(h.text("m_txtStatusMessage"), expected);
    QCOMPARE(h.methodsAmong({kVeltoMethodSetDSChannel}).size(), size_t(channel ? 1 : 0));
    // A status tick after the failure leaves the message in place.
    QVERIFY(h.tick());
    QCOMPARE(h.text("m_txtStatusMessage"), expected);
}

// The scan waits for its results: a busy bar and "Scanning…" beside the scan
// button meanwhile, gone with the results.
void TestPaneNetworks::scanShowsItRuns()
{
    // After the selection's scans the busy bar and its words are hidden. A scan started by the
    // button shows both while it runs, and both go when the scan button comes back on with three
    // rows.
    NetHarness h;
    QVERIFY(h.scanned());
    auto *bar = h.w<QProgressBar>("m_pbarScanBusy");
    auto *words = h.w<QLabel>("m_txtScanStatus");
    QVERIFY(!bar->isVisible());
    QVERIFY(!words->isVisible());
    h.pane->setScanInterval(1000);
    QTest::mouseClick(h.w<QPushButton>("m_btnStartScan"), Qt::LeftButton);
    QTest::qWait(300);
    QVERIFY(h.pane->isScanning());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->minimum(), 0);
    // A range of 0 to 0 makes QProgressBar a busy indicator with no percentage.
    QCOMPARE(bar->maximum(), 0);  // no progress to tell: it moves on its own
    QCOMPARE(bar->accessibleName(), loc("ScanBusyName"));
    QVERIFY(words->isVisible());
    QCOMPARE(words->text(), loc("Scanning"));
    // The scan button being enabled again marks the end of the scan; the wait is at most 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(h.w<QPushButton>("m_btnStartScan")->isEnabled(), 5000);
    QVERIFY(!bar->isVisible());
    QVERIFY(!words->isVisible());
    QCOMPARE(h.rows("m_tblvAvailableNets"), 3);
}

// The key field's limits hold for the key the sheet shows, whatever form the
// field was set to before: a paste that does not fit the key's form is
// refused as a whole.
void TestPaneNetworks::keyFieldKeepsTheFormOfTheKeyShown_data()
{
    // "open" shows slot 0's text key at once. "wep off and on" first switches the form to
    // hexadecimal and then toggles WEP. "index" turns the index on and shows slot 1's hexadecimal
    // key. pasted never fits the key shown: twelve characters for a five-character text key, or a
    // G among hexadecimal digits.
    QTest::addColumn<QString>("how");  // how the key comes to be shown
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("text key at opening") << "open"
                                         << "hello"
                                         << "velt0XYZ-123";
    QTest::newRow("text key again after a hexadecimal form, WEP off and on") << "wep off and on"
                                                                             << "hello"
                                                                             << "velt0XYZ-123";
    QTest::newRow("hexadecimal key after a text key") << "index"
                                                      << "0A1B2C3D4E"
                                                      << "A1B2C3D4EG";
}

void TestPaneNetworks::keyFieldKeepsTheFormOfTheKeyShown()
{
    QFETCH(QString, how);
    QFETCH(QString, shown);
    QFETCH(QString, pasted);
    // Key 0 a text key, key 1 a hexadecimal key.
    auto record = network(QStringLiteral("Lighthouse"), PrivacyWEP);
    QVERIFY(record->wepKey()->setKeyWithString(QStringLiteral("hello"), WepKeyLenAscii40));
    record->setWepKeyIndex(1);
    QVERIFY(record->wepKey()->setKeyWithString(QStringLiteral("0a1b2c3d4e"), WepKeyLenHex40));
    record->setWepKeyIndex(0);
    NetHarness h({record});
    QVERIFY(h.scanned());
    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QVERIFY(h.sheet()->isVisible());
    auto *key = h.w<QLineEdit>("m_editWepKey");
    auto *form = h.w<QComboBox>("m_popWepKeyLength");
    if (how == QLatin1String("wep off and on")) {
        choose(form, form->findData(int(WepKeyLenHex40)));
        h.w<QCheckBox>("m_btnWepEnable")->click();
        h.w<QCheckBox>("m_btnWepEnable")->click();
    } else if (how == QLatin1String("index")) {
        h.w<QCheckBox>("m_btnWepKeyIndexEnable")->click();
        choose(h.w<QComboBox>("m_popWepKeyIndex"), 1);
    }
    QCOMPARE(key->text(), shown);
    // The key shown is acceptable to the validator in force, so the refusal at 1248 comes from the
    // paste alone.
    QVERIFY(key->hasAcceptableInput());
    // Select all followed by insert replaces the whole text. The validator judges the result as a
    // whole and the field keeps the key unchanged.
    key->selectAll();
    key->insert(pasted);  // as a paste over the selection does
    QCOMPARE(key->text(), shown);
    QVERIFY(h.alerts.empty());
    h.pressCancel();
}

// A key the sheet cannot store is said on OK, and the sheet stays open;
// nothing is stored or joined.
void TestPaneNetworks::refusedKeyOnOkIsSaid_data()
{
    // A euro sign has no Latin-1 byte, so the text form refuses it. Four digits against the 26 of
    // a 104-bit hexadecimal key is the wrong length.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("text key with a character outside Latin-1") << int(WepKeyLenAscii40) << QStringLiteral("h\u20acllo")
                                                               << loc("WepKeyWrongFormMsg") << loc("WepKeyTextFormMsg");
    QTest::newRow("short hexadecimal key") << int(WepKeyLenHex104) << QStringLiteral("0a1b")
                                           << loc("WepKeyWrongLengthMsg") << loc("WepKeyCorrectLengthMsg").arg(26);
}

void TestPaneNetworks::refusedKeyOnOkIsSaid()
{
    QFETCH(int, form);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    QFETCH(QString, message);
    NetHarness h;
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    auto *popup = h.w<QComboBox>("m_popWepKeyLength");
    choose(popup, popup->findData(form));
    h.typeKey(typed);
    // The field holds what was typed, so the refusal comes from OK and not from the typing.
    QCOMPARE(h.w<QLineEdit>("m_editWepKey")->text(), typed);
    QVERIFY(h.pressOk());
    QCOMPARE(h.alerts.size(), size_t(1));
    QCOMPARE(h.alerts[0].title, title);
    QCOMPARE(h.alerts[0].message, message);
    // The alert's parent is the sheet, not the pane.
    QCOMPARE(h.alerts[0].parent, h.sheet());
    QVERIFY(h.sheet()->isVisible());
    QVERIFY(h.pane->preferredNets().empty());
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
    h.pressCancel();
}

// The row buttons are on exactly while a row is chosen: a change of the
// list drops the choice, and the buttons go off with it.
void TestPaneNetworks::rowButtonsFollowTheSelection()
{
    NetHarness h({network(QStringLiteral("Harbour")), network(QStringLiteral("Deckchair"))});
    QVERIFY(h.scanned());
    auto *table = h.w<QTableView>("m_tblvPreferredNets");
    // Compares each row button with whether the preferred table has a chosen row, after an action
    // that changes the list.
    const auto buttonsFollow = [&](const char *when) {
        const bool chosen = pane::selectedRow(table) >= 0;
        for (const char *name : {"m_btnPreferredNetConnect", "m_btnPreferredNetProperties", "m_btnPreferredNetRemove"})
            QVERIFY2(h.w<QWidget>(name)->isEnabled() == chosen, qPrintable(QStringLiteral("%1 %2").arg(name, when)));
    };
    // This lambda hides the file's choose for popups within this function.
    const auto choose = [&](int row) {
        h.selectRow("m_tblvPreferredNets", row);
        QTRY_VERIFY(h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled());
    };

    choose(1);
    // Connecting moves Deckchair to the top: Deckchair, Harbour.
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetConnect"), Qt::LeftButton);
    QVERIFY(h.settle());
    QVERIFY(h.connectedTo(QStringLiteral("Deckchair")));
    buttonsFollow("after Connect");

    // Row 1 is now Harbour. OK on its sheet moves it up again, giving the order checked at 1318.
    choose(1);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QVERIFY(h.pressOk());
    QCOMPARE(fileNames(), (QStringList{"Harbour", "Deckchair"}));
    buttonsFollow("after the sheet's OK");

    choose(0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
    QVERIFY(h.pressOk());
    QCOMPARE(h.rows("m_tblvPreferredNets"), 3);
    buttonsFollow("after a new network's OK");

    choose(0);
    // Unselecting and selecting again reloads the pane's lists.
    h.pane->unselect();
    QVERIFY(h.select());
    buttonsFollow("after the pane was selected again");

    // The networks in range: new scan results drop the chosen row.
    QVERIFY(h.scanned());
    h.selectRow("m_tblvAvailableNets", 0);
    auto *connect = h.w<QPushButton>("m_btnAvailableNetConnect");
    QTRY_VERIFY(connect->isEnabled());
    QTest::mouseClick(h.w<QPushButton>("m_btnStartScan"), Qt::LeftButton);
    QTRY_VERIFY(h.w<QPushButton>("m_btnStartScan")->isEnabled());
    QVERIFY(h.settle());
    // After new scan results the button must match whatever selection is left, chosen or not.
    QCOMPARE(connect->isEnabled(), pane::selectedRow(h.w<QTableView>("m_tblvAvailableNets")) >= 0);
}

// Return in the key field ends the typing, not the sheet: the focus moves
// to OK, whose Return then ends it.
void TestPaneNetworks::returnInKeyFieldMovesToOk()
{
    // Return in the key field moves the focus to OK and submits nothing: no join call is made and
    // the sheet stays open. Return on OK then ends the sheet and joins.
    NetHarness h;
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    // The sheet must be the active window, or the key events would not reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(h.sheet()));
    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    QTest::keyClick(h.w<QLineEdit>("m_editWepKey"), Qt::Key_Return);
    QVERIFY(h.settle());
    QVERIFY(h.sheet()->isVisible());
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
    QCOMPARE(h.sheet()->focusWidget(), h.w<QWidget>("m_btnNetPropertiesApply"));
    QTest::keyClick(h.sheet()->focusWidget(), Qt::Key_Return);
    QVERIFY(h.settle());
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(h.connectedTo(QStringLiteral("Lighthouse")));
}

// An alert about the sheet's key is the sheet's: its parent, it takes the
// keyboard, Return (typed where the keyboard is) dismisses it, and the
// focus goes back to the key field.
void TestPaneNetworks::sheetAlertsBelongToTheSheet()
{
    // Four digits make OK raise the real wrong-length box. The focus is moved to the name field
    // first, so the check at the end shows it returning to the key field and not to where it was.
    // The timer records each showing, its parent and whether the keyboard focus lies in the box.
    NetHarness h;
    QVERIFY(h.scanned());
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(QTest::qWaitForWindowActive(h.sheet()));
    h.pane->setAlertRunner(nullptr);  // the real message box
    h.typeKey(QStringLiteral("0a1b"));
    QWidget *key = h.w<QLineEdit>("m_editWepKey");
    h.w<QWidget>("m_editNetName")->setFocus();  // the user went on elsewhere

    QWidget *parent = nullptr;
    bool keyboardInBox = false;
    int shown = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // activeModalWidget can be the sheet itself, so only a visible message box counts as a
        // showing.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        parent = box->parentWidget();
        QWidget *focus = QApplication::focusWidget();
        keyboardInBox = focus && box->isAncestorOf(focus);
        // Return goes to the widget that holds the keyboard focus, so it closes the box only if
        // the box really has the keyboard.
        if (keyboardInBox)
            QTest::keyClick(focus, Qt::Key_Return);
        if (box->isVisible())
            box->done(0);  // Return did not reach it: end it so the test goes on
    });
    poll.start(20);
    QTest::mouseClick(h.w<QPushButton>("m_btnNetPropertiesApply"), Qt::LeftButton);
    poll.stop();
    // One showing exactly: the box closed at the first Return and was not raised twice.
    QCOMPARE(shown, 1);
    QCOMPARE(parent, h.sheet());
    QVERIFY(keyboardInBox);
    QVERIFY(h.sheet()->isVisible());
    QCOMPARE(h.sheet()->focusWidget(), key);
    // Polled, since the application's focus may move back only after the box's window has gone.
    QTRY_COMPARE(QApplication::focusWidget(), key);
    h.pressCancel();
}

// Return on a chosen row connects to it, in either table.
void TestPaneNetworks::returnOnARowConnects_data()
{
    // A row of -1 means the row is looked up by name among the networks in range. The preferred
    // table has a fixed order, so Deckchair is row 1 there.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::newRow("networks in range") << "m_tblvAvailableNets"
                                       << "Harbour" << -1;
    QTest::newRow("preferred networks") << "m_tblvPreferredNets"
                                        << "Deckchair" << 1;
}

void TestPaneNetworks::returnOnARowConnects()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(int, row);
    // Lighthouse comes first and Deckchair second in the stored list. Connecting Deckchair by
    // Return therefore also shows it moving to the top of the file.
    NetHarness h({network(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("0a1b2c3d4e")),
                  network(QStringLiteral("Deckchair"))});
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    const QByteArray tableName = table.toLatin1();
    h.selectRow(tableName.constData(), row >= 0 ? row : h.availableRow(name));
    auto *view = h.w<QTableView>(tableName.constData());
    // The view needs the focus for the Return click to reach its key handling.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(h.settle());
    QVERIFY(h.connectedTo(name));
    // Exactly one join call, so the Return started no second connect.
    QCOMPARE(h.methodsAmong({kVeltoMethodSetSSID}).size(), size_t(1));
    QCOMPARE(fileNames().front(), name);
}

// The ad hoc channel popup offers the channels the card allows (1 to 11
// here); a stored channel outside them stays, marked as not allowed.
void TestPaneNetworks::adHocChannelsAreTheCardsOwn()
{
    // An ad hoc record on channel 13, outside the card's channels 1 to 11. Create offers only the
    // card's channels. The record's sheet adds 13 after them, marked as not allowed; it stays when
    // the channel is untouched and is replaced when another is chosen.
    auto record = network(QStringLiteral("Deckchair"));
    record->setType(NetTypeIBSS);
    record->setChannel(13);  // stored with the record's own list, 1 to 14
    NetHarness h({record});
    QVERIFY(h.scanned());
    // The card's channels are asked for once, during the selection.
    QCOMPARE(h.methodsAmong({kVeltoMethodGetAllowedChannelList}).size(), size_t(1));
    const NetProperties::ChannelList card{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QCOMPARE(*h.pane->snapshot().netProps->allowedChannels(), card);
    auto *channel = h.w<QComboBox>("m_popNetChannel");
    const auto offered = [&] {
        NetProperties::ChannelList out;
        for (int i = 0; i < channel->count(); ++i)
            out.push_back(channel->itemData(i).toInt());
        return out;
    };

    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
    QCOMPARE(offered(), card);
    h.pressCancel();

    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QVERIFY(channel->isEnabled());
    NetProperties::ChannelList withStored = card;
    withStored.push_back(13);
    QCOMPARE(offered(), withStored);
    // The stored channel is the current item, though it is not one the card allows.
    QCOMPARE(channel->currentData().toInt(), 13);
    QCOMPARE(channel->currentText(), loc("ChannelNotAllowed").arg(NetProperties::channelStr(13)));
    QVERIFY(h.pressOk());  // kept as it was when not changed
    QCOMPARE(PreferredNetworks::load().front()->channel(), 13);

    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    // The log is cleared just before the change, so the channel calls collected below come from
    // this OK alone.
    h.sim->resetCalls();
    choose(channel, channel->findData(6));
    QVERIFY(h.pressOk());
    QCOMPARE(PreferredNetworks::load().front()->channel(), 6);
    std::vector<uint32_t> sent;
    // Scalars of every channel call are gathered, so a missing call and an extra call both fail
    // the comparison with the single 6.
    for (const auto &call : h.sim->calls()) {
        if (call.method == kVeltoMethodSetDSChannel)
            sent.insert(sent.end(), call.scalars.begin(), call.scalars.end());
    }
    QCOMPARE(sent, std::vector<uint32_t>{6});
}

QTEST_MAIN(TestPaneNetworks)
#include "pane_networks_test.moc"

void TestPaneNetworks::crowdedPlaceFillsTheTable_data()
{
    // Row names give the count of networks the scenario holds.
    QTest::addColumn<int>("networks");
    QTest::newRow("60: beyond the old list limit") << 60;
    QTest::newRow("250: a station") << 250;
}

// Every network in range is listed, and the loop stays live while the
// table fills.
void TestPaneNetworks::crowdedPlaceFillsTheTable()
{
    // A private directory for the scenario file. The pane is left unselected, so the loop watch
    // can start before the selection's scan begins filling the table.
    QFETCH(int, networks);
    QTemporaryDir dir;
    Options options;
    options.select = false;
    options.scenario = velto::test::writeCrowdedScenario(dir.path().toStdString(), networks);
    Harness h(options);
    QVERIFY(h.ok());
    // Made just before the selection, so the longest gap it reports covers the table filling.
    LoopWatch watch;
    QVERIFY(h.select());
    // Up to 8 s for every network to appear.
    QTRY_COMPARE_WITH_TIMEOUT(h.rows("m_tblvAvailableNets"), networks, 8000);
    QVERIFY(h.settle());
    qInfo("longest event-loop block while %d networks arrived: %lld ms", networks, watch.longestGapMs());
    // Showing a station's list is work of the interface thread itself (about
    // 25 ms in an optimised build), which sanitized code does several times
    // slower.
#ifdef VELTO_SANITIZED
    const qint64 bound = 5 * kLiveLoopMs;
#else
    const qint64 bound = kLiveLoopMs;
#endif
    // The longest block of the event loop must stay below the bound; on failure the measured
    // number is printed.
    QVERIFY2(watch.longestGapMs() < bound, qPrintable(QString::number(watch.longestGapMs())));
    QStringList names;
    for (int r = 0; r < networks; ++r)
        names << h.cell("m_tblvAvailableNets", r);
    // A name carrying the count itself is among the rows, so the list was not cut short.
    QVERIFY(names.contains(QStringLiteral("Flat %1").arg(networks)));
}
