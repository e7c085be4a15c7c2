// Feeds arbitrary text to the stage-list reader and merges what it reads
// into a catalogue. Any crash, leak or undefined behaviour is a finding, and
// so is a read stage whose written line does not read back with its id.
#include "InputLength.h"
#include "core/StageDatas.h"
#include "core/StageDatasExtension.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(StageDatasExtension::maxTextBytes, argc, argv);
    engine::Log::SetConsole(false);
    // No packaged content: every lookup misses quickly.
    engine::Paths::SetResourcesPath("/nonexistent-velora-resources");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StageDatasExtension::StageList parsed;
    if (!StageDatasExtension::TryParseStage(text, parsed)) return 0;
    for (const auto& stage : parsed) {
        StageDatasExtension::Stage back;
        const std::string line = StageDatasExtension::ToCSVStringData(*stage);
        if (!StageDatasExtension::TryParseStage(std::string_view(line), back) || back->id != stage->id) __builtin_trap();
    }
    StageDatas catalogue;
    catalogue.list.push_back(std::make_shared<Velora::Data::StageData>());
    catalogue.list.back()->id = "built_in";
    catalogue.list.back()->isUnlocked = true;
    StageDatasExtension::UpdateStageToDatas(parsed, catalogue);
    StageDatasExtension::UpdateStageToDatas(parsed, catalogue);
    volatile std::size_t sink = catalogue.stageSaveList().size();  // keeps the merge from being optimised away
    (void)sink;
    return 0;
}
