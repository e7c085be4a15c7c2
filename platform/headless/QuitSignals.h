#pragma once
// SIGTERM and SIGINT as requests to quit: the handler only notes the signal,
// and the backend that polls it next closes the game as after any other
// quit request, with the quit save. A second signal that arrives before the
// first was taken ends the process at once, so a game that hangs can still
// be stopped. The program installs the handlers; backends only poll.
#include <string_view>

namespace engine {

class QuitSignals {
public:
    // Takes over both signals; a second call does nothing.
    static void Install();
    // Puts back the handlers that were there before Install.
    static void Uninstall();
    // The signal that arrived since the last call, 0 when none.
    static int Take();
    // The last signal taken, 0 when none, for the run's closing report.
    static int last();
    // "SIGTERM", "SIGINT", or "signal N".
    static std::string_view Name(int signal);
};

}  // namespace engine
