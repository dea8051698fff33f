// The host window drives the pane from its visibility: didSelect once shown,
// willUnselect before hidden or closed, exactly once per showing, and the
// pane destroyed (unselected first) before its plug-in goes.
#include "TestBundle.h"

#include <PaneHostWindow.h>
#include <velto/PreferencePane.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velto::PaneHostWindow;

namespace {

// The whole line the test pane logs for a selection made while its view is visible; it can be
// compared exactly because it holds no changing count.
const QString kSelected = QStringLiteral("didSelect visible=1");

// "willUnselect visible=1 ticks=N" -> true when the view was still visible.
bool unselectedWhileVisible(const QString &line)
{
    // Only the prefix is matched, because the tick count after "ticks=" depends on how long the
    // pane stayed selected.
    return line.startsWith(QLatin1String("willUnselect visible=1 ticks="));
}

}  // namespace

class PaneHostWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void showHideCloseDriveSelection();
    void destroyingAShownWindowUnselectsFirst();
    void timersRunAndFirstStatusIsRelayedOnce();
    void openingIntoAShownWindowReplacesThePane();
    void failedOpenLeavesNoPane();

private:
    // Reads the file back on each call, so every check sees the lines written up to that moment.
    QStringList log() const { return readPaneLog(m_logPath); }

    QTemporaryDir m_dir;
    QString m_logPath;
    int m_run = 0;
};

void PaneHostWindowTest::init()
{
    QVERIFY(m_dir.isValid());
    // init runs before each test function, so each one gets its own file (pane-1.log, then
    // pane-2.log) and one test's lines never count in the next.
    m_logPath = m_dir.filePath(QStringLiteral("pane-%1.log").arg(++m_run));
    qputenv("VELTO_TEST_PANE_LOG", m_logPath.toUtf8());
}

void PaneHostWindowTest::showHideCloseDriveSelection()
{
    PaneHostWindow window;
    QVERIFY2(window.openBundle(QStringLiteral(VELTO_TEST_BUNDLE)), qPrintable(window.errorString()));
    velto::PreferencePane *pane = window.pane();
    QVERIFY(pane);
    QCOMPARE(window.windowTitle(), QStringLiteral("Velto Test"));
    QCOMPARE(window.centralWidget(), pane->mainView());
    QCOMPARE(pane->hostWindow(), &window);
    // Opening only constructs the pane; nothing is selected until the window is shown.
    QCOMPARE(log(), QStringList{"construct"});

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The log now holds construct and didSelect.
    QCOMPARE(log().size(), 2);
    QCOMPARE(log().at(1), kSelected);
    window.show();  // already shown: nothing new
    QCOMPARE(log().size(), 2);

    // Hiding adds exactly one willUnselect, taken while the view was still visible; a second hide
    // adds nothing.
    window.hide();
    QCOMPARE(log().size(), 3);
    QVERIFY2(unselectedWhileVisible(log().at(2)), qPrintable(log().at(2)));
    window.hide();
    QCOMPARE(log().size(), 3);

    window.show();
    QCOMPARE(log().size(), 4);
    QCOMPARE(log().at(3), kSelected);

    // Closing unselects the pane as hiding does, and closing an already closed window adds no
    // line.
    QVERIFY(window.close());
    QCOMPARE(log().size(), 5);
    QVERIFY2(unselectedWhileVisible(log().at(4)), qPrintable(log().at(4)));
    QVERIFY(!pane->isSelected());
    window.close();
    QCOMPARE(log().size(), 5);

    // A QPointer goes null when its widget is deleted, which shows that closePane deletes the view
    // together with the pane.
    QPointer<QWidget> view = pane->mainView();
    window.closePane();
    QVERIFY(!window.pane());
    QVERIFY(!window.centralWidget());
    QVERIFY(view.isNull());
    QCOMPARE(log().size(), 6);
    QCOMPARE(log().last(), QStringLiteral("destroy"));
    // With no pane left, closePane is a no-op and writes no line.
    window.closePane();
    QCOMPARE(log().size(), 6);
}

void PaneHostWindowTest::destroyingAShownWindowUnselectsFirst()
{
    {
        // The window is destroyed at the end of this block while it is still shown, so
        // willUnselect must come before destroy.
        PaneHostWindow window;
        QVERIFY(window.openBundle(QStringLiteral(VELTO_TEST_BUNDLE)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    const QStringList lines = log();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), kSelected);
    QVERIFY2(unselectedWhileVisible(lines.at(2)), qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QStringLiteral("destroy"));
}

void PaneHostWindowTest::timersRunAndFirstStatusIsRelayedOnce()
{
    PaneHostWindow window;
    QVERIFY(window.openBundle(QStringLiteral(VELTO_TEST_BUNDLE)));
    QSignalSpy firstStatus(&window, &PaneHostWindow::firstStatusShown);
    window.show();
    QVERIFY(firstStatus.wait(5000));
    // The pane's timer keeps running; the host relays only the first report.
    QTRY_VERIFY(window.pane()->property("ticks").toInt() >= 3);
    QCOMPARE(firstStatus.size(), 1);
}

void PaneHostWindowTest::openingIntoAShownWindowReplacesThePane()
{
    QTemporaryDir dir;
    // A copy named Second in its own folder gives a different bundle path, so this open is a real
    // replacement.
    const TestBundle second = TestBundle::workingCopy(dir.path(), QStringLiteral("Second"));

    PaneHostWindow window;
    QVERIFY(window.openBundle(QStringLiteral(VELTO_TEST_BUNDLE)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.openBundle(second.path()), qPrintable(window.errorString()));
    QCOMPARE(window.bundle().path(), second.path());

    const QStringList lines = log();
    // There are six lines: construct, didSelect and willUnselect for the first pane, then destroy,
    // and then construct and didSelect for the second pane, because the window is still shown.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(1), kSelected);
    QVERIFY(unselectedWhileVisible(lines.at(2)));
    QCOMPARE(lines.mid(3), (QStringList{"destroy", "construct", kSelected}));
    QCOMPARE(window.centralWidget(), window.pane()->mainView());
}

void PaneHostWindowTest::failedOpenLeavesNoPane()
{
    PaneHostWindow window;
    QVERIFY(window.openBundle(QStringLiteral(VELTO_TEST_BUNDLE)));
    window.show();
    // Nothing exists at this path, so the open fails with BundleMissing.
    QVERIFY(!window.openBundle(m_dir.filePath(QStringLiteral("Absent.prefPane"))));
    QCOMPARE(window.error(), velto::PaneLoader::Error::BundleMissing);
    QVERIFY(!window.pane());
    QVERIFY(!window.centralWidget());
    // The first pane was unselected and destroyed; nothing is left to select.
    QCOMPARE(log().last(), QStringLiteral("destroy"));
    window.hide();
    window.show();
    // Showing the window again constructs nothing, because the failed open left no pane to select.
    QCOMPARE(log().last(), QStringLiteral("destroy"));
}

QTEST_MAIN(PaneHostWindowTest)
#include "panehostwindow_test.moc"
