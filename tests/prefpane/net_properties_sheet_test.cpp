// The network properties sheet on its own (no pane, no driver): what Cancel
// puts back into a preferred entry after keys were typed for several
// indexes, and the record copy it keeps for that.
#include "NetPropertiesSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// What one key holds, by value.
struct KeyValues {
    // Compared field by field through the defaulted ==, so keys held in different objects are
    // equal when all four fields match.
    QString text;
    WepKeyDisplayType type = WepKeyLenHex40;
    std::vector<int32_t> bytes;
    QString password;
    bool operator==(const KeyValues &) const = default;
};

KeyValues valuesOf(const std::shared_ptr<WEPKey> &key)
{
    // A null key maps to default values, so a missing key compares equal only to another missing
    // key.
    return key ? KeyValues{key->keyAsString(), key->displayType(), key->key(), key->applePassword()} : KeyValues{};
}

// The four keys of a record, leaving its index as it was.
std::vector<KeyValues> keysOf(NetProperties &record)
{
    // wepKey() returns the key at the current index, so each index is visited in turn and the
    // original index is put back at the end.
    const int32_t index = record.wepKeyIndex();
    std::vector<KeyValues> out;
    for (int i = 0; i < NetProperties::kNumWepKeys; ++i) {
        record.setWepKeyIndex(i);
        out.push_back(valuesOf(record.wepKey()));
    }
    record.setWepKeyIndex(index);
    return out;
}

void setKey(NetProperties &record, int index, const QString &text, WepKeyDisplayType type)
{
    record.setWepKeyIndex(index);
    // Inside this helper a failing QVERIFY returns only from the helper, not from the calling
    // test.
    QVERIFY(record.wepKey()->setKeyWithString(text, type));
}

// A WEP entry with a key of each kind: hexadecimal, text, a network
// password, and a hexadecimal key that keeps the password it was made from.
std::shared_ptr<NetProperties> entryWithFourKinds()
{
    auto r = std::make_shared<NetProperties>();
    r->setName(QStringLiteral("Lighthouse"));
    r->setPrivacy(PrivacyWEP);
    setKey(*r, 0, QStringLiteral("0A1B2C3D4E"), WepKeyLenHex40);
    setKey(*r, 1, QStringLiteral("hello"), WepKeyLenAscii40);
    setKey(*r, 2, QStringLiteral("correct horse"), WepKeyLenApplePassword);
    setKey(*r, 3, QStringLiteral("kept password"), WepKeyLenApplePassword);
    // Index 3 first gets a password and then a hexadecimal key over it; deepCopySharesNothing
    // expects the password to remain in that key.
    setKey(*r, 3, QStringLiteral("FFEEDDCCBB"), WepKeyLenHex40);
    // Index 0 is restored, so the sheet opens on the first key.
    r->setWepKeyIndex(0);
    return r;
}

}  // namespace

class TestNetPropertiesSheet : public QObject {
    Q_OBJECT
private slots:
    void deepCopySharesNothing();
    void cancelRestoresEveryKey_data();
    void cancelRestoresEveryKey();

private:
    template <typename T> T *w(NetPropertiesSheet &sheet, const char *name)
    {
        return sheet.findChild<T *>(QString::fromLatin1(name));
    }
    void choose(QComboBox *popup, int index)
    {
        popup->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted here to run the
        // sheet's handler as a user's choice would.
        emit popup->activated(index);
    }
    void type(NetPropertiesSheet &sheet, const QString &text)
    {
        auto *edit = w<QLineEdit>(sheet, "m_editWepKey");
        // The field is cleared first, so the typed text replaces the key rather than adding to it.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

void TestNetPropertiesSheet::deepCopySharesNothing()
{
    auto r = entryWithFourKinds();
    r->setBSSID(QStringLiteral("00:0A:95:00:00:01"));
    r->setType(NetTypeIBSS);
    r->setChannel(6);
    r->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 6, 11}));
    r->setDataRate(5);
    r->setUseWepKeyIndex(true);
    r->setWepKeyIndex(2);
    r->setSignalStrengthDb(-40);
    r->setLinkQuality(9);
    r->setLinkState(LinkStateConnected);

    const auto c = r->deepCopy();
    QVERIFY(c && c != r);
    QCOMPARE(c->name(), r->name());
    QCOMPARE(c->bssid(), r->bssid());
    QCOMPARE(c->type(), r->type());
    QCOMPARE(c->channel(), r->channel());
    QCOMPARE(*c->allowedChannels(), *r->allowedChannels());
    QCOMPARE(c->dataRate(), r->dataRate());
    QCOMPARE(c->privacy(), r->privacy());
    QCOMPARE(c->wepKeyIndex(), 2);
    QCOMPARE(c->useWepKeyIndex(), true);
    QCOMPARE(c->signalStrengthDb(), r->signalStrengthDb());
    QCOMPARE(c->linkQuality(), r->linkQuality());
    QCOMPARE(c->linkState(), r->linkState());
    const auto keys = keysOf(*r);
    QVERIFY(keysOf(*c) == keys);
    QCOMPARE(keys[3].password, QStringLiteral("kept password"));

    // Changing the copy leaves the original as it was.
    for (int i = 0; i < NetProperties::kNumWepKeys; ++i) {
        c->setWepKeyIndex(i);
        r->setWepKeyIndex(i);
        // The pointers differ at every index, so the copy owns its own WEPKey objects; writing to
        // them must leave the original's keys as they were.
        QVERIFY(c->wepKey() != r->wepKey());
        QVERIFY(c->wepKey()->setKeyWithString(QStringLiteral("abcde"), WepKeyLenAscii40));
    }
    // Growing the copy's channel list must leave the original at {1, 6, 11}, which shows the list
    // itself was copied and not shared.
    c->allowedChannels()->push_back(13);
    QVERIFY(keysOf(*r) == keys);
    QCOMPARE(*r->allowedChannels(), (NetProperties::ChannelList{1, 6, 11}));

    r->setAllowedChannels(nullptr);
    // A null channel list stays null in the copy.
    QVERIFY(!r->deepCopy()->allowedChannels());
}

void TestNetPropertiesSheet::cancelRestoresEveryKey_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("window closed") << "close";
}

// Keys typed for three indexes are stored into the entry's own key objects
// as the index changes; Cancel must put every one of them back.
void TestNetPropertiesSheet::cancelRestoresEveryKey()
{
    QFETCH(QString, ending);
    QWidget window;
    std::vector<pane::Alert> alerts;
    NetPropertiesSheet sheet(
        [&](const pane::Alert &alert) {
            alerts.push_back(alert);
            return 0;
        },
        &window);
    sheet.loadPopups();
    window.show();
    QSignalSpy accepted(&sheet, &NetPropertiesSheet::prefNetPropsAccepted);

    const auto record = entryWithFourKinds();
    const auto before = keysOf(*record);
    // The sheet gets the entry itself together with a deep copy taken before any edit; cancelling
    // restores from that copy.
    sheet._showPreferredNetPropertiesSheet(record, record->deepCopy());
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *form = w<QComboBox>(sheet, "m_popWepKeyLength");
    auto *index = w<QComboBox>(sheet, "m_popWepKeyIndex");
    w<QCheckBox>(sheet, "m_btnWepKeyIndexEnable")->click();
    type(sheet, QStringLiteral("1122334455"));
    // Each change of index stores the key typed for the previous index: 1122334455 into index 0,
    // 26 'c' as a 104-bit key into index 1, and "new password" into index 3 when index 2 is
    // chosen.
    choose(index, 1);
    choose(form, form->findData(int(WepKeyLenHex104)));
    type(sheet, QString(26, QLatin1Char('c')));
    choose(index, 3);
    choose(form, form->findData(int(WepKeyLenApplePassword)));
    type(sheet, QStringLiteral("new password"));
    choose(index, 2);
    // WEP is switched off as well, so after cancelling, privacy must be back to WEP.
    w<QCheckBox>(sheet, "m_btnWepEnable")->click();
    // The edits reached the entry itself.
    QVERIFY(alerts.empty());
    QCOMPARE(record->wepKeyIndex(), 2);
    const auto edited = keysOf(*record);
    QCOMPARE(edited[0].text, QStringLiteral("1122334455"));
    QCOMPARE(edited[1].type, WepKeyLenHex104);
    QCOMPARE(edited[3].password, QStringLiteral("new password"));

    if (ending == QLatin1String("cancel"))
        QTest::mouseClick(w<QPushButton>(sheet, "m_btnNetPropertiesCancel"), Qt::LeftButton);
    else if (ending == QLatin1String("escape"))
        QTest::keyClick(&sheet, Qt::Key_Escape);
    else
        sheet.close();
    QVERIFY(!sheet.isVisible());
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!sheet.pendingNetProps());
    // All four keys, index 0, useWepKeyIndex off and WEP privacy must match the state from before
    // the sheet opened, whichever way it was dismissed.
    QVERIFY(keysOf(*record) == before);
    QCOMPARE(record->wepKeyIndex(), 0);
    QVERIFY(!record->useWepKeyIndex());
    QCOMPARE(record->privacy(), PrivacyWEP);
}

QTEST_MAIN(TestNetPropertiesSheet)
#include "net_properties_sheet_test.moc"
