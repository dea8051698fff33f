// The pane's anchor "network:NAME" (velto-prefs --reveal, as the tray item
// asks for it): the network is selected in the table of networks in range
// and, when its WEP key is not known, the properties sheet opens for it as
// Connect opens it. Nothing is joined. Against the simulated adaptor (demo
// scenario: "Harbour" open, "Lighthouse" WEP, "Deckchair" ad hoc).
#include "PaneCommon.h"
#include "PaneHarness.h"

#include <QDialog>
#include <QLineEdit>

using pane_test::Harness;
using pane_test::Options;

namespace {

std::shared_ptr<NetProperties> network(const QString &name, Privacy privacy = PrivacyNONE, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setPrivacy(privacy);
    if (!hexKey.isEmpty())
        r->wepKey()->setKeyWithString(hexKey, WepKeyLenHex40);
    return r;
}

Options unselected()
{
    Options o;
    o.select = false;
    return o;
}

}  // namespace

class TestPaneReveal : public QObject {
    Q_OBJECT
private slots:
    void revealSelectsAndAsksForAMissingKey_data();
    void revealSelectsAndAsksForAMissingKey();
    void revealOfANetworkAlreadyShown();
};

void TestPaneReveal::revealSelectsAndAsksForAMissingKey_data()
{
    QTest::addColumn<QString>("preferred");  // "", "open" or "key": how "Lighthouse" is stored
    QTest::addColumn<QString>("revealed");
    QTest::addColumn<bool>("sheet");
    QTest::newRow("WEP, not preferred") << ""
                                        << "Lighthouse" << true;
    QTest::newRow("WEP, preferred without key") << "open"
                                                << "Lighthouse" << true;
    QTest::newRow("WEP, preferred with key") << "key"
                                             << "Lighthouse" << false;
    QTest::newRow("open network") << ""
                                  << "Harbour" << false;
    QTest::newRow("not in range") << ""
                                  << "Nowhere" << false;
}

void TestPaneReveal::revealSelectsAndAsksForAMissingKey()
{
    QFETCH(QString, preferred);
    QFETCH(QString, revealed);
    QFETCH(bool, sheet);
    Harness h(unselected());
    if (preferred == QLatin1String("open"))
        PreferredNetworks::save({network(QStringLiteral("Lighthouse"))});
    else if (preferred == QLatin1String("key"))
        PreferredNetworks::save({network(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("0a1b2c3d4e"))});
    QVERIFY(h.select());
    // Asked for while the selection's scan runs: answered by its results.
    QVERIFY(h.pane->isScanning());
    h.pane->reveal(QStringLiteral("network:") + revealed);
    QVERIFY(!h.pane->netPropertiesSheet()->isVisible());
    QTRY_VERIFY(!h.pane->isScanning());
    QVERIFY(h.settle());

    auto *table = h.w<QTableView>("m_tblvAvailableNets");
    const int row = pane::selectedRow(table);
    QCOMPARE(row >= 0 ? h.cell("m_tblvAvailableNets", row) : QString(),
             revealed == QLatin1String("Nowhere") ? QString() : revealed);
    QCOMPARE(h.pane->netPropertiesSheet()->isVisible(), sheet);
    if (sheet) {
        QCOMPARE(h.pane->pendingNetProps()->name(), revealed);
        QCOMPARE(h.pane->pendingNetProps()->privacy(), PrivacyWEP);
        QVERIFY(h.w<QLineEdit>("m_editWepKey")->isEnabled());
    }
    QVERIFY(h.methodsAmong({kVeltoMethodSetSSID, kVeltoMethodSetWEPKey}).empty());
}

void TestPaneReveal::revealOfANetworkAlreadyShown()
{
    Harness h;
    QTRY_COMPARE(h.rows("m_tblvAvailableNets"), 3);
    QVERIFY(h.settle());
    h.pane->reveal(QStringLiteral("network:Lighthouse"));
    // At once, without another scan.
    QVERIFY(h.pane->netPropertiesSheet()->isVisible());
    QCOMPARE(h.pane->pendingNetProps()->name(), QStringLiteral("Lighthouse"));
    // Anchors of other kinds are not the pane's: nothing happens.
    h.pane->netPropertiesSheet()->reject();
    h.pane->reveal(QStringLiteral("Lighthouse"));
    h.pane->reveal(QStringLiteral("sheet:Lighthouse"));
    QVERIFY(!h.pane->netPropertiesSheet()->isVisible());
}

QTEST_MAIN(TestPaneReveal)
#include "pane_reveal_test.moc"
