// The pane's switch for the tray item's notifications: it shows the
// settings file both front ends read when the pane is selected, and a click
// stores the choice at once.
#include "PaneHarness.h"

#include "velto/UserSettings.h"

#include <QCheckBox>

using pane_test::Harness;
using pane_test::Options;

class TestPaneNotifications : public QObject {
    Q_OBJECT
private slots:
    void checkBoxFollowsAndWritesTheSettingsFile();
};

void TestPaneNotifications::checkBoxFollowsAndWritesTheSettingsFile()
{
    Options options;
    options.select = false;
    Harness h(options);
    QVERIFY(UserSettings::setNotificationsEnabled(false));
    QVERIFY(h.select());
    auto *box = h.w<QCheckBox>("m_btnNotifications");
    QVERIFY(box);
    QCOMPARE(box->text(), CVNVeltoPrefPane::localizedString(QStringLiteral("NotificationsOption")));
    QVERIFY(box->isVisible() && box->isEnabled());
    QVERIFY(!box->isChecked());

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(UserSettings::notificationsEnabled());
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(!UserSettings::notificationsEnabled());

    // Changed meanwhile by another program: shown at the next selection.
    h.pane->unselect();
    QVERIFY(UserSettings::setNotificationsEnabled(true));
    QVERIFY(h.select());
    QVERIFY(box->isChecked());
    // The file goes where VeltoStatus reads it.
    QCOMPARE(UserSettings::defaultPath(), h.home.filePath(QStringLiteral(".config/velto/Velto.conf")));
}

QTEST_MAIN(TestPaneNotifications)
#include "pane_notifications_test.moc"
