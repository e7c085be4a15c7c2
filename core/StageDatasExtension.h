#pragma once
#include "core/StageData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class StageDatas;

// The stage-list CSV: writing the catalogue, reading a published list and
// merging it into the live catalogue. Cells are split on "," with no quoting.
class StageDatasExtension {
public:
    using Stage = std::shared_ptr<Velora::Data::StageData>;
    using StageList = std::vector<Stage>;

    static constexpr std::string_view Header =
        "index,id,name,description,publish,midiType,unlockPrice,unlockType,urlMp3,urlMid,urlLevel,urlThumb,";
    // Bounds on a list from outside; the rest of a larger text is not read.
    static constexpr std::size_t maxTextBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxLines = 20000;
    // Cells 0 to 10 are required, 11 to 16 optional, the rest ignored.
    static constexpr std::size_t minCells = 11;
    static constexpr std::size_t maxCells = 17;

    static std::string ToCSVTittle(const StageList& stages);
    // index, id, name, description, publish, midiType, unlockPrice,
    // unlockType, the first track's three addresses and idThumb. A stage
    // without tracks first gets an Easy one.
    static std::string ToCSVStringData(Velora::Data::StageData& stage);
    // The header and one line per stage, each ended by a line feed.
    static std::string ToCSVStringData(const StageList& stages);

    // One line; every failure goes to the developer log as an error.
    static bool TryParseStage(std::string_view line, Stage& stage);
    // A whole text; list is always new, true when a stage was read.
    static bool TryParseStage(std::string_view data, StageList& list);

    // Takes the published terms and addresses into the catalogue, adds new
    // stages and removes the ones the list lacks (own songs stay). Progress
    // is never touched: a removed stage with progress is kept aside and comes
    // back when a later list has it again. A stage keeps its packaged Medium
    // and Expert tracks, which no list line can carry.
    static void UpdateStageToDatas(const StageList& cloudList, StageDatas& buildInData);

    // Packaged content under the resources folder that exists and is not empty.
    static bool PackagedExists(std::string_view relativePath);
    static bool PackagedAudioExists(std::string_view fileId);
    static bool PackagedLevelExists(std::string_view fileId);
    static bool PackagedPictureExists(std::string_view id);

private:
    static void TakePublished(Velora::Data::StageData& stage, const Velora::Data::StageData& published);
};
