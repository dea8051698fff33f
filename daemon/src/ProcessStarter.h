#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

/// Starts programs directly (no shell: the path is the program, whatever
/// characters it holds) and reaps the ones that have ended.
class ProcessStarter {
public:
    ProcessStarter() = delete;

    /// Starts `path` with no arguments besides its own name, inheriting the
    /// environment and the standard streams. Returns the child's id, or 0
    /// when it could not be started (errno-style code in *error if given).
    static pid_t start(const std::string &path, int *error = nullptr);

    /// Collects every child that has ended, without waiting; returns how
    /// many were collected. `ended`, when given, hears of each with its wait
    /// status.
    static int reapFinishedChildren(const std::function<void(pid_t, int)> &ended = {});
};
