// A Qt Test program whose functions meet each failure of the simulator
// fixture; sim_fixture_test runs it one function at a time and expects every
// function but passes to fail the program.
#include "SimDaemon.h"

#include <QTest>

#include <csignal>
#include <memory>

using velto::test::SimDaemon;

class QtProbe : public QObject {
    Q_OBJECT

private slots:
    void passes()
    {
        SimDaemon sim(velto::test::demoScenarioPath());
        QVERIFY(sim.pid() != 0);
        sim.ctlOk({"state"});
    }
    void simulatorCannotStart() { SimDaemon sim("/nonexistent/scenario.json"); }
    void badControlCommand()
    {
        SimDaemon sim;
        sim.ctlOk({"no-such-command"});
    }
    void simulatorEndsBadly()
    {
        SimDaemon sim;
        sim.kill(SIGUSR1);  // ends it by a signal, as a crash would
    }
    // Held by a member until cleanup: the failure belongs to the function.
    void simulatorEndsBadlyInCleanup()
    {
        m_sim = std::make_unique<SimDaemon>();
        m_sim->kill(SIGUSR1);
    }
    void cleanup() { m_sim.reset(); }
    // Ends badly after the test functions, when there is none to fail.
    void simulatorEndsBadlyAfterTheRun()
    {
        m_outlives = std::make_unique<SimDaemon>();
        m_outlives->kill(SIGUSR1);
    }

private:
    std::unique_ptr<SimDaemon> m_sim;
    std::unique_ptr<SimDaemon> m_outlives;
};

QTEST_GUILESS_MAIN(QtProbe)
#include "qtest_probe.moc"
