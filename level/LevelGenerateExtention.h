#pragma once
#include "content/NoteData.h"
#include "level/LevelMap.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The level file: a comma-separated table, one block of lines per segment.
// Segments are matched to the song's main notes by position.
class LevelGenerateExtention {
public:
    static constexpr std::string_view SpeedField = "Speed";
    static constexpr std::string_view EnviFxField = "EnviFx";
    static constexpr std::string_view HeaderColumns = "Index,Attime,T1,T2,T3,T4,T5,Height,Color,Vibrations,";
    // Larger files are not level files.
    static constexpr std::size_t MaxFileBytes = 8u << 20;

    // The file text; without isFull the last (bonus) segment is left out.
    static std::string GetLevelString(const LevelMap& levelMap, bool isFull, const NoteList& noteDatas);
    static std::string GetLevelString(const LevelMap& levelMap, bool isFull);
    static std::string SaveStringData(const LevelMap& levelMap, const std::string& fullPath, bool isFull);
    // Replaces the file; failures are logged, never thrown.
    static bool SaveStringToFile(const std::string& stringData, const std::string& fullPath);

    // A map with at least one segment, or none with `error` naming the line.
    static bool TryParse(std::string_view data, std::unique_ptr<LevelMap>& levelMap, const NoteList& noteDatas,
                         std::string* error = nullptr);
    static bool TryParse(const std::vector<std::string>& datas, std::unique_ptr<LevelMap>& levelMap,
                         const NoteList& noteDatas, std::string* error = nullptr);
    // Against the current song's notes.
    static bool TryParse(std::string_view data, std::unique_ptr<LevelMap>& levelMap);

    // C5..E5, one per instant; every instant's first note when the song has none.
    static NoteList GetMainNoteDatas(const NoteList& noteDatas);

    static std::string ToExportString(const glm::vec3& vector3, bool isExportZero);
    static bool TryParseVector3(std::string_view dt, glm::vec3& vector3, const glm::vec3& defaultValue);
    static std::string ToExportString(const glm::vec2& vector2);
    static std::string ToExportString(const glm::ivec2& vector2Int);
    static bool DeleteFile(const std::string& fullPath);
    // The text, or empty when it cannot be read.
    static std::string LoadLocalStringFile(const std::string& csvUrl);

    // Number cells in the "C" locale.
    static bool ParseFloat(std::string_view text, float& value);
    static bool ParseWhole(std::string_view text, int& value);
};
