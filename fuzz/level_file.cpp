// Level files come from downloads and players' imports: the reader must
// answer a map or a message for any bytes, and what it reads must write.
#include "content/NoteData.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {
const NoteList& Song() {
    static const NoteList notes = [] {
        NoteList list;
        static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
        for (int i = 0; i < 40; ++i) {
            auto note = std::make_shared<NoteData>();
            note->index = i;
            note->atTime = 0.25f * static_cast<float>(i);
            note->noteName = lanes[i % 5];
            note->deltaTimeWithPrev = i == 0 ? 0.0f : 0.25f;
            note->deltaTimeWithNext = i == 39 ? 0.0f : 0.25f;
            list.push_back(note);
        }
        return list;
    }();
    return notes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<LevelMap> map;
    std::string error;
    if (!LevelGenerateExtention::TryParse(text, map, Song(), &error)) return 0;
    const std::string written = LevelGenerateExtention::GetLevelString(*map, true, Song());
    std::unique_ptr<LevelMap> again;
    if (!LevelGenerateExtention::TryParse(written, again, Song(), &error)) __builtin_trap();
    return 0;
}
