// The --ads text comes from the command line: any bytes must give settings
// inside their bounds or a reason, and a network run on settings that read
// must play a whole ad without a fault.
#include "platform/sdk/AdNetworkEvents.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalAdSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto settings = sdk::LocalAdSettings::Parse(text, &error);
    if (!settings) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (settings->loadSeconds < 0.0f || settings->loadSeconds > 3600.0f) __builtin_trap();
    if (settings->adSeconds < 0.0f || settings->adSeconds > 3600.0f) __builtin_trap();
    if (settings->fill.empty() || settings->interFill.empty()) __builtin_trap();
    sdk::LocalAdSettings quick = *settings;
    quick.worker = false;
    quick.loadSeconds = quick.loadSeconds > 1.0f ? 1.0f : quick.loadSeconds;
    quick.adSeconds = quick.adSeconds > 1.0f ? 1.0f : quick.adSeconds;
    quick.closeSeconds = quick.closeSeconds > 1.0f ? 1.0f : quick.closeSeconds;
    sdk::AdNetworkEvents events;
    sdk::LocalAdNetwork network(quick, events);
    for (int start = 0; start < 3 && !network.started(); ++start) network.Init();
    network.LoadInterstitial();
    for (int step = 0; step < 40; ++step) {
        if (step == 10) network.ShowRewardedVideo("Fuzz");
        if (step == 25) network.Close();
        network.Update(0.1f);
    }
    return 0;
}
