#pragma once
// Runs the game as on a full disk: every file it writes stops growing at a
// few kilobytes (the limit answers "File too large" where a full disk
// answers "No space left", and the game's save fails either way). Its output
// comes through a pipe, which the limit does not reach.
#include "tests/app/AppProcess.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace app_process {

class FullDiskChild {
public:
    // Enough for the lock and the preferences, not for the save.
    static constexpr rlim_t fileBytes = 2048;

    FullDiskChild(std::vector<std::string> args, const EnvChanges& env) {
        args.insert(args.begin(), GameApp().string());
        std::vector<std::string> envStrings = ChildEnvironment(env);
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(envStrings);
        int ends[2];
        if (pipe(ends) != 0) return;
        pid = fork();
        if (pid == 0) {
            const rlimit limit{fileBytes, fileBytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
            // A write past the limit fails instead of ending the process.
            signal(SIGXFSZ, SIG_IGN);
            if (dup2(ends[1], STDOUT_FILENO) < 0 || dup2(ends[1], STDERR_FILENO) < 0) _exit(126);
            close(ends[0]);
            close(ends[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(ends[1]);
        reader = std::thread([this, fd = ends[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;) {
                const std::lock_guard lock(mutex);
                text.append(buffer, static_cast<std::size_t>(n));
            }
            close(fd);
        });
    }
    ~FullDiskChild() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Join();
        }
        if (reader.joinable()) reader.join();
    }
    FullDiskChild(const FullDiskChild&) = delete;
    FullDiskChild& operator=(const FullDiskChild&) = delete;

    std::string Output() {
        const std::lock_guard lock(mutex);
        return text;
    }
    // The exit status once the child and its output have ended.
    int Join() {
        const int code = Wait(pid);
        pid = -1;
        if (reader.joinable()) reader.join();
        return code;
    }

    pid_t pid = -1;

private:
    std::thread reader;
    std::mutex mutex;
    std::string text;
};

}  // namespace app_process
