// A GoogleTest program whose tests meet each failure of the simulator
// fixture; sim_fixture_test runs it one test at a time and expects every
// test but Passes to fail the program.
#include "SimDaemon.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using velto::test::SimDaemon;

namespace {

TEST(Probe, Passes)
{
    SimDaemon sim(velto::test::demoScenarioPath());
    EXPECT_NE(sim.pid(), 0);
    sim.ctlOk({"state"});
}

TEST(Probe, SimulatorCannotStart)
{
    SimDaemon sim("/nonexistent/scenario.json");
}

TEST(Probe, BadControlCommand)
{
    SimDaemon sim;
    sim.ctlOk({"no-such-command"});
}

TEST(Probe, SimulatorEndsBadly)
{
    SimDaemon sim;
    sim.kill(SIGUSR1);  // ends it by a signal, as a crash would
}

// Ends badly after the test run, when the fixture cannot fail a test.
TEST(Probe, SimulatorEndsBadlyAfterTheRun)
{
    static std::unique_ptr<SimDaemon> outlives;
    outlives = std::make_unique<SimDaemon>();
    outlives->kill(SIGUSR1);
}

}  // namespace
