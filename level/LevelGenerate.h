#pragma once
// The level-file service: finds a stage's level file in the packaged
// resources, the download cache, on the network or in a local file, reads it
// into a LevelMap and answers once. It also fetches plain texts for others
// (the stage list) and writes level files for the developer tools. It owns
// the level file's cell-code table as well.
#include "content/FileStatus.h"
#include "content/NoteData.h"
#include "level/NoteObjectData.h"
#include "level/NoteObjectType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LevelMap;
namespace Velora::Data {
struct StageData;
}

class LevelGenerate : public engine::Component, public engine::StaticInstance<LevelGenerate> {
public:
    using CodeTable = std::vector<std::pair<std::string, std::string>>;
    // (map, error): a map and an empty text, or none and the reason.
    using LevelCallback = std::function<void(std::unique_ptr<LevelMap>, std::string)>;
    // The text, or none on failure.
    using TextCallback = std::function<void(std::optional<std::string>)>;
    // The written file's path, empty on failure.
    using PathCallback = std::function<void(const std::string&)>;

    static constexpr std::string_view LogTag = "LevelGenerate";
    static constexpr float FileOnlineTimeOut = 5.0f;
    static constexpr float TextOnlineTimeOut = 8.0f;
    // Larger answers are no level file or stage list.
    static constexpr std::size_t MaxTextBytes = 8u << 20;

    // Long name to file code, in table order.
    static const CodeTable& exportEnumDataStringDictionary();
    static void InitDictionary() { (void)exportEnumDataStringDictionary(); }
    // The code of a long name, or the name itself.
    static std::string EnumStringDataToExportData(const std::string& enumString);
    // The long name of the first entry whose code is `data`, or `data` itself.
    static std::string ExportDataToEnumStringData(const std::string& data);
    // Decodes a long name; false for text that names nothing. The outputs
    // start as "N", no element, no shape and size -1.
    static bool TryParseTileEnumData(std::string_view stringData, std::string& stringAction, NoteObjectType& element,
                                     std::string& stringShape, int& size);

    // The stage's level map from its current track; answers once. The stage
    // is read when the routine starts. Level addresses must be http(s) or
    // files inside the data or resources folder; others are refused.
    engine::Routine LoadLevelPattern(const Velora::Data::StageData& stage, bool useDataResource, bool isSaveFile,
                                     LevelCallback onCompleted);
    // Runs LoadLevelPattern on this component.
    void Load(const Velora::Data::StageData& stage, bool useDataResource, bool isSaveFile, LevelCallback onCompleted);

    // One GET, 5 s of real time at most; web addresses only.
    static engine::Routine LoadFileOnline(std::string url, TextCallback OnCompleted);
    // One GET, 8 s of real time at most; the text trimmed; analytics events.
    static engine::Routine LoadTextFileOnline(std::string url, TextCallback OnCompleted);

    // The file's lines; none when it is missing or cannot be read.
    static std::optional<std::vector<std::string>> LoadStringFile(const std::string& csvUrl);
    // The whole file; none when it is missing. A read failure (also a file
    // over MaxTextBytes) throws std::runtime_error to the caller.
    static std::optional<std::string> LoadLocalStringFile(const std::string& csvUrl);
    static bool SaveStringToFile(const std::string& stringData, const std::string& fullPath);

    // The packaged level of the stage, else one generated from its notes, to
    // "<data>/<stage id>_tmp.csv".
    void ExportBuildInOrDefault(const Velora::Data::StageData& stage, float difficult, PathCallback onDone);
    // A simple level from the notes to "<data>/<fileNameById>_simple.csv".
    void ExporLevelSimpleData(const Velora::Data::StageData& stage, PathCallback onDone, bool isSimpleHeight,
                              int defaultVibration);
    // Generates a level from the notes and saves it without its bonus
    // segment; OnDone hears whether the file was written. fairDodges as
    // LevelMap::fairDodges, for the stage's mode.
    engine::Routine ExportAutoMidiLeveling(float difficult, NoteList noteDatas, std::string savePath,
                                           std::function<void(bool saved)> OnDone, bool fairDodges = false);
    // Exports the current stage and hands the file to the share sheet.
    void ShareCurrentStage(float difficult);
    // Points the stage's first track (a new Easy one when it has none) at url
    // and saves the game data.
    static void Import(Velora::Data::StageData& stage, const std::string& url);
    static std::vector<NoteObjectData> CreateDefaultNoteObjectDatas(const NoteList& noteDatas);

    // Paths of the files named after a stage.
    static std::string CacheFilePath(const Velora::Data::StageData& stage);
    static std::string BuildInExportPath(const Velora::Data::StageData& stage);
    static std::string SimpleExportPath(const Velora::Data::StageData& stage);

protected:
    void OnCreated() override;
    void OnFirstFrame() override { InitDictionary(); }

private:
    struct Answer;

    engine::Routine LoadFromResource(std::string resourceName, std::string fileId, std::string urlLevel,
                                     Answer& answer);
    engine::Routine LoadFromWeb(std::string url, std::string fileId, bool isSaveFile, Answer& answer);
    void LoadFromCache(const std::string& cachePath, const std::string& fileId, Answer& answer);
    void LoadFromLocalFile(const std::string& path, const std::string& fileId, Answer& answer);

};
