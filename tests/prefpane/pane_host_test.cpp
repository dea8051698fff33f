// The pane bundle in the real host program velto-prefs, with the simulated
// adaptor running: from the build tree and from an installed copy. Prints
// the host's start-up time to the first status and its resident memory.
#include "SimDaemon.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The bundle path is fixed at build time; the build-tree cases start the host on it, while
// installedBundle starts the host on a copy installed under a temporary prefix.
const QString kBundle = QStringLiteral(VELTO_ADAPTOR_BUNDLE);

// Each host runs offscreen with HOME set to the test's temporary directory, so any preferences it
// reads or writes stay out of the user's home. VELTO_DRIVER_INFO comes from the build, so the host
// reaches the simulated adaptor.
QProcessEnvironment hostEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTO_DRIVER_INFO"), QStringLiteral(VELTO_TEST_DRIVER_INFO));
    return env;
}

// Returns the milliseconds from a line such as "first status shown after 240 ms" (240 here), or -1
// while no such line is in the output; callers treat -1 as keep waiting, or as a failure once the
// wait is over.
int firstStatusMs(const QByteArray &output)
{
    const auto match =
        QRegularExpression(QStringLiteral("first status shown after (\\d+) ms")).match(QString::fromLocal8Bit(output));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Callers reset the simulator's recorded calls before starting a host, so a call with method 36 in
// the log shows that this host's pane reached the driver.
bool opensDriver(velto::test::SimDaemon &sim)
{
    for (const auto &c : sim.calls()) {
        if (c.method == 36)  // the MAC address, read once attached
            return true;
    }
    return false;
}

}  // namespace

class TestPaneHost : public QObject {
    Q_OBJECT
private slots:
    // One simulator serves the first three cases, and each of them clears its call log before use.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_sim = std::make_unique<velto::test::SimDaemon>(velto::test::demoScenarioPath());
        QVERIFY(m_sim->pid() != 0);
    }
    void cleanupTestCase() { m_sim.reset(); }

    // --report-first-status makes the host print the line that firstStatusMs parses; the exit code
    // must be 0, and stderr is shown if it is not.
    void smokeTestBuildTreeBundle()
    {
        m_sim->resetCalls();
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(m_home.path()));
        host.start(QStringLiteral(VELTO_PREFS_PATH),
                   {QStringLiteral("--smoke-test"), QStringLiteral("--report-first-status"), kBundle});
        QVERIFY(host.waitForFinished(30000));
        const QByteArray out = host.readAllStandardOutput();
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
        const int ms = firstStatusMs(out);
        QVERIFY2(ms >= 0, out.constData());
        qInfo("host start to first status: %d ms", ms);
        QVERIFY(opensDriver(*m_sim));
    }

    // Installs the build into a fresh prefix with cmake --install and checks that the bundle's
    // Info.plist and shared library are at the bundle's install path. It then runs the host on
    // that installed copy.
    void installedBundle()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.start(
            QStringLiteral(VELTO_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(VELTO_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QString bundle = prefix.path() + QStringLiteral("/lib/velto/PreferencePanes/Velto Adaptor.prefPane");
        QVERIFY(QFile::exists(bundle + QStringLiteral("/Contents/Info.plist")));
        QVERIFY(QFile::exists(bundle + QStringLiteral("/Contents/Linux/libVeltoAdaptor.so")));

        m_sim->resetCalls();
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(m_home.path()));
        host.start(QStringLiteral(VELTO_PREFS_PATH), {QStringLiteral("--smoke-test"), bundle});
        QVERIFY(host.waitForFinished(30000));
        QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
        QVERIFY(opensDriver(*m_sim));
    }

    // Resident memory of a running host once the pane shows its status.
    void residentMemory()
    {
        // Without --smoke-test the host keeps running after its first status, so its memory can be
        // read while the pane is shown.
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(m_home.path()));
        host.start(QStringLiteral(VELTO_PREFS_PATH), {QStringLiteral("--report-first-status"), kBundle});
        QVERIFY(host.waitForStarted());
        QByteArray out;
        // The host keeps running, so its output is read piece by piece inside the wait. The wait
        // also ends if the host exits, and the next check then fails, showing what the host
        // printed.
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += host.readAllStandardOutput();
                return firstStatusMs(out) >= 0 || host.state() == QProcess::NotRunning;
            },
            20000));
        QVERIFY2(firstStatusMs(out) >= 0, out.constData());
        // VmRSS is read from the /proc status file of the host's process id, in kB.
        QFile status(QStringLiteral("/proc/%1/status").arg(host.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const auto match =
            QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
        QVERIFY(match.hasMatch());
        qInfo("host resident memory with the pane shown: %s kB", qPrintable(match.captured(1)));
        host.terminate();  // the host closes its window on SIGTERM
        QVERIFY(host.waitForFinished(10000));
        QCOMPARE(host.exitCode(), 0);
    }

    // SIGTERM while the driver is stopped and a status tick waits on it: the
    // host closes its window and exits at once, cleanly.
    void terminatesAtOnceWithTheDriverStopped()
    {
        // A driver of its own: the one of the other cases keeps their calls.
        velto::test::SimDaemon sim(velto::test::demoScenarioPath());
        QVERIFY(sim.pid() != 0);
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(m_home.path()));
        host.start(QStringLiteral(VELTO_PREFS_PATH), {QStringLiteral("--report-first-status"), kBundle});
        QVERIFY(host.waitForStarted());
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += host.readAllStandardOutput();
                return firstStatusMs(out) >= 0 || host.state() == QProcess::NotRunning;
            },
            20000));
        QVERIFY2(firstStatusMs(out) >= 0, out.constData());
        // SIGSTOP freezes the simulator without ending it, so the host's calls to it go
        // unanswered. SIGCONT afterwards lets the simulator run again before it is destroyed.
        sim.kill(SIGSTOP);
        QTest::qWait(1500);  // a tick now waits on the driver
        QElapsedTimer clock;
        clock.start();
        host.terminate();
        QVERIFY(host.waitForFinished(10000));
        const qint64 ms = clock.elapsed();
        sim.kill(SIGCONT);
        qInfo("host ended %lld ms after SIGTERM with the driver stopped", ms);
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
        // An exit within 1500 ms shows the host did not sit waiting on the stopped driver.
        QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
    }

private:
    // Serves as HOME for every host started by this test; all cases share it.
    QTemporaryDir m_home;
    std::unique_ptr<velto::test::SimDaemon> m_sim;
};

// The test process shows no window of its own; the hosts it starts run on the offscreen platform.
QTEST_GUILESS_MAIN(TestPaneHost)
#include "pane_host_test.moc"
