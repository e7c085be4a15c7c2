// The JSON that downloads and remote configuration deliver: read into the
// shapes the game asks for, and remote values written into the settings,
// whose getters must repair whatever arrived.
#include "InputLength.h"
#include "content/FileExtendJson.h"
#include "core/GameConfig.h"
#include "platform/engine/Log.h"
#include "services/RemoteConfigParser.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(FileExtend::MaxJsonBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

namespace {

template <class T>
void Read(std::string_view text) {
    std::string error;
    if (!FileExtend::ReadJson<T>(text, &error) && error.empty()) __builtin_trap();
}

template <class N>
N Number(const RemoteConfigParser::Values& values, const std::string& key, N missing) {
    const auto found = values.find(key);
    if (found == values.end()) return missing;
    N value{};
    const std::string& text = found->second;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The app services read only plain decimals: never a NaN or an infinity.
    const bool whole = ec == std::errc() && end == text.data() + text.size();
    return whole && std::isfinite(static_cast<double>(value)) ? value : missing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read<std::map<std::string, std::string>>(text);
    Read<std::vector<double>>(text);
    Read<std::map<std::string, std::vector<int>>>(text);

    std::string error;
    const auto values = RemoteConfigParser::Parse(text, &error);
    if (!values) return 0;
    GameConfig config;
    const auto textOf = [&](const std::string& key) {
        const auto found = values->find(key);
        return found == values->end() ? std::string() : found->second;
    };
    config.ApplyRemote({textOf,
                        [&](const std::string& key) { return Number<int>(*values, key, GameConfig::MissingNumber); },
                        [&](const std::string& key) {
                            return Number<float>(*values, key, static_cast<float>(GameConfig::MissingNumber));
                        }});
    // Every getter repairs in place; a second pass must find nothing left to repair.
    const auto first = config.RemoteDefaults();
    if (config.RemoteDefaults() != first) __builtin_trap();
    return 0;
}
