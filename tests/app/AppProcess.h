#pragma once
// Runs the game program as a child process, as a player or CI would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace app_process {

namespace fs = std::filesystem;

// nullopt unsets the variable for the child.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct AppRun {
    int exitCode = -1;
    std::string output;
};

// No display and no display driver: the program must decide on its own.
inline const EnvChanges noDisplay{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

// The programs are built next to the test programs.
inline fs::path Program(const std::string& name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }
inline fs::path GameApp() { return Program("game_app"); }

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A run's output: its last line, its end, and whether texts come in order.
inline std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

inline std::string Tail(const std::string& text, std::size_t size = 4000) {
    return text.substr(text.size() > size ? text.size() - size : 0);
}

// Each text found after the one before, from `from` on.
inline bool InOrder(const std::string& text, const std::vector<std::string>& parts, std::size_t from = 0) {
    std::size_t at = from;
    for (const std::string& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos) return false;
        at += part.size();
    }
    return true;
}

inline std::vector<std::string> ChildEnvironment(const EnvChanges& changes) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs program (the game unless told) in folder cwd (this one when empty).
inline pid_t Spawn(std::vector<std::string> args, const EnvChanges& env, const fs::path& output,
                   const fs::path& program = GameApp(), const fs::path& cwd = {}) {
    args.insert(args.begin(), program.string());
    std::vector<std::string> envStrings = ChildEnvironment(env);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(envStrings);
    const std::string outPath = output.string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

inline int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Kills the child if the test ends before it did.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        Wait(pid);
    }
    int Join() {
        const int code = Wait(pid);
        pid = -1;
        return code;
    }
};

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(GameApp())) << GameApp() << " is built with the tests; build everything first";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir = fs::temp_directory_path() / ("game_app_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    AppRun Run(const std::vector<std::string>& args, const EnvChanges& env = noDisplay) {
        const fs::path output = dir / "output.txt";
        AppRun run;
        run.exitCode = Wait(Spawn(args, env, output));
        run.output = ReadFile(output);
        return run;
    }

    std::string DataDir() const { return (dir / "data").string(); }

    // A profile after its first start (which goes into the first song),
    // whose day's reward was claimed today: the next start opens on the bare
    // song list.
    void FirstStart() {
        ASSERT_EQ(Run({"--headless", "--frames", "10", "--data-dir", DataDir()}).exitCode, 0) << "the first start";
        const fs::path prefs = fs::path(DataDir()) / "prefs.json";
        nlohmann::json stored = nlohmann::json::parse(ReadFile(prefs), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << prefs;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stored["entries"]["lastClaimTime"] = {{"type", "string"}, {"value", stamp}};
        std::ofstream(prefs, std::ios::trunc) << stored.dump();
    }

    fs::path dir;
};

}  // namespace app_process
