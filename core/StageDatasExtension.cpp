/*
 * Turns a published CSV list into stages and folds them into the catalogue the player already has.
 * TryParseStage splits the text into lines and cells, and the readers fill a fresh stage in a
 * fixed order, giving up on a line at the first bad cell. UpdateStageToDatas then updates known
 * stages in place, brings back those set aside, adds new ones and takes out what the list dropped.
 * Along the way, packaged file checks decide whether a stage without addresses counts as
 * published; the CSV writers cover the first twelve columns.
 */
#include "core/StageDatasExtension.h"

#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/Text.h"
#include "ui/PopupMes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <optional>
#include <set>

using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 names can
    // be. The carriage return of a Windows line ending counts as blank and goes too.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Keeps empty parts: "a,,b" gives three and an empty text gives one. Quotes have no special
// meaning, so a comma inside them still starts a new cell. The parts are views and live only as
// long as the text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// The whole text has to be the number: "12a", "+5", an empty text and a value beyond 32 bits give
// nothing.
std::optional<std::int32_t> ParseInt(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::string_view text) {
    // Compared in lower case, so "True" as written by ToCSVStringData reads back; "1" and "yes" do
    // not count.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// The cells of one line, trimmed; cells past the end read as empty.
class Cells {
public:
    explicit Cells(std::string_view line) : cells(Split(line, ',')) {
        for (auto& cell : cells) cell = Trim(cell);
    }
    std::size_t size() const { return cells.size(); }
    std::string_view operator[](std::size_t i) const { return i < cells.size() ? cells[i] : std::string_view(); }

private:
    std::vector<std::string_view> cells;
};

// A failed line: the reason goes to the developer log as an error.
bool Fail(const std::string& reason) {
    DebugMode::LogError(reason);
    return false;
}

// A list line holds an Easy and a Hard track only, so it cannot take away
// a Medium or Expert track whose note file the game ships.
bool IsPackagedBeyondList(const StageData& stage, const TrackData& track) {
    const LevelMode mode = track.levelMode();
    if (mode == LevelMode::Easy || mode == LevelMode::Hard) return false;
    const std::string notes = stage.midiType == MidiType::Default ? ".mid" : ".bin";
    return StageDatasExtension::PackagedExists("tracks/" + stage.id + "_" + std::string(ToString(mode)) + notes);
}

// Fills the Easy track from cells 8 to 10. An empty cell means the packaged file, named like
// "song12_Easy". If the audio or notes are found in neither place, the stage is still accepted but
// marked unpublished, whatever the publish cell said.
void ReadEasyTrack(const Cells& cells, StageData& stage) {
    auto track = std::make_shared<TrackData>(LevelMode::Easy);
    const std::string fileId = stage.id + "_Easy";
    if (!cells[8].empty()) {
        track->urlMp3 = std::string(cells[8]);
    } else if (StageDatasExtension::PackagedAudioExists(fileId)) {
        engine::Log::Info("", fileId + ".mp3 is build in");
    } else {
        stage.isPublish = false;
    }
    const std::string notes = stage.midiType == MidiType::Default ? ".mid" : ".bin";
    if (!cells[9].empty()) {
        track->urlMid = std::string(cells[9]);
    } else if (StageDatasExtension::PackagedExists("tracks/" + fileId + notes)) {
        engine::Log::Info("", fileId + notes + " is build in");
    } else {
        stage.isPublish = false;
    }
    if (!cells[10].empty()) {
        track->urlLevel = std::string(cells[10]);
    } else if (StageDatasExtension::PackagedLevelExists(fileId)) {
        engine::Log::Info("", fileId + ".cvs is build in");
    }
    stage.trackDatas.push_back(std::move(track));
}

// Cells 12 to 16; a Hard track exists only when its three addresses do.
bool ReadHardTrack(const Cells& cells, StageData& stage) {
    // Lines that end before these cells also leave here, with success, because a stage without a
    // Hard track is valid.
    if (cells[14].empty() || cells[15].empty() || cells[16].empty()) return true;
    auto track = std::make_shared<TrackData>(LevelMode::Hard);
    const auto price = ParseInt(cells[12]);
    // A bad price or type rejects the whole line, Easy track included, since ReadLine passes this
    // result on.
    if (!price) {
        engine::Log::Error("", stage.id + " Parse string stage failed: try parse unlockPrice " + std::string(cells[12]));
        return false;
    }
    const auto type = ParseEnum<UnlockType>(cells[13]);
    if (!type) return Fail(stage.id + " Parse string stage failed: try parse Hard unlockType " + std::string(cells[13]));
    track->unlockPrice = *price;
    track->unlockType = *type;
    track->urlMp3 = std::string(cells[14]);
    track->urlMid = std::string(cells[15]);
    track->urlLevel = std::string(cells[16]);
    stage.trackDatas.push_back(std::move(track));
    return true;
}

bool ReadTerms(const Cells& cells, StageData& stage) {
    const auto publish = ParseBool(cells[4]);
    if (!publish) {
        const std::string reason = stage.id + " Parse string stage failed: try parse Publish " + std::string(cells[4]);
        if (DebugMode::isDebugMode) PopupMes::Show("Error", reason + "\nPlease check stage_list.csv", "Ok");
        return Fail(reason);
    }
    stage.isPublish = *publish;
    const auto midiType = ParseEnum<MidiType>(cells[5]);
    if (!midiType) return Fail(stage.id + " Parse string stage failed: try parse midiType " + std::string(cells[5]));
    stage.midiType = *midiType;
    const auto price = ParseInt(cells[6]);
    if (!price) return Fail(stage.id + " Parse string stage failed: try parse unlockPrice " + std::string(cells[6]));
    stage.unlockPrice = *price;
    const auto type = ParseEnum<UnlockType>(cells[7]);
    if (!type) return Fail(stage.id + " Parse string stage failed: try parse unlockType " + std::string(cells[7]));
    // Own songs come only from the file picker; a listed one could send the
    // loaders to any file on the device.
    if (*type == UnlockType::Local)
        return Fail(stage.id + " Parse string stage failed: unlockType Local is only for own songs");
    stage.unlockType = *type;
    return true;
}

bool ReadLine(const Cells& cells, StageData& stage) {
    const auto index = ParseInt(cells[0]);
    if (!index) return Fail("Parse string stage failed: try parse index " + std::string(cells[0]));
    stage.index = *index;
    stage.id = std::string(cells[1]);
    if (stage.id.empty()) return Fail("Parse string stage failed:  stage ID null");
    // The id names cached and packaged files.
    if (!StageData::IsSafeFileName(stage.id))
        return Fail("Parse string stage failed: stage ID is not a safe file name " + stage.id);
    // Shown texts from outside are cut: a huge name would cover the screen
    // and stall every frame that lays it out.
    stage.name = engine::Text::Capped(cells[2]);
    stage.description = engine::Text::Capped(cells[3]);
    // Has to run before the tracks are read: ReadEasyTrack picks the note file ending from
    // midiType and may switch isPublish off, which this call would overwrite.
    if (!ReadTerms(cells, stage)) return false;
    // The constructor already added a blank Easy track; left in, getTrack would find it ahead of
    // the one read next.
    stage.trackDatas.clear();
    ReadEasyTrack(cells, stage);
    stage.idThumb = cells[11].empty() ? stage.id : std::string(cells[11]);
    // The name stands for a packaged picture, so it has to meet the same rule as the id.
    if (!StageData::IsSafeFileName(stage.idThumb))
        return Fail(stage.id + " Parse string stage failed: urlThumb is not a safe file name " + stage.idThumb);
    return ReadHardTrack(cells, stage);
}

}  // namespace

std::string StageDatasExtension::ToCSVTittle(const StageList&) { return std::string(Header); }

// Writes cells 0 to 11 in the order ReadLine takes them. Only the first track's addresses go out,
// so a Hard track behind it is not written. A stage without tracks gains a blank Easy one here, so
// the call can change the stage.
std::string StageDatasExtension::ToCSVStringData(StageData& stage) {
    if (stage.trackDatas.empty()) stage.trackDatas.push_back(std::make_shared<TrackData>(LevelMode::Easy));
    const TrackData& first = *stage.trackDatas.front();
    return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{}", stage.index, stage.id, stage.name, stage.description,
                       stage.isPublish ? "True" : "False", ToString(stage.midiType), stage.unlockPrice,
                       ToString(stage.unlockType), first.urlMp3, first.urlMid, first.urlLevel, stage.idThumb);
}

std::string StageDatasExtension::ToCSVStringData(const StageList& stages) {
    std::string text = ToCSVTittle(stages) + "\n";
    try {
        for (const Stage& stage : stages) {
            if (stage) text += ToCSVStringData(*stage) + "\n";
        }
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("ToCSVStringData: ") + e.what());
    }
    return text;
}

bool StageDatasExtension::TryParseStage(std::string_view line, Stage& stage) {
    stage = nullptr;
    try {
        const Cells cells(line);
        if (Trim(line).empty() || cells.size() < minCells) return false;
        if (cells.size() > maxCells) {
            engine::Log::WarningF("", "Parse stage {}: {} cells, those past {} are ignored", cells[1], cells.size(),
                                  maxCells);
        }
        // Filled apart from the caller's pointer, which is set once the whole line has been read
        // and stays null on failure.
        auto parsed = std::make_shared<StageData>(LevelMode::Easy);
        if (!ReadLine(cells, *parsed)) return false;
        stage = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("Parse string stage failed: ") + e.what());
        return false;
    }
}

bool StageDatasExtension::TryParseStage(std::string_view data, StageList& list) {
    list = StageList();
    if (data.empty()) {
        engine::Log::Warning("", "Parse stages data NULL");
        return false;
    }
    if (data.size() > maxTextBytes) {
        engine::Log::WarningF("", "Parse stages data: {} bytes, only the first {} are read", data.size(), maxTextBytes);
        data = data.substr(0, maxTextBytes);
    }
    if (data.starts_with(ByteOrderMark)) data.remove_prefix(ByteOrderMark.size());
    std::vector<std::string_view> lines = Split(data, '\n');
    // The extra one is the header line, which does not count toward maxLines.
    if (lines.size() > maxLines + 1) {
        engine::Log::WarningF("", "Parse stages data: {} lines, only the first {} are read", lines.size(), maxLines);
        lines.resize(maxLines + 1);
    }
    // Starts at 1 to pass over the header. A line that fails is logged and left out, and the parse
    // succeeds as long as one stage remains.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        Stage stage;
        if (TryParseStage(lines[i], stage)) list.push_back(std::move(stage));
        else engine::Log::WarningF("", "Parse stage FAILED line: {}", i);
    }
    if (list.empty()) {
        engine::Log::WarningF("", "Parse stages data FAILED - record length: {}", lines.size());
        return false;
    }
    // The second number includes blank lines: a header, ten good stages and a closing line break
    // log 10/11.
    engine::Log::InfoF("", "Parse stages data DONE: {}/{}", list.size(), lines.size() - 1);
    return true;
}

// Writes the published fields into the existing stage and its tracks instead of replacing the
// objects. Statistics, stars, payments and unlock state are left as they were, and pointers held
// elsewhere stay valid.
void StageDatasExtension::TakePublished(StageData& stage, const StageData& published) {
    stage.index = published.index;
    stage.id = published.id;
    stage.name = published.name;
    stage.description = published.description;
    stage.isPublish = published.isPublish;
    stage.midiType = published.midiType;
    stage.unlockPrice = published.unlockPrice;
    stage.unlockType = published.unlockType;
    stage.idThumb = published.idThumb;
    std::set<LevelMode> modes;
    for (const auto& track : published.trackDatas) {
        modes.insert(track->levelMode());
        const auto own = stage.getTrack(track->levelMode());
        if (!own) {
            stage.trackDatas.push_back(track);
            continue;
        }
        own->unlockPrice = track->unlockPrice;
        own->unlockType = track->unlockType;
        own->urlMp3 = track->urlMp3;
        own->urlMid = track->urlMid;
        own->urlLevel = track->urlLevel;
    }
    // Trimmed by mode: a track the list does not have goes, whatever its
    // place, except a packaged one of a mode no list line can carry.
    if (stage.trackDatas.size() <= published.trackDatas.size()) return;
    // Reached when the stage holds more tracks than the list gives. With own Easy and Medium and
    // published Easy and Hard, Hard has been appended, making three against two, and Medium goes
    // unless its note file is packaged.
    std::erase_if(stage.trackDatas, [&](const auto& track) {
        return !track || (!modes.contains(track->levelMode()) && !IsPackagedBeyondList(stage, *track));
    });
    // Comes after the erase, which has removed null tracks that the comparison would dereference.
    // The order is Easy, Medium, Hard, Expert, so the first track is again the lowest mode.
    std::stable_sort(stage.trackDatas.begin(), stage.trackDatas.end(),
                     [](const auto& a, const auto& b) { return a->levelMode() < b->levelMode(); });
}

// Merges first, collects removals next and erases last. Errors in one published stage are logged
// and the loop goes on. In debug mode unpublished stages are added and kept.
void StageDatasExtension::UpdateStageToDatas(const StageList& cloudList, StageDatas& buildInData) {
    const bool developer = DebugMode::isDebugMode;
    try {
        for (const Stage& published : cloudList) {
            if (!published) continue;
            try {
                Stage stage = buildInData.Find(published->id);
                // Looking here before adding a new stage is what gives a returning song its
                // earlier progress back.
                if (!stage) stage = buildInData.TakeRemoved(published->id);
                if (stage) {
                    TakePublished(*stage, *published);
                    // A stage from TakeRemoved is in neither list at this point and has to be
                    // appended.
                    if (!buildInData.Find(stage->id)) buildInData.list.push_back(stage);
                } else if (!published->trackDatas.empty() && (published->isPublish || developer)) {
                    buildInData.list.push_back(published);
                }
            } catch (const std::exception& e) {
                engine::Log::Error("", e.what());
                engine::Log::Error("", std::string("Update CSV Stage: ") + e.what());
            }
        }
        // Listed ids count even when their merge failed above, so an error does not make a stage
        // look withdrawn.
        std::set<std::string> listed;
        for (const Stage& published : cloudList) {
            if (published) listed.insert(published->id);
        }
        // Collected first because Remove erases from the list this loop walks.
        StageList removals;
        for (const Stage& stage : buildInData.list) {
            const bool gone = !listed.contains(stage->id) || (!stage->isPublish && !developer);
            // Own songs are not expected in a published list, so their absence is no reason to
            // remove them.
            if (stage->unlockType != UnlockType::Local && gone) removals.push_back(stage);
            if (stage->star <= 0) continue;
            if (const auto track = stage->track()) track->star = stage->star;
        }
        for (const Stage& stage : removals) {
            engine::Log::Info("", "Update CSV Stage Remove: " + stage->name);
            buildInData.Remove(stage);
        }
        // Waits until the merges, which copied published index values, and the removals are
        // finished.
        buildInData.UpdateIndex();
        for (const Stage& stage : buildInData.list) engine::Log::InfoF("", "{} {}", stage->index, stage->id);
        engine::Log::Info("", "Import stage list done");
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("Update CSV Stage: ") + e.what());
    }
}

bool StageDatasExtension::PackagedExists(std::string_view relativePath) {
    const std::string path = engine::Paths::resourcesPath() + "/" + std::string(relativePath);
    const auto size = engine::FileSystem::Size(path);
    // A zero-length file counts as missing, like a file whose size cannot be read.
    return size && *size > 0;
}

bool StageDatasExtension::PackagedAudioExists(std::string_view fileId) {
    // One kind is enough, so "song12_Easy" is found through "song12_Easy.ogg" when no .mp3 is
    // packaged.
    static constexpr std::string_view kinds[] = {".mp3", ".ogg", ".wav", ".flac"};
    return std::any_of(std::begin(kinds), std::end(kinds), [fileId](std::string_view kind) {
        return PackagedExists("tracks/" + std::string(fileId) + std::string(kind));
    });
}

bool StageDatasExtension::PackagedLevelExists(std::string_view fileId) {
    return PackagedExists("Tracks/" + std::string(fileId) + ".csv");
}

bool StageDatasExtension::PackagedPictureExists(std::string_view id) {
    return PackagedExists("tracks/" + std::string(id) + ".png") || PackagedExists("tracks/" + std::string(id) + ".jpg");
}
