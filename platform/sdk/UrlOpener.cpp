/*
 * Checks an address, records it, and hands it to the opener program when one is set. Open runs
 * Refusal first, so a refused address reaches neither the record nor the program. The program runs
 * on a detached thread, and a failure there comes back only as a log line queued for the main
 * thread. The program name and the list of opened addresses live in one function-local state,
 * which Reset replaces whole.
 */
#include "platform/sdk/UrlOpener.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SpawnProgram.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <thread>

namespace sdk {
namespace {

constexpr std::string_view tag = "UrlOpener";
constexpr std::string_view schemes[] = {"https:", "http:", "mailto:"};

struct State {
    std::string program;
    std::vector<std::string> opened;
};

State& Current() {
    static State state;
    return state;
}

const engine::StaticReset::Entry resetOpener{&UrlOpener::Reset};

// Lowers only the text's side, so prefix must already be lower case: "HTTPS:" matches "https:",
// but a prefix written "Https:" would match nothing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::string UrlOpener::Refusal(std::string_view url) {
    if (url.size() > MaxUrlBytes) return "the address is longer than " + std::to_string(MaxUrlBytes) + " bytes";
    // Without the cast, bytes of UTF-8 letters could be negative and count as control characters.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (control) return "the address holds control characters";
    const bool known = std::any_of(std::begin(schemes), std::end(schemes),
                                   [url](std::string_view scheme) { return StartsWithNoCase(url, scheme); });
    if (!known) return "only http, https and mailto addresses are opened";
    return {};
}

bool UrlOpener::Open(const std::string& url, std::string* error) {
    const std::string refusal = Refusal(url);
    if (!refusal.empty()) {
        engine::Log::WarningF(tag, "Not opened: {}", refusal);
        if (error) *error = refusal;
        return false;
    }
    State& state = Current();
    // Recorded before the program is looked at, so an accepted address is listed even if the
    // program later fails.
    state.opened.push_back(url);
    JsonLines(RecordPath()).Append({{"url", url}});
    if (state.program.empty()) {
        engine::Log::InfoF(tag, "Would open {}", url.substr(0, 120));
        return true;
    }
    // The opener may take its time to start a browser: the frame does not wait.
    std::thread([argv = std::vector<std::string>{state.program, url}] {
        // Works on its own copy of the arguments, so a Reset or UseProgram meanwhile does not
        // touch this run.
        const SpawnResult run = SpawnProgram::Run(argv, 0);
        if (run.started && run.exitCode == 0) return;
        const std::string problem = run.problem.empty() ? "exit status " + std::to_string(run.exitCode) : run.problem;
        engine::MainThreadDispatcher::Enqueue([problem] { engine::Log::ErrorF(tag, "The address did not open: {}", problem); });
    }).detach();
    // True means accepted and handed on; the program's result is not known yet.
    return true;
}

void UrlOpener::UseProgram(std::string program) { Current().program = std::move(program); }

// A reference to the live list: later Open calls add to it and Reset empties it.
const std::vector<std::string>& UrlOpener::opened() { return Current().opened; }

std::string UrlOpener::RecordPath() { return engine::Paths::persistentDataPath() + "/opened_urls.jsonl"; }

void UrlOpener::Reset() { Current() = State{}; }

}  // namespace sdk
