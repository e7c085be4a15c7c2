/*
 * Answers the locale query from an installed callback or, without one, from a stored list, both
 * kept in one state that registers its own reset on first use.
 */
#include "platform/engine/SystemLanguage.h"

#include "platform/engine/StaticReset.h"

namespace engine {
namespace {
struct State {
    SystemLanguage::Source source;
    std::vector<std::string> preferred;
};

State& Current() {
    static State state;
    // Runs once, on the first call; the callback itself calls Current() again, but only later,
    // from ResetAll.
    static const bool registered = [] {
        StaticReset::Register([] { SystemLanguage::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}
}  // namespace

std::vector<std::string> SystemLanguage::PreferredLocales() {
    const State& state = Current();
    // An installed source wins even when it returns an empty list.
    return state.source ? state.source() : state.preferred;
}

void SystemLanguage::SetSource(Source source) { Current().source = std::move(source); }

void SystemLanguage::SetPreferred(std::vector<std::string> locales) { Current().preferred = std::move(locales); }

void SystemLanguage::Reset() {
    State& state = Current();
    state.source = nullptr;
    state.preferred.clear();
}

}  // namespace engine
