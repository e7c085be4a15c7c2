/*
 * Turns the bytes of a note file into level text without a running stage. Build loads the notes,
 * makes sure the tuning is there, generates a LevelMap and writes it out as text. The seed and the
 * mode come from the caller, who can derive both from the file id with the two helpers.
 */
#include "level/LevelFromMidi.h"

#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"

std::uint32_t LevelFromMidi::SeedFromFileId(std::string_view fileId) {
    // FNV-1a: stable across runs and platforms.
    std::uint32_t hash = 2166136261u;
    for (const char ch : fileId) {
        // Hashing the unsigned byte keeps the seed the same where char is signed and where it is
        // not.
        hash ^= static_cast<std::uint8_t>(ch);
        hash *= 16777619u;
    }
    return hash;
}

std::optional<LevelMode> LevelFromMidi::ModeFromFileId(std::string_view fileId) {
    // The last underscore counts: "my_song_Medium" is cut to "Medium".
    const std::size_t cut = fileId.rfind('_');
    if (cut == std::string_view::npos) return std::nullopt;
    const std::string_view name = fileId.substr(cut + 1);
    // By name only: "song_1" is a song, not a Medium track.
    const std::optional<LevelMode> mode = ParseEnum<LevelMode>(name);
    return mode && ToString(*mode) == name ? mode : std::nullopt;
}

bool LevelFromMidi::Build(std::span<const std::uint8_t> midiBytes, std::uint32_t seed, std::string& levelText,
                          std::string& error, std::optional<LevelMode> mode) {
    NoteList notes;
    std::string loadError;
    bool loaded = false;
    MidiHelper::GetNotesFromBytes(
        [&](const NoteList& list, FileStatus status, const std::string& message) {
            loaded = status == FileStatus::Success && !list.empty();
            notes = list;
            loadError = message;
        },
        midiBytes, MidiType::Default);
    if (!loaded) {
        error = "no notes: " + (loadError.empty() ? std::string("the file holds no usable track") : loadError);
        return false;
    }
    if (LevelMaths::configs.landProperties.empty() && !LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath())) {
        error = "the level tuning is not usable: " + LevelMaths::configsError;
        return false;
    }
    LevelMap map;
    // Seed and dodge rule must be set before MidiAutoGenerate builds from them.
    map.SetRandomSeed(seed);
    map.fairDodges = mode && LevelMaths::configs.fairDodge.HoldsIn(*mode);
    // The generator works through the shared working map, so the caller's map is put back once the
    // build is over.
    LevelMap* previous = LevelMaths::workingMap;
    LevelMaths::workingMap = &map;
    GameConfig& config = LevelMaths::Config();
    map.MidiAutoGenerate(notes, 1.0f, config.gameSpeedMin(), config.gameSpeedMax(),
                         LevelMaths::configs._minNoteSpaceWithMinDeltaTime, LevelMaths::configs.roadPieceScale, 0.0f);
    LevelMaths::workingMap = previous;
    if (map.roadDatas.size() < 2) {
        error = "the notes gave no level";
        return false;
    }
    levelText = LevelGenerateExtention::GetLevelString(map, false, notes);
    return true;
}
