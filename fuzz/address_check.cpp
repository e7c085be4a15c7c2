// Stage lists, saves and the file picker hand the game addresses and names:
// the checks that decide what may be opened, fetched or written must agree
// with each other for any text.
#include "content/FileExtend.h"
#include "content/FileUtils.h"
#include "content/StageAddress.h"
#include "core/StageData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/net/WebUrl.h"
#include "platform/store/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    engine::Paths::SetPersistentDataPath("/tmp/fuzz-velora-data");
    engine::Paths::SetResourcesPath("/tmp/fuzz-velora-resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::WebUrl url = engine::WebUrl::Parse(text);
    if (url.scheme == engine::WebScheme::Unsupported && url.problem.empty()) __builtin_trap();

    std::string why;
    const bool allowed = StageAddress::IsAllowed(text, why);
    if (allowed != why.empty()) __builtin_trap();
    why.clear();
    const bool own = StageAddress::IsOwnSongFile(text, why);
    if (own != why.empty()) __builtin_trap();
    // An own song's file is a file of the game: never one the general check refuses.
    if (own && !text.empty() && !allowed && text.find("http") == std::string::npos) __builtin_trap();
    if (own && !text.empty() && url.scheme != engine::WebScheme::Local) __builtin_trap();

    const std::string safe = engine::FileSystem::SanitizeFileName(text);
    if (!safe.empty() && (safe != text || safe.find('/') != std::string::npos)) __builtin_trap();
    const std::string path = FileExtend::FileNameToPath(text);
    if (path.empty() != safe.empty()) __builtin_trap();

    const std::string id = FileUtils::GetIdByPath(text);
    if (id.find('/') != std::string::npos || id.find(' ') != std::string::npos) __builtin_trap();
    (void)FileUtils::GetNameByPath(text);
    (void)FileExtend::HideUrl(text);
    (void)Velora::Data::StageData::IsSafeFileName(text);
    Velora::Data::StageData stage;
    FileUtils::UpdateInfo(stage, text, text);
    if (!text.empty() && stage.trackDatas.size() != 1) __builtin_trap();
    return 0;
}
