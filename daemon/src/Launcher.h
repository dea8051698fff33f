#pragma once

#include "velto/VeltoNIC.h"

#include <chrono>
#include <string>

/// Starts the status application each time the adaptor becomes present.
///
/// Two states: waiting (launched flag false) and launched. A check that
/// finds the card present while waiting starts the application and moves to
/// launched, whether or not the start succeeded; a check that finds it
/// absent moves back to waiting. Nothing records the application's own
/// life: it quits by itself when the card goes away.
class Launcher {
public:
    explicit Launcher(std::string statusAppPath);

    /// One presence check, with the reaping of ended children before it.
    void check();
    /// Waits `interval`, checks, and again, for ever.
    [[noreturn]] void run(std::chrono::milliseconds interval);

    bool launched() const { return m_bLaunched; }
    unsigned long launches() const { return m_ulLaunches; }

private:
    // Used only for the presence probe: it never attaches.
    VeltoNIC m_veltoNIC;
    std::string m_strStatusAppPath;
    bool m_bLaunched = false;
    unsigned long m_ulLaunches = 0;
};
