// The velto-prefs program, run from the build tree on the test pane: the smoke
// test, the refusal of broken bundles with a message and status 1 (never a
// crash), the default bundle, and one window per bundle.
#include "TestBundle.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The bound for every wait on a velto-prefs run or on its log in these tests.
constexpr int kRunTimeoutMs = 30000;

}  // namespace

class VeltoPrefsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void smokeTestRunsThePaneThrough();
    void refusesBrokenBundles_data();
    void refusesBrokenBundles();
    void opensTheAdaptorPaneByDefault();
    void rejectsTwoBundles();
    void secondHostRaisesTheFirst();
    void revealReachesThePaneAlsoThroughARunningHost();
    void deadHostsSocketIsTakenOver();

private:
    // A velto-prefs process set up to run offscreen, with its own runtime
    // folder (the single-instance socket) and pane log.
    QProcess *start(const QStringList &arguments, const QString &logPath,
                    const QProcessEnvironment &extra = QProcessEnvironment());
    // True only when the process ends within kRunTimeoutMs and not by a signal or a crash; callers
    // check the exit code themselves.
    static bool finished(QProcess *process);

    QTemporaryDir m_dir;
    QString m_runtimeDir;
    int m_run = 0;
};

void VeltoPrefsTest::init()
{
    QVERIFY(m_dir.isValid());
    // Each test function gets its own runtime folder, so a socket left behind by one test is never
    // found by the next.
    m_runtimeDir = m_dir.filePath(QStringLiteral("runtime-%1").arg(++m_run));
    QVERIFY(QDir().mkpath(m_runtimeDir));
    // Owner-only access (0700), which the XDG base directory spec asks of a runtime folder.
    QVERIFY(QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QProcess *VeltoPrefsTest::start(const QStringList &arguments, const QString &logPath, const QProcessEnvironment &extra)
{
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windowed program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("VELTO_TEST_PANE_LOG"), logPath);
    // The variable is removed so that the default pane folder applies; extra is inserted
    // afterwards, so a test can still pass it in and override anything set above.
    env.remove(QStringLiteral("VELTO_PREFPANES_DIR"));
    env.insert(extra);
    process->setProcessEnvironment(env);
    // The start is asynchronous; the process is a child of the test object and is deleted with it.
    process->start(QStringLiteral(VELTO_PREFS_PROGRAM), arguments);
    return process;
}

bool VeltoPrefsTest::finished(QProcess *process)
{
    return process->waitForFinished(kRunTimeoutMs) && process->exitStatus() == QProcess::NormalExit;
}

void VeltoPrefsTest::smokeTestRunsThePaneThrough()
{
    const QString logPath = m_dir.filePath(QStringLiteral("smoke.log"));
    QProcess *process = start(
        {QStringLiteral("--smoke-test"), QStringLiteral("--report-first-status"), QStringLiteral(VELTO_TEST_BUNDLE)},
        logPath);
    QVERIFY(finished(process));
    const QString err = QString::fromUtf8(process->readAllStandardError());
    // The exit code is read only after finished() has confirmed a normal exit.
    QCOMPARE(process->exitCode(), 0);

    const QStringList lines = readPaneLog(logPath);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("construct"));
    QCOMPARE(lines.at(1), QStringLiteral("didSelect visible=1"));
    // The pane's 50 ms timer ran on the host's event loop during the second.
    const QRegularExpressionMatch unselect =
        QRegularExpression(QStringLiteral("^willUnselect visible=1 ticks=(\\d+)$")).match(lines.at(2));
    QVERIFY2(unselect.hasMatch(), qPrintable(lines.at(2)));
    // The pane's 50 ms timer must have ticked at least twice between selection and unselection.
    QVERIFY(unselect.captured(1).toInt() >= 2);
    QCOMPARE(lines.at(3), QStringLiteral("destroy"));

    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    // Standard output must be exactly one line, the timing printed for --report-first-status;
    // standard error is added to the failure message.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^velto-prefs: first status shown after \\d+ ms\\n$")).match(out).hasMatch(),
        qPrintable(out + err));
}

void VeltoPrefsTest::refusesBrokenBundles_data()
{
    QTest::addColumn<int>("row");
    const QList<BrokenBundle> rows = brokenBundles();
    // Each row carries only an index, and the test fetches the bundle again with
    // brokenBundles().at(row), so that list must come back in the same order on every call.
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(qPrintable(rows.at(i).name)) << i;
}

void VeltoPrefsTest::refusesBrokenBundles()
{
    QFETCH(int, row);
    const BrokenBundle broken = brokenBundles().at(row);
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("pane.log"));
    // make builds the broken bundle inside the temporary folder and returns the path that is
    // passed as the only argument.
    QProcess *process = start({broken.make(dir.path())}, logPath);
    QVERIFY2(finished(process), "velto-prefs crashed or hung");
    // Status 1 means the pane could not be opened; a usage error gives 2, as rejectsTwoBundles
    // expects.
    QCOMPARE(process->exitCode(), 1);
    const QString err = QString::fromUtf8(process->readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("velto-prefs: cannot open the pane: ")), qPrintable(err));
    QVERIFY2(err.contains(broken.messagePart), qPrintable(err));
    // Each row states the pane log it expects, so a case that fails before or after constructing
    // the pane is told apart.
    QCOMPARE(readPaneLog(logPath), broken.paneLog);
}

void VeltoPrefsTest::opensTheAdaptorPaneByDefault()
{
    QTemporaryDir panes;
    QProcessEnvironment env;
    // The default pane folder is pointed at an empty temporary folder.
    env.insert(QStringLiteral("VELTO_PREFPANES_DIR"), panes.path());

    // Nothing there yet: the message names the bundle looked for.
    const QString logPath = m_dir.filePath(QStringLiteral("default.log"));
    QProcess *missing = start({QStringLiteral("--smoke-test")}, logPath, env);
    QVERIFY(finished(missing));
    QCOMPARE(missing->exitCode(), 1);
    const QString err = QString::fromUtf8(missing->readAllStandardError());
    // The default bundle is looked for as "Velto Adaptor.prefPane" inside VELTO_PREFPANES_DIR.
    QVERIFY2(err.contains(panes.path() + QStringLiteral("/Velto Adaptor.prefPane: no such pane bundle")),
             qPrintable(err));

    // A working copy is placed under the default name, so the same command now succeeds.
    TestBundle::workingCopy(panes.path(), QStringLiteral("Velto Adaptor"));
    QProcess *found = start({QStringLiteral("--smoke-test")}, logPath, env);
    QVERIFY(finished(found));
    QCOMPARE(found->exitCode(), 0);
    QCOMPARE(readPaneLog(logPath).size(), 4);
}

void VeltoPrefsTest::rejectsTwoBundles()
{
    const QString logPath = m_dir.filePath(QStringLiteral("usage.log"));
    QProcess *process = start({QStringLiteral(VELTO_TEST_BUNDLE), QStringLiteral(VELTO_TEST_BUNDLE)}, logPath);
    QVERIFY(finished(process));
    // Two bundle arguments give status 2 before any pane is constructed, so the log stays empty.
    QCOMPARE(process->exitCode(), 2);
    QVERIFY(readPaneLog(logPath).isEmpty());
}

void VeltoPrefsTest::secondHostRaisesTheFirst()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("first.log"));
    const QString secondLog = m_dir.filePath(QStringLiteral("second.log"));
    QProcess *first = start({QStringLiteral(VELTO_TEST_BUNDLE)}, firstLog);
    // Two lines (construct and didSelect) show that the first host is up and its pane selected
    // before the second host starts.
    QTRY_COMPARE_WITH_TIMEOUT(readPaneLog(firstLog).size(), 2, kRunTimeoutMs);

    // The same bundle by another spelling of its path.
    QProcess *second = start({QStringLiteral(VELTO_TEST_BUNDLE "/../Velto Test.prefPane/")}, secondLog);
    QVERIFY(finished(second));
    QCOMPARE(second->exitCode(), 0);
    const QString out = QString::fromUtf8(second->readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("is already open; brought its window to the front")), qPrintable(out));
    // The second host handed off to the first and constructed no pane of its own.
    QVERIFY(readPaneLog(secondLog).isEmpty());
    QCOMPARE(first->state(), QProcess::Running);

    // SIGTERM closes the window: the pane is unselected and destroyed.
    first->terminate();
    QVERIFY(finished(first));
    QCOMPARE(first->exitCode(), 0);
    const QStringList lines = readPaneLog(firstLog);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), QStringLiteral("didSelect visible=1"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("willUnselect visible=1")));
    QCOMPARE(lines.at(3), QStringLiteral("destroy"));
}

// --reveal hands the pane its anchor once it is selected; a second host
// hands it to the running one, whatever characters the anchor holds.
void VeltoPrefsTest::revealReachesThePaneAlsoThroughARunningHost()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("first.log"));
    QProcess *first = start(
        {QStringLiteral("--reveal"), QStringLiteral("network:Harbour"), QStringLiteral(VELTO_TEST_BUNDLE)}, firstLog);
    // Three lines: construct, didSelect, and then the reveal, which arrives after selection with
    // selected=1.
    QTRY_COMPARE_WITH_TIMEOUT(readPaneLog(firstLog).size(), 3, kRunTimeoutMs);
    QCOMPARE(readPaneLog(firstLog).at(2), QStringLiteral("reveal network:Harbour selected=1"));

    // The anchor carries an accented letter, an ampersand, double quotes and a line break followed
    // by "raise", so any change made while passing it between hosts would show in the log; this
    // time it is given as --reveal=.
    const QString anchor = QStringLiteral("network:-Caf\u00e9 & \"Co\"\nraise");
    const QString secondLog = m_dir.filePath(QStringLiteral("second.log"));
    QProcess *second = start({QStringLiteral("--reveal=") + anchor, QStringLiteral(VELTO_TEST_BUNDLE)}, secondLog);
    QVERIFY(finished(second));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(readPaneLog(secondLog).isEmpty());
    // The first host's log grows from three lines to five, because the line break splits the
    // single reveal line in two.
    QTRY_COMPARE_WITH_TIMEOUT(readPaneLog(firstLog).size(), 5, kRunTimeoutMs);
    // The log line of an anchor with a line break spans two lines.
    const QString line = QStringLiteral("reveal %1 selected=1").arg(anchor);
    QCOMPARE(readPaneLog(firstLog).mid(3), line.split(QLatin1Char('\n')));

    // Without an anchor a second host still only raises the first.
    QProcess *third = start({QStringLiteral(VELTO_TEST_BUNDLE)}, secondLog);
    QVERIFY(finished(third));
    QCOMPARE(third->exitCode(), 0);
    first->terminate();
    QVERIFY(finished(first));
    // That is three lines, plus the two of the second reveal, plus willUnselect and destroy,
    // making seven; the third host sent no reveal.
    QCOMPARE(readPaneLog(firstLog).size(), 7);  // no reveal more: willUnselect, destroy
}

// A host killed outright leaves its socket behind; the next host must not
// mistake it for a running one.
void VeltoPrefsTest::deadHostsSocketIsTakenOver()
{
    const QString deadLog = m_dir.filePath(QStringLiteral("dead.log"));
    QProcess *dead = start({QStringLiteral(VELTO_TEST_BUNDLE)}, deadLog);
    QTRY_COMPARE_WITH_TIMEOUT(readPaneLog(deadLog).size(), 2, kRunTimeoutMs);
    // kill sends SIGKILL, so the host gets no chance to remove its socket.
    dead->kill();
    // Only waitForFinished is used here, because a killed process ends with CrashExit and
    // finished() would fail.
    QVERIFY(dead->waitForFinished(kRunTimeoutMs));
    // QDir::System is needed for the entry list to include socket files; the socket is expected
    // under the velto folder of the runtime folder.
    QVERIFY(!QDir(m_runtimeDir + QStringLiteral("/velto"))
                 .entryList({QStringLiteral("velto-prefs-*")}, QDir::System)
                 .isEmpty());

    const QString nextLog = m_dir.filePath(QStringLiteral("next.log"));
    QProcess *next = start({QStringLiteral(VELTO_TEST_BUNDLE)}, nextLog);
    // The next host reaches selection itself instead of handing off to the dead socket.
    QTRY_COMPARE_WITH_TIMEOUT(readPaneLog(nextLog).size(), 2, kRunTimeoutMs);
    next->terminate();
    QVERIFY(finished(next));
    QCOMPARE(next->exitCode(), 0);
    QCOMPARE(readPaneLog(nextLog).last(), QStringLiteral("destroy"));
}

// The test process needs no GUI; only the velto-prefs children show windows, and they run
// offscreen.
QTEST_GUILESS_MAIN(VeltoPrefsTest)
#include "veltoprefs_test.moc"
