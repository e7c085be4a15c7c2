// The game's first window frame against a bare SDL2 + OpenGL program's
// (bench/bare/bare_window.cpp) on the same display, in one run: each is
// started, draws one frame and exits. Each is timed from the spawn to the
// moment it says its first frame is on screen, and to its exit. The ratio of
// the best shown times is what the goal is set on (at most 1.3); the exits
// and the children's processor times, steadier on a busy machine, are beside it.
//
// Without a display the offscreen driver stands in (a real GL context
// through EGL). The game starts on a data folder an earlier start left, as
// a player's every start after the first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* WindowSize = "1080x1920";
constexpr double GoalRatio = 1.3;

struct Child {
    bool ok = false;
    // From the spawn to the first frame on screen (the child says so on its
    // error output), and to the child's exit.
    double shownMs = 0.0;
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

constexpr std::string_view ShownWords = "First frame shown";

double MsSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// Reads the child's error output to its end, noting when the words first come.
double WaitForShown(int fd, Clock::time_point started) {
    double shown = -1.0;
    std::string tail;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (shown >= 0.0) continue;
        tail.append(buffer, static_cast<std::size_t>(got));
        if (tail.find(ShownWords) != std::string::npos) shown = MsSince(started);
        else if (tail.size() > ShownWords.size()) tail.erase(0, tail.size() - ShownWords.size());
    }
    return shown;
}

Child Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    Child child;
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    const auto started = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        return child;
    }
    const double shown = WaitForShown(errors[0], started);
    close(errors[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return child;
    child.wallMs = MsSince(started);
    child.shownMs = shown;
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    child.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && shown >= 0.0;
    return child;
}

struct Tally {
    double bestShown = 1e9;
    double best = 1e9;
    double shownSum = 0.0;
    double wallSum = 0.0;
    double cpuSum = 0.0;
    int runs = 0;
    int failed = 0;

    void Add(const Child& child) {
        if (!child.ok) {
            ++failed;
            return;
        }
        bestShown = std::min(bestShown, child.shownMs);
        best = std::min(best, child.wallMs);
        shownSum += child.shownMs;
        wallSum += child.wallMs;
        cpuSum += child.cpuMs;
        ++runs;
    }
    double meanShown() const { return runs > 0 ? shownSum / runs : 0.0; }
    double mean() const { return runs > 0 ? wallSum / runs : 0.0; }
    double cpu() const { return runs > 0 ? cpuSum / runs : 0.0; }
};

void BM_FirstWindowFrameAgainstABareWindow(benchmark::State& state) {
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path game = here / "game_app";
    const fs::path bare = here / "bare_window";
    if (!fs::exists(game) || !fs::exists(bare)) {
        state.SkipWithError("game_app or bare_window is not built next to the benchmark");
        return;
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string pattern = (fs::temp_directory_path() / "velora-first-frame-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path root = pattern;
    const std::vector<std::string> gameArgs{game.string(), "--window", WindowSize, "--frames", "1",
                                            "--data-dir", (root / "data").string()};
    const std::vector<std::string> bareArgs{bare.string(), WindowSize};
    // The first start makes the profile; it is not timed.
    Run(gameArgs);
    Tally gameTally;
    Tally bareTally;
    for (auto _ : state) {
        // Taken in turns, so that the machine's load weighs on both alike.
        const Child bareRun = Run(bareArgs);
        const Child gameRun = Run(gameArgs);
        bareTally.Add(bareRun);
        gameTally.Add(gameRun);
        state.SetIterationTime(gameRun.shownMs / 1e3);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    const bool both = bareTally.runs > 0 && gameTally.runs > 0;
    state.counters["game_shown_best_ms"] = gameTally.bestShown;
    state.counters["game_shown_mean_ms"] = gameTally.meanShown();
    state.counters["game_exit_best_ms"] = gameTally.best;
    state.counters["game_exit_mean_ms"] = gameTally.mean();
    state.counters["game_cpu_ms"] = gameTally.cpu();
    state.counters["bare_shown_best_ms"] = bareTally.bestShown;
    state.counters["bare_shown_mean_ms"] = bareTally.meanShown();
    state.counters["bare_exit_best_ms"] = bareTally.best;
    state.counters["bare_exit_mean_ms"] = bareTally.mean();
    state.counters["bare_cpu_ms"] = bareTally.cpu();
    // The goal is set on the first frame shown; the exits are beside it.
    state.counters["ratio_shown_best"] = both ? gameTally.bestShown / bareTally.bestShown : 0.0;
    state.counters["ratio_exit_best"] = both ? gameTally.best / bareTally.best : 0.0;
    state.counters["goal_ratio"] = GoalRatio;
    state.counters["failed"] = gameTally.failed + bareTally.failed;
}
BENCHMARK(BM_FirstWindowFrameAgainstABareWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
