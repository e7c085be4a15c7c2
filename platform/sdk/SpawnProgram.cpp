#include "platform/sdk/SpawnProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace sdk {
namespace {

// Exit status of a child whose exec failed (the shells' convention).
constexpr int NotFoundStatus = 127;

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

void ReadAll(int fd, std::size_t cap, std::string& out) {
    std::array<char, 4096> buffer{};
    while (true) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // Past the cap the rest is drained and dropped, so the child never blocks.
        const std::size_t room = cap > out.size() ? cap - out.size() : 0;
        out.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

}  // namespace

SpawnResult SpawnProgram::Run(const std::vector<std::string>& argv, std::size_t maxOutputBytes) {
    SpawnResult result;
    if (argv.empty()) {
        result.problem = "no program named";
        return result;
    }
    // Without output to keep, none is read: a program that hands the address
    // to a long-lived one (a browser) must not keep this call waiting for it.
    const bool keepOutput = maxOutputBytes > 0;
    Pipe out;
    int fds[2];
    if (keepOutput && ::pipe2(fds, O_CLOEXEC) != 0) {
        result.problem = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    if (keepOutput) {
        out.read = fds[0];
        out.write = fds[1];
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keepOutput) posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        result.problem = argv[0] + ": " + std::strerror(failed);
        return result;
    }
    if (keepOutput) {
        ::close(out.write);
        out.write = -1;
        ReadAll(out.read, maxOutputBytes, result.output);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // A C library may report a missing program from the child, as status 127.
        result.started = result.exitCode != NotFoundStatus;
        if (!result.started) result.problem = argv[0] + ": not found";
    } else {
        result.started = true;
        result.problem = argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

}  // namespace sdk
