// What the game does with a save once it reads: its stages are merged over
// the packaged catalogue (progress onto known songs, unknown ones appended),
// its balls over the ball list, and the result is what the next save writes.
// Any bytes must leave catalogues without empty or repeated entries, and the
// save written from them must read again.
#include "InputLength.h"
#include "content/SaveSerializer.h"
#include "core/BallDatas.h"
#include "core/GameData.h"
#include "core/StageDatas.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string catalogueText;

// A fresh catalogue each time: merging writes into its entries.
StageDatas Catalogue() {
    StageDatas stages;
    if (const auto records = SaveSerializer::FromText(catalogueText)) {
        for (const auto& stage : records->stages)
            if (stage && !stage->id.empty()) stages.list.push_back(stage);
    }
    stages.UpdateIndex();
    return stages;
}

BallDatas Balls() {
    BallDatas balls;
    balls.list.push_back(std::make_shared<Velora::Data::BallData>(0, "ball_default", "Ball", "", true, true, false, 0,
                                                                  UnlockType::Default));
    return balls;
}

template <class Datas>
void CheckEntries(const Datas& datas) {
    std::set<std::string> ids;
    for (const auto& entry : datas.list)
        if (!entry || !ids.insert(entry->id).second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(SaveSerializer::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    engine::Paths::SetPersistentDataPath("/nonexistent-fuzz-data");
    const std::optional<std::string> text =
        engine::FileSystem::ReadAll(std::string(GAME_RESOURCES_DIR) + "/tuning/stage_datas.json", SaveSerializer::maxFileBytes);
    if (!text || !SaveSerializer::FromText(*text)) __builtin_trap();
    catalogueText = *text;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<GameData> saved = SaveSerializer::FromText(text);
    if (!saved) return 0;
    StageDatas stages = Catalogue();
    stages.ConvertToData(saved->stages);
    BallDatas balls = Balls();
    balls.ConvertToData(saved->balls);
    CheckEntries(stages);
    CheckEntries(balls);
    GameData next;
    next.user = std::move(saved->user);
    next.stages = stages.stageSaveList();
    next.balls = balls.itemSaveList();
    if (!SaveSerializer::FromText(SaveSerializer::ToText(next))) __builtin_trap();
    return 0;
}
