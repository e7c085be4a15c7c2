#pragma once
// Runs a desktop program from an argument list, never through a shell, so
// no text the game passes (a title, an address) is ever read as a command.
#include <cstddef>
#include <string>
#include <vector>

namespace sdk {

struct SpawnResult {
    // False when the program could not be started at all (not installed).
    bool started = false;
    // The exit status; -1 when it did not exit normally.
    int exitCode = -1;
    // Its standard output, cut at the cap given.
    std::string output;
    // Why it did not start, or how it ended when it did not exit.
    std::string problem;
};

class SpawnProgram {
public:
    // Waits for the program; call it off the main thread when it may take long.
    // With maxOutputBytes 0 its output goes nowhere.
    static SpawnResult Run(const std::vector<std::string>& argv, std::size_t maxOutputBytes);
};

}  // namespace sdk
