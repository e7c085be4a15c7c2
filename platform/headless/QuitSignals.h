#pragma once
// SIGTERM and SIGINT as requests to quit: the handler only notes the signal,
// and the backend that polls it next closes the game as after any other
// quit request, with the quit save. A second signal that arrives before the
// first was taken ends the process at once, so a game that hangs can still
// be stopped. The program installs the handlers; backends only poll.
#include <csignal>
#include <string_view>

namespace engine {

namespace quit_signals {
// The signal noted by the handler and not yet taken, 0 when none.
inline volatile std::sig_atomic_t pending = 0;
}  // namespace quit_signals

class QuitSignals {
public:
    // Takes over both signals; a second call does nothing.
    static void Install();
    // Puts back the handlers that were there before Install.
    static void Uninstall();
    // The signal that arrived since the last call, 0 when none. Inline: a
    // backend asks every frame, and there hardly ever is one.
    static int Take() {
        const int signal = quit_signals::pending;
        return signal == 0 ? 0 : Took(signal);
    }
    // The last signal taken, 0 when none, for the run's closing report.
    static int last();
    // "SIGTERM", "SIGINT", or "signal N".
    static std::string_view Name(int signal);

private:
    // Takes the noted signal and answers it.
    static int Took(int signal);
};

}  // namespace engine
