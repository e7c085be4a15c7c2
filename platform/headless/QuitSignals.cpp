/*
 * Notes SIGTERM or SIGINT in a flag that Take polls from the game loop, remembers the last one
 * taken, and can give both signals back to their earlier handlers.
 */
#include "platform/headless/QuitSignals.h"

#include <csignal>
#include <string>

namespace engine {
namespace {

constexpr int caught[] = {SIGTERM, SIGINT};

using quit_signals::pending;
int taken = 0;
bool installed = false;
struct sigaction previous[std::size(caught)];

extern "C" void Note(int signal) {
    if (pending != 0) {
        // Nobody took the first one: the game is stuck, end it the usual way.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the default action strikes once
        // this returns.
        std::raise(signal);
        return;
    }
    pending = signal;
}

}  // namespace

void QuitSignals::Install() {
    // Without this, a second call would save Note itself as the previous handler, and Uninstall
    // could not restore the real one.
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // Reads and waits in progress carry on rather than fail.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &action, &previous[i]);
}

void QuitSignals::Uninstall() {
    if (!installed) return;
    installed = false;
    for (std::size_t i = 0; i < std::size(caught); ++i) sigaction(caught[i], &previous[i], nullptr);
    pending = 0;
    taken = 0;
}

int QuitSignals::Took(int signal) {
    // Cleared so that the next signal is noted again instead of ending the process.
    pending = 0;
    taken = signal;
    return signal;
}

int QuitSignals::last() { return taken; }

std::string_view QuitSignals::Name(int signal) {
    // Keeps the text alive behind the returned view, until the next unlisted signal is named on
    // this thread.
    static thread_local std::string other;
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGINT) return "SIGINT";
    other = "signal " + std::to_string(signal);
    return other;
}

}  // namespace engine
