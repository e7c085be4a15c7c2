#pragma once
// Shared fixture for game tests: every static back to its start, the tween
// manager installed, log lines captured, frames run without a backend
// (each one 1/60 s). The device ids read a machine id file of the test's
// own ("<data folder>-machine-id", absent unless the test writes it), never
// the host's. At the end every worker has stopped with the scene, and the
// data folder is gone.
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh data folder per test, removed afterwards.
    std::string dataDir;

    // Runs n frames of the main loop.
    void RunFrames(int n);
    // Runs frames until pred holds, at most maxFrames; answers whether it held.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600);
    // Runs frames until at least `seconds` of unscaled time have passed.
    void RunSeconds(double seconds);

    // Captured lines, "[Tag] text".
    std::vector<std::string> logLines;
    std::vector<std::string> errorLines;
    std::vector<std::string> warningLines;
    std::vector<std::string> debugLines;
    bool HasLog(const std::string& line) const;
    // The line was logged at the debug level (log file only, not the console).
    bool HasDebugLog(const std::string& line) const;
    bool HasLogContaining(const std::string& text) const;

private:
    std::uint64_t sink = 0;
    // Sinks run outside the log's lock, and a sound device opens on a
    // thread of its own, which logs as it does.
    mutable std::mutex sinkMutex;
    std::unique_ptr<TestFolder> folder;
    // Put back at the end, for a test that points the resources elsewhere and forgets to.
    std::string resourcesAtStart;
};
