#pragma once
#include "core/GameData.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The save file: the whole GameData graph as JSON in a versioned format of
// our own that knows only the save's records; nothing in the file names a
// type. Writes are atomic and keep the previous file as "<name>.gd.bak",
// which a load reads when the main file is missing or unreadable. A file the
// game could not read is moved aside, never written over.
class SaveSerializer {
public:
    using ErrorCallback = std::function<void(const std::string& error)>;

    static constexpr std::string_view Format = "velora-save";
    static constexpr int Version = 1;
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
    static constexpr std::size_t maxStages = 10000;
    static constexpr std::size_t maxBalls = 10000;
    static constexpr std::size_t maxTracks = 16;

    // The persistent data folder joined with fileName.
    static std::string FileNameToPath(std::string_view fileName);
    // Writes data as fileName + ".gd"; a failure is logged and handed to onError.
    static bool SaveData(std::string_view fileName, const GameData& data, const ErrorCallback& onError = nullptr);
    // The record of fileName + ".gd", or of its backup; null when neither reads.
    static std::unique_ptr<GameData> LoadData(std::string_view fileName);
    // Removes the file, its backup and a leftover temporary file.
    static void DeleteData(std::string_view fileName);

    static std::string ToText(const GameData& data);
    // One stage with its tracks, as the save writes it.
    static std::string StageToText(const Velora::Data::StageData& stage);
    // Null with the reason in error for text that is not a save. Fields of
    // the wrong kind keep their defaults, and each is reported in problems.
    static std::unique_ptr<GameData> FromText(std::string_view text, std::string* error = nullptr,
                                              std::vector<std::string>* problems = nullptr);

private:
    class Writer;
    class Reader;

    static nlohmann::json StageJson(const Velora::Data::StageData& stage);

    // Counts below 0 become 0, each reported in problems.
    static void ClampCounts(UserData& user, std::vector<std::string>& problems);
    template <class V, class C>
    static void VisitConfig(V& v, C& config);
    template <class V, class C>
    static void VisitUser(V& v, C& user);
    template <class V, class C>
    static void VisitItemSave(V& v, C& item);
    template <class V, class C>
    static void VisitStage(V& v, C& stage);
    template <class V, class C>
    static void VisitTrack(V& v, C& track);
};
