#pragma once

#include "velto/VeltoNIC.h"

#include <chrono>
#include <string>
#include <sys/types.h>

/// Starts the status application each time the adaptor becomes present.
///
/// Two states: waiting (launched flag false) and launched. A check that
/// finds the card present while waiting starts the application and moves to
/// launched, whether or not the start succeeded; a check that finds it
/// absent moves back to waiting. The application quits by itself when the
/// card goes away, with kExitCardGone: when it did so but the card is back
/// before a check saw it absent (a bounce shorter than the check interval),
/// the launcher starts it again. After the user's own Quit it does not.
class Launcher {
public:
    /// The status application's exit status when it quit because the card
    /// went away.
    static constexpr int kExitCardGone = 3;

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
    pid_t m_launchedPid = 0;
    unsigned long m_ulLaunches = 0;
};
