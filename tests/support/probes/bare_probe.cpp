// A program that uses the simulator fixture without a framework adapter: a
// simulator that cannot start must stop it (sim_fixture_test).
#include "SimDaemon.h"

int main()
{
    velto::test::SimDaemon sim("/nonexistent/scenario.json");
    return 0;
}
