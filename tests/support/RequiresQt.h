// The Qt Test form of VELTO_REQUIRE (Requires.h): a test function that needs
// something of the machine (a program from Debian) skips without it on a
// developer's machine, but fails when VELTO_REQUIRE_ALL is set, as in CI.
#pragma once

#include <QTest>

#include <cstdlib>

#define VELTO_QREQUIRE(condition, why)                                                                                 \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (const char *all = std::getenv("VELTO_REQUIRE_ALL"); all && *all && *all != '0')                        \
                QFAIL("missing: " why " (VELTO_REQUIRE_ALL is set)");                                                  \
            QSKIP("missing: " why);                                                                                    \
        }                                                                                                              \
    } while (0)
