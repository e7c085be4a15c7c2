/*
 * Gives the whole program one local ad network behind static calls. Init settles the advertiser
 * id, then starts the network; the ad calls go straight to a LocalAdNetwork, built on first need
 * from the current settings and the shared events. Update, Close, Flush, Idle, Showing and starts
 * do not build one and have a neutral answer without it. Listeners and the id live outside the
 * network object, so they outlast its replacement by Configure.
 */
#include "platform/sdk/AdNetwork.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/store/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>

namespace sdk {
namespace {

constexpr std::string_view Tag = "AdNetwork";
constexpr std::string_view IdFile = "ad_network_id";
constexpr std::size_t IdLength = 36;

struct State {
    AdNetworkEvents events;
    LocalAdSettings settings;
    // Declared after events and settings, which it is built with, so it is destroyed before them.
    std::unique_ptr<LocalAdNetwork> network;
    engine::Event<> busy;
    std::string advertiserId;
    int integrationChecks = 0;
    bool adaptersDebug = false;
};

State& state() {
    static State s;
    return s;
}

// Builds on demand: after Configure or Reset the next call through here gets a network made from
// the settings of that moment.
LocalAdNetwork& network() {
    State& s = state();
    if (!s.network) {
        s.network = std::make_unique<LocalAdNetwork>(s.settings, s.events);
        // Raises the event held in State, so its listeners stay subscribed when Configure drops
        // the network.
        s.network->onBusy = [] { state().busy.Invoke(); };
    }
    return *s.network;
}

// 8-4-4-4-12 lower-case hex digits.
bool IsId(std::string_view text) {
    if (text.size() != IdLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Runs on the virtual clock repeat exactly, so their id is always the same.
std::string NewId() {
    constexpr std::uint64_t VirtualSeed = 0x5eed0fad5;
    std::mt19937_64 random(engine::Time::onVirtualClock() ? VirtualSeed : std::random_device()());
    // Separate statements fix the order of the two draws; inside the format call it would be
    // unspecified, and a fixed seed could give different ids.
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xffff, high & 0xffff,
                       low >> 48, low & 0xffffffffffffULL);
}

// The kept id, or a new one kept from now on.
std::string LoadOrMakeId() {
    const std::string& folder = engine::Paths::persistentDataPath();
    if (folder.empty()) return NewId();
    const std::string path = (std::filesystem::path(folder) / IdFile).string();
    // With an error code, exists does not throw: a path that cannot be checked counts as absent,
    // and a new id is written.
    std::error_code missing;
    if (std::filesystem::exists(path, missing)) {
        // 38 bytes: the 36 of the id and up to two for a line end.
        if (const std::optional<std::string> kept = engine::AtomicFile::Read(path, IdLength + 2); kept) {
            std::string text = *kept;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (IsId(text)) return text;
        }
        engine::Log::Warning(Tag, "The kept advertiser id does not read: a new one replaces it");
    }
    std::string id = NewId();
    std::string error;
    if (!engine::AtomicFile::Write(path, id + "\n", &error))
        engine::Log::WarningF(Tag, "The advertiser id is not kept: {}", error);
    return id;
}

const engine::StaticReset::Entry resetAdNetwork{&AdNetwork::Reset};

}  // namespace

const std::string& AdNetwork::AdvertiserId() { return state().advertiserId; }

void AdNetwork::Configure(const LocalAdSettings& settings) {
    State& s = state();
    // The old network goes before the settings change; the next call that needs one builds it.
    s.network.reset();
    s.settings = settings;
}

const LocalAdSettings& AdNetwork::Settings() { return state().settings; }

AdNetworkEvents& AdNetwork::Events() { return state().events; }

void AdNetwork::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    State& s = state();
    // A later Init keeps the id. It is set before the network starts, so a listener called during
    // the start can read it.
    if (s.advertiserId.empty()) s.advertiserId = LoadOrMakeId();
    std::string units;
    for (const std::string& unit : adUnits) units += (units.empty() ? "" : ",") + unit;
    engine::Log::InfoF(Tag, "Init key '{}' units {}", appKey, units);
    network().Init();
}

int AdNetwork::starts() { return state().network ? state().network->starts() : 0; }

void AdNetwork::ValidateIntegration() {
    ++state().integrationChecks;
    engine::Log::Info(Tag, "Integration check: the local network is complete");
}

int AdNetwork::integrationChecks() { return state().integrationChecks; }

void AdNetwork::SetAdaptersDebug(bool on) { state().adaptersDebug = on; }

bool AdNetwork::IsRewardedVideoAvailable() { return network().IsRewardedVideoAvailable(); }

void AdNetwork::ShowRewardedVideo(const std::string& placement) { network().ShowRewardedVideo(placement); }

bool AdNetwork::IsInterstitialReady() { return network().IsInterstitialReady(); }

void AdNetwork::LoadInterstitial() { network().LoadInterstitial(); }

void AdNetwork::ShowInterstitial(const std::string& placement) { network().ShowInterstitial(placement); }

void AdNetwork::SetPause(bool paused) { network().SetPause(paused); }

void AdNetwork::Update(float seconds) {
    if (state().network) state().network->Update(seconds);
}

// No network means no timer and no ad, so Update has nothing to do.
bool AdNetwork::Idle() { return !state().network || state().network->Idle(); }

engine::Event<>& AdNetwork::Busy() { return state().busy; }

void AdNetwork::Close() {
    if (state().network) state().network->Close();
}

std::optional<LocalAdView> AdNetwork::Showing() {
    return state().network ? state().network->Showing() : std::nullopt;
}

void AdNetwork::Flush() {
    if (state().network) state().network->Flush();
}

void AdNetwork::Reset() {
    State& s = state();
    // The network goes first, while the events it was built with still have their listeners.
    s.network.reset();
    s.events.Clear();
    s.busy.Clear();
    s.settings = LocalAdSettings();
    // Clears the copy in memory only: a kept file stays for the next Init to read.
    s.advertiserId.clear();
    s.integrationChecks = 0;
    s.adaptersDebug = false;
}

}  // namespace sdk
