// Tests that need something of the machine (root, a program from Debian)
// skip without it on a developer's machine, but fail when VELTO_REQUIRE_ALL
// is set, as the test script sets it in CI: a missing component must never
// let a suite pass without running.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>

#define VELTO_REQUIRE(condition, why)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (const char *all = std::getenv("VELTO_REQUIRE_ALL"); all && *all && *all != '0')                        \
                FAIL() << "missing: " << why << " (VELTO_REQUIRE_ALL is set)";                                         \
            GTEST_SKIP() << "missing: " << why;                                                                        \
        }                                                                                                              \
    } while (0)
