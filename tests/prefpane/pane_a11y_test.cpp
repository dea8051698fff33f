// What a screen reader reads of the pane, through Qt's accessibility
// interfaces (what Qt's AT-SPI bridge sends on): each value label is read as
// the value it shows, whole even when cut short on screen, with its field's
// title as its description and the title label beside it as its label.
// Qt sends no change events without an active bridge, which the offscreen
// platform lacks: tests/desktop/pane_screen_reader_test hears them over
// AT-SPI.
#include "PaneHarness.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>

using pane_test::essNetwork;
using pane_test::Harness;

namespace {

QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

struct ValueField {
    const char *value;
    const char *title;  // the label beside it
    const char *description;
};

const ValueField kValueFields[] = {
    {"m_txtCurrName", "lblCurrName", "Current network name"},
    {"m_txtCurrType", "lblCurrType", "Current network type"},
    {"m_txtCurrChannel", "lblCurrChannel", "Current channel"},
    {"m_txtCurrLinkState", "lblCurrLinkState", "Link state"},
    {"m_txtInfoMacAddress", "lblInfoMac", "MAC address"},
    {"m_txtInfoPrimaryFirmware", "lblInfoPrimary", "Primary firmware version"},
    {"m_txtInfoSecondaryFirmware", "lblInfoSecondary", "Secondary firmware version"},
    {"m_txtInfoDriverVersion", "lblInfoDriver", "Driver version"},
};

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

bool labelledBy(QObject *object, QObject *title)
{
    const auto relations = accessible(object)->relations(QAccessible::Label);
    return std::any_of(relations.begin(), relations.end(),
                       [title](const auto &relation) { return relation.first->object() == title; });
}

}  // namespace

class TestPaneA11y : public QObject {
    Q_OBJECT
private slots:
    void valuesAreReadWithTheirTitles();
    void valueCutShortIsReadWhole();
};

void TestPaneA11y::valuesAreReadWithTheirTitles()
{
    Harness h;
    QVERIFY(h.ok());
    const auto harbour = essNetwork(QStringLiteral("Harbour"), PrivacyNONE);
    QVERIFY(h.onDriver<bool>([harbour](VeltoNIC &nic) { return nic.connectTo(*harbour); }));
    QTRY_COMPARE_WITH_TIMEOUT(nameOf(h.w<QLabel>("m_txtCurrName")), QStringLiteral("Harbour"), 5000);
    QTRY_COMPARE(nameOf(h.w<QLabel>("m_txtCurrLinkState")), NetProperties::linkStateStr(LinkStateConnected));
    QCOMPARE(nameOf(h.w<QLabel>("m_txtInfoMacAddress")), QStringLiteral("00:0A:95:5E:71:02"));
    for (const ValueField &field : kValueFields) {
        auto *value = h.w<QLabel>(field.value);
        auto *title = h.w<QLabel>(field.title);
        QVERIFY2(value && title, field.value);
        QCOMPARE(accessible(value)->role(), QAccessible::StaticText);
        // What the label shows (nothing here is long enough to be cut short).
        QCOMPARE(nameOf(value), value->text());
        QCOMPARE(accessible(value)->text(QAccessible::Description), QString::fromLatin1(field.description));
        QVERIFY2(labelledBy(value, title), field.value);
    }
    // The signal bar: its level as its value, its title as its label.
    auto *bar = h.w<QProgressBar>("m_pbarCurrSignalStrength");
    QVERIFY(accessible(bar)->valueInterface());
    QCOMPARE(accessible(bar)->valueInterface()->currentValue().toInt(),
             h.pane->snapshot().netProps->signalStrengthPct());
    QVERIFY(accessible(bar)->valueInterface()->currentValue().toInt() > 0);
    QVERIFY(labelledBy(bar, h.w<QLabel>("lblCurrSignal")));
    // The status message: what it says, and what it is; with nothing to
    // say it is not there to be read (Qt would name it after its group).
    auto *message = h.w<QLabel>("m_txtStatusMessage");
    QCOMPARE(accessible(message)->text(QAccessible::Description), QStringLiteral("Status message"));
    QCOMPARE(message->text(), QString());
    QVERIFY(accessible(message)->state().invisible);
    const auto wrongKey = essNetwork(QStringLiteral("Lighthouse"), PrivacyWEP, QStringLiteral("ffffffffff"));
    h.onDriver<bool>([wrongKey](VeltoNIC &nic) { return nic.connectTo(*wrongKey); });
    QTRY_COMPARE_WITH_TIMEOUT(nameOf(message), loc("DecryptionBad"), 5000);
    QVERIFY(!accessible(message)->state().invisible);
}

// A value wider than its label is cut short on screen; a screen reader
// still reads all of it.
void TestPaneA11y::valueCutShortIsReadWhole()
{
    Harness h;
    QVERIFY(h.ok());
    auto *mac = h.w<QLabel>("m_txtInfoMacAddress");
    QTRY_COMPARE_WITH_TIMEOUT(nameOf(mac), QStringLiteral("00:0A:95:5E:71:02"), 5000);
    mac->setFixedWidth(mac->fontMetrics().horizontalAdvance(QStringLiteral("00:0A:95")));
    QTRY_VERIFY(mac->text().endsWith(QChar(0x2026)));
    QCOMPARE(nameOf(mac), QStringLiteral("00:0A:95:5E:71:02"));
    QCOMPARE(mac->toolTip(), QStringLiteral("00:0A:95:5E:71:02"));
}

QTEST_MAIN(TestPaneA11y)
#include "pane_a11y_test.moc"
