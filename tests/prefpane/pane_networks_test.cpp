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

using pane_test::Harness;
using pane_test::kLiveLoopMs;
using pane_test::LoopWatch;
using pane_test::Options;

namespace {

QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

std::shared_ptr<NetProperties> network(const QString &name, Privacy privacy = PrivacyNONE, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setPrivacy(privacy);
    if (!hexKey.isEmpty())
        r->wepKey()->setKeyWithString(hexKey, WepKeyLenHex40);
    return r;
}

QStringList names(const PreferredNetworks::List &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r->name();
    return out;
}

QStringList fileNames()
{
    return names(PreferredNetworks::load());
}

void choose(QComboBox *popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// A harness whose preferred networks file holds `list` before selection.
struct NetHarness : Harness {
    static Options unselected(bool plugged = true)
    {
        Options o;
        o.select = false;
        o.plugged = plugged;
        return o;
    }
    explicit NetHarness(const PreferredNetworks::List &list = {}, bool plugged = true) : Harness(unselected(plugged))
    {
        if (!list.empty())
            PreferredNetworks::save(list);
        select();
    }
    // Waits for the scans of the selection, so that the table is filled
    // (and no later result empties it again).
    bool scanned()
    {
        return QTest::qWaitFor(
            [&] { return !pane->isScanStarted() && !pane->isScanning() && rows("m_tblvAvailableNets") == 3; }, 5000);
    }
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
        if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 5000))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return settle();
    }

    bool connectedTo(const QString &name)
    {
        return state().find("\"ssid\": \"" + name.toStdString() + "\"") != std::string::npos;
    }
    QDialog *sheet() const { return pane->netPropertiesSheet(); }
    // OK, and what it started on the driver thread waited for.
    bool pressOk()
    {
        QTest::mouseClick(w<QPushButton>("m_btnNetPropertiesApply"), Qt::LeftButton);
        return settle();
    }
    void pressCancel() { QTest::mouseClick(w<QPushButton>("m_btnNetPropertiesCancel"), Qt::LeftButton); }
    void typeKey(const QString &text)
    {
        auto *edit = w<QLineEdit>("m_editWepKey");
        edit->clear();
        QTest::keyClicks(edit, text);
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
    void crowdedPlaceFillsTheTable_data();
    void crowdedPlaceFillsTheTable();
};

void TestPaneNetworks::connectNewOpenNetwork()
{
    NetHarness h;
    QVERIFY(h.Harness::ok());
    QVERIFY(h.scanned());
    QVERIFY(fileNames().isEmpty());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Harbour")));
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(names(h.pane->preferredNets()), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
    QCOMPARE(h.rows("m_tblvPreferredNets"), 1);
    const auto stored = PreferredNetworks::load().front();
    QCOMPARE(stored->channel(), 6);
    QCOMPARE(stored->type(), NetTypeESS);
    QCOMPARE(stored->privacy(), PrivacyNONE);
    QVERIFY(stored->allowedChannels());
    // The allowed channels of the controller's current record.
    QCOMPARE(*stored->allowedChannels(), *h.pane->snapshot().netProps->allowedChannels());
}

void TestPaneNetworks::doubleClickConnects()
{
    NetHarness h;
    QVERIFY(h.scanned());
    auto *view = h.w<QTableView>("m_tblvAvailableNets");
    const QPoint at = view->visualRect(view->model()->index(h.availableRow(QStringLiteral("Harbour")), 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(h.settle());
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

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
    h.typeKey(QStringLiteral("0a1b2c3d4"));
    QVERIFY(h.pressOk());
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
    const auto stored = PreferredNetworks::load().front();
    QCOMPARE(stored->privacy(), PrivacyWEP);
    QCOMPARE(stored->wepKey()->keyAsString(), QStringLiteral("0A1B2C3D4E"));
    QCOMPARE(stored->dataRate(), 11);
    QCOMPARE(stored->signalStrengthDb(), -100);
    QVERIFY(h.connectedTo(QStringLiteral("Lighthouse")));
    QTRY_VERIFY(h.state().find("\"decryptionGood\": true") != std::string::npos);
}

void TestPaneNetworks::cancelNewWepNetworkStoresNothing()
{
    NetHarness h;
    QVERIFY(h.scanned());
    h.sim->resetCalls();
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    std::weak_ptr<NetProperties> record = h.pane->pendingNetProps();
    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    h.pressCancel();
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(record.expired());  // the new record is gone
    QVERIFY(h.pane->preferredNets().empty());
    QVERIFY(!QFile::exists(PreferredNetworks::defaultPath()));
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID}).empty());
}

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
    const auto firstLoaded = h.pane->preferredNets()[1];
    QVERIFY(h.connectAvailable(network));
    QVERIFY(!h.sheet()->isVisible());
    QVERIFY(h.connectedTo(network));
    QCOMPARE(names(h.pane->preferredNets()), orderAfter);
    QCOMPARE(fileNames(), orderAfter);
    if (network == QLatin1String("Lighthouse")) {
        QCOMPARE(h.pane->preferredNets().front(), firstLoaded);
        QTRY_VERIFY(h.state().find("\"decryptionGood\": true") != std::string::npos);
    }
}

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
    QCOMPARE(lighthouse->privacy(), PrivacyNONE);
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"Harbour", "Lighthouse"}));
    // Again, completed with the key: moved to the top and connected.
    QVERIFY(h.connectAvailable(QStringLiteral("Lighthouse")));
    QVERIFY(h.sheet()->isVisible());
    h.typeKey(QStringLiteral("0a1b2c3d4e"));
    QVERIFY(h.pressOk());
    QVERIFY(!h.sheet()->isVisible());
    QCOMPARE(fileNames(), (QStringList{"Lighthouse", "Harbour"}));
    QCOMPARE(PreferredNetworks::load().front()->privacy(), PrivacyWEP);
    QVERIFY(h.connectedTo(QStringLiteral("Lighthouse")));
}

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
        QCOMPARE(h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled(), plugged);
        QVERIFY(h.w<QWidget>("m_btnPreferredNetProperties")->isEnabled());
        QVERIFY(h.w<QWidget>("m_btnPreferredNetRemove")->isEnabled());
        QVERIFY(!h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled());
        h.pane->availableNetTableWasClicked();
        QVERIFY(h.settle());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetConnect")->isEnabled());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetProperties")->isEnabled());
        QVERIFY(!h.w<QWidget>("m_btnPreferredNetRemove")->isEnabled());
        QCOMPARE(h.w<QWidget>("m_btnAvailableNetConnect")->isEnabled(), plugged);
    }
}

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
    QCOMPARE(h.w<QLineEdit>("m_editNetName")->text(), QStringLiteral("networkName"));
    QVERIFY(h.w<QLineEdit>("m_editNetName")->isEnabled());
    QCOMPARE(h.w<QComboBox>("m_popNetType")->currentData().toInt(), int(NetTypeESS));
    auto *channel = h.w<QComboBox>("m_popNetChannel");
    QVERIFY(!channel->isEnabled());
    const auto allowed = h.pane->snapshot().netProps->allowedChannels();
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
    for (const char *name : {"m_btnPreferredNetConnect", "m_btnPreferredNetProperties", "m_btnPreferredNetRemove"})
        QVERIFY2(!h.w<QWidget>(name)->isEnabled(), name);
}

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
    poll.stop();
    QCOMPARE(shownText, loc("AreYouSureMsg").arg(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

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

void TestPaneNetworks::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, result);
    NetHarness h({network("A"), network("B"), network("C"), network("D")});
    QFile::remove(PreferredNetworks::defaultPath());
    QVERIFY(h.pane->_movePrefNetFrom(from, to));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), result);
    QCOMPARE(fileNames().join(QString()), result);  // rewritten even when unchanged
    QCOMPARE(h.cell("m_tblvPreferredNets", 0), result.left(1));
}

void TestPaneNetworks::moveRefusesIndexesOutsideList()
{
    NetHarness h({network("A"), network("B")});
    for (const auto &[from, to] : std::vector<std::pair<int, int>>{{2, 0}, {-1, 0}, {0, 3}, {0, -1}, {7, 1}})
        QVERIFY(!h.pane->_movePrefNetFrom(from, to));
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"A", "B"}));
}

void TestPaneNetworks::networkNamedNoneSurvivesMove()
{
    NetHarness h({network("A"), network("none"), network("C")});
    QVERIFY(h.pane->_movePrefNetFrom(1, 0));
    QCOMPARE(names(h.pane->preferredNets()), (QStringList{"none", "A", "C"}));
    QVERIFY(h.pane->_movePrefNetFrom(0, 3));
    QCOMPARE(fileNames(), (QStringList{"A", "C", "none"}));
}

void TestPaneNetworks::dragAndDropThroughModel()
{
    NetHarness h({network("A"), network("B"), network("C"), network("D")});
    QVERIFY(h.scanned());
    auto *model = h.w<QTableView>("m_tblvPreferredNets")->model();
    const QString type = QString::fromLatin1(CVNVeltoPrefPane::kPrefNetPboardType);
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
    QVERIFY(model->dropMimeData(first.get(), Qt::CopyAction, -1, -1, {}));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("DBCA"));

    // Stale, foreign and missing data are refused.
    QMimeData stale;
    std::unique_ptr<QMimeData> encoded(model->mimeData({model->index(3, 0)}));
    QByteArray bytes = encoded->data(type);
    bytes[3] = char(9);  // row 9 of four
    stale.setData(type, bytes);
    QVERIFY(!model->dropMimeData(&stale, Qt::CopyAction, 0, 0, {}));
    QMimeData foreign;
    foreign.setData(type, QByteArrayLiteral("not a row"));
    QVERIFY(!model->dropMimeData(&foreign, Qt::CopyAction, 0, 0, {}));
    QMimeData other;
    other.setText(QStringLiteral("3"));
    QVERIFY(!model->canDropMimeData(&other, Qt::CopyAction, 0, 0, {}));
    QVERIFY(!model->dropMimeData(&other, Qt::CopyAction, 0, 0, {}));
    QCOMPARE(names(h.pane->preferredNets()).join(QString()), QStringLiteral("DBCA"));

    // The table of networks in range starts no drag.
    auto *available = h.w<QTableView>("m_tblvAvailableNets")->model();
    QCOMPARE(available->mimeData({available->index(0, 0)}), nullptr);
    QVERIFY(!h.w<QTableView>("m_tblvAvailableNets")->dragEnabled());
}

void TestPaneNetworks::drawerToggle()
{
    NetHarness h;
    auto *drawer = h.pane->preferredNetsDrawer();
    auto *button = h.w<QPushButton>("m_btnShowPreferredNets");
    QCOMPARE(drawer->state(), PrefNetsDrawer::Closed);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(drawer->state(), PrefNetsDrawer::Opening);
    QCOMPARE(button->text(), loc("ButtonLabelClosePreferredNetDrawer"));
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
    h.typeKey(QStringLiteral("ABCDEF0123"));
    choose(index, 2);
    QCOMPARE(record->wepKeyIndex(), 2);
    QCOMPARE(key->text(), QStringLiteral("hello"));
    QCOMPARE(form->currentData().toInt(), int(WepKeyLenAscii40));
    QCOMPARE(h.pane->wepKeyFormatter()->format(), WepKeyLenAscii40);
    record->setWepKeyIndex(0);
    QCOMPARE(record->wepKey()->keyAsString(), QStringLiteral("ABCDEF0123"));
    record->setWepKeyIndex(2);

    // A key form change empties the field and changes what may be typed.
    choose(form, form->findData(int(WepKeyLenHex104)));
    QCOMPARE(key->text(), QString());
    QCOMPARE(h.pane->wepKeyFormatter()->format(), WepKeyLenHex104);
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

void TestPaneNetworks::popupsKeepValueWithoutItem()
{
    // Channel 14 outside the allowed list, and a type no item stands for.
    auto record = network(QStringLiteral("Harbour"));
    record->setChannel(14);
    record->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 6, 11}));
    record->setType(NetTypeUNKNOWN);
    NetHarness h({record});
    QVERIFY(h.scanned());
    for (int round = 0; round < 2; ++round) {
        h.selectRow("m_tblvPreferredNets", 0);
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
        QCOMPARE(h.w<QComboBox>("m_popNetChannel")->currentText(), NetProperties::channelStr(14));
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

    QVERIFY(finished.wait(5000));
    QVERIFY(h.settle());
    QVERIFY(!h.pane->isConnecting());
    QCOMPARE(h.text("m_txtStatusMessage"), QString());
    QVERIFY(availableConnect->isEnabled());  // the row chosen meanwhile
    QCOMPARE(h.methodsAmong({kVeltoMethodSetSSID}).size(), size_t(1));
    QVERIFY(h.connectedTo(QStringLiteral("Harbour")));
    QCOMPARE(fileNames(), QStringList{QStringLiteral("Harbour")});
}

// What the driver refuses in a connect is said in the status area, and a
// status tick does not wipe it.
void TestPaneNetworks::connectFailuresAreSaid_data()
{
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
    QVERIFY(h.tick());
    QCOMPARE(h.text("m_txtStatusMessage"), expected);
}

// The scan waits for its results: a busy bar and "Scanning…" beside the scan
// button meanwhile, gone with the results.
void TestPaneNetworks::scanShowsItRuns()
{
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
    QCOMPARE(bar->maximum(), 0);  // no progress to tell: it moves on its own
    QCOMPARE(bar->accessibleName(), loc("ScanBusyName"));
    QVERIFY(words->isVisible());
    QCOMPARE(words->text(), loc("Scanning"));
    QTRY_VERIFY_WITH_TIMEOUT(h.w<QPushButton>("m_btnStartScan")->isEnabled(), 5000);
    QVERIFY(!bar->isVisible());
    QVERIFY(!words->isVisible());
    QCOMPARE(h.rows("m_tblvAvailableNets"), 3);
}

QTEST_MAIN(TestPaneNetworks)
#include "pane_networks_test.moc"

void TestPaneNetworks::crowdedPlaceFillsTheTable_data()
{
    QTest::addColumn<int>("networks");
    QTest::newRow("60: beyond the old list limit") << 60;
    QTest::newRow("250: a station") << 250;
}

// Every network in range is listed, and the loop stays live while the
// table fills.
void TestPaneNetworks::crowdedPlaceFillsTheTable()
{
    QFETCH(int, networks);
    QTemporaryDir dir;
    Options options;
    options.select = false;
    options.scenario = velto::test::writeCrowdedScenario(dir.path().toStdString(), networks);
    Harness h(options);
    QVERIFY(h.ok());
    LoopWatch watch;
    QVERIFY(h.select());
    QTRY_COMPARE_WITH_TIMEOUT(h.rows("m_tblvAvailableNets"), networks, 8000);
    QVERIFY(h.settle());
    QVERIFY2(watch.longestGapMs() < kLiveLoopMs, qPrintable(QString::number(watch.longestGapMs())));
    QStringList names;
    for (int r = 0; r < networks; ++r)
        names << h.cell("m_tblvAvailableNets", r);
    QVERIFY(names.contains(QStringLiteral("Flat %1").arg(networks)));
}
