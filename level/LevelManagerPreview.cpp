// The running level's developer controls: preview, segment jump and note analysis.
#include "level/LevelManager.h"

#include "content/FileStatus.h"
#include "content/MidiHelper.h"
#include "content/NoteComboData.h"
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/EditorMode.h"
#include "gameplay/PlayerController.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"
#include "ui/UISlider.h"

#include <charconv>
#include <memory>
#include <optional>
#include <sstream>

namespace {
constexpr std::string_view Tag = "LevelManager";
constexpr float NormalShowLength = 30.0f;
constexpr float PreviewShowLength = 30000.0f;
constexpr float AskAgainWait = 0.1f;
constexpr float NoFade = 0.0f;

// A paused run counts as up as well. PreviewProcessing and ReloadIfRunning do nothing in the other
// states.
bool LevelIsUp() {
    const GameState state = GameStateManager::CurrentState();
    return state == GameState::Ready || state == GameState::Play || state == GameState::Pause;
}

// Developer text: anything that is not a whole number reads as 0.
int ParseIndex(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    // from_chars takes no leading spaces, which is why they are skipped above. The test on at
    // refuses trailing characters and an overflow reports an error, so "  12" gives 12 while "12a"
    // and an empty text give 0. A minus sign is accepted.
    const auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end ? value : 0;
}

std::string NumberText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The class a speed type belongs to, named by its first two letters.
std::optional<NoteType> SpeedClass(NoteType type) {
    const std::string_view name = ToString(type);
    if (name.size() < 2) return std::nullopt;
    return ParseEnum<NoteType>(name.substr(0, 2));
}

// The marker passed as keep comes back whole instead of being cut to two letters, so in
// AnalyseNotes it counts as different from the combo's speed class.
std::optional<NoteType> NeighbourClass(NoteType type, NoteType keep) {
    if (type == keep) return type;
    return SpeedClass(type);
}

// Runs on to the end of the list, so the last match in list order wins. A time before the first
// bone gives null.
const RoadSegmentData* LastBoneAtOrBefore(const LevelMap& map, float t) {
    const RoadSegmentData* found = nullptr;
    for (const auto& segment : map.roadDatas) {
        if (segment->GetBoneTile() != nullptr && segment->atTime <= t) found = segment.get();
    }
    return found;
}

const RoadSegmentData* FirstBoneAtOrAfter(const LevelMap& map, float t) {
    for (const auto& segment : map.roadDatas) {
        if (segment->GetBoneTile() != nullptr && segment->atTime >= t) return segment.get();
    }
    return nullptr;
}
}  // namespace

// --- editing modes ---------------------------------------------------------------

void LevelManager::EditorModeChanged(EditorModeType type) {
    editorMode = type;
    switch (type) {
        case EditorModeType::None: SetNormalMode(); break;
        case EditorModeType::Preview: SetPreviewMode(); break;
        case EditorModeType::Editor: SetEditorMode(); break;
    }
}

void LevelManager::SetNormalMode() {
    engine::Log::Info(Tag, "Normal Mode");
    // Both settings are changed before the reload, so the run it starts already finds them.
    roadShowLength = NormalShowLength;
    LevelMaths::BlockControll = false;
    ReloadIfRunning();
}

void LevelManager::SetPreviewMode() {
    if (UISlider* slider = previewProcess.Get()) {
        // One listener per slider, however often the preview is chosen.
        if (previewListened.Get() != slider) {
            // The listener holds a handle instead of this, so a slider that outlives the manager
            // calls nothing.
            const engine::Handle<LevelManager> self(this);
            slider->OnChangedAction([self](float t) {
                if (LevelManager* me = self.Get()) me->PreviewProcessing(t);
            });
            previewListened = slider;
        }
        PreviewProcessing(slider->Value());
    }
    engine::Log::Info(Tag, "Preview Mode");
    roadShowLength = PreviewShowLength;
    LevelMaths::BlockControll = true;
    ReloadIfRunning();
}

void LevelManager::SetEditorMode() { engine::Log::Info(Tag, "Edit Mode"); }

void LevelManager::ReloadIfRunning() {
    if (LevelIsUp()) Reload();
}

void LevelManager::Reload() {
    // A set-up still in progress is stopped first, so that it cannot go on working beside what the
    // restart begins.
    if (routineInit.IsRunning()) StopRoutine(routineInit);
    // The restart stops the song.
    GameStateManager::Restart();
}

void LevelManager::Restart() {
    indexToGo = 0;
    if (goIndexInputField) goIndexInputField->assign(1, '0');  // not = "0": g++ 12 at -O3 warns falsely (-Wrestrict)
    if (UISlider* slider = previewProcess.Get()) slider->SetValue(0.0f);
    GameStateManager::Restart();
}

void LevelManager::Pause() { GameStateManager::Pause(); }

// --- preview and segment jump ----------------------------------------------------

void LevelManager::PreviewProcessing(float t) {
    if (!LevelIsUp() || !levelMap) return;
    // t is a share of the level, not a time: with a start of 2, a length of 60 and t at 0.25, the
    // ball goes to 17 seconds.
    Goto(levelMap->levelTimeLength() * t + levelMap->levelTimeStart());
}

std::optional<glm::vec3> LevelManager::PreviewPositionAt(float t) {
    if (!levelMap) return std::nullopt;
    const RoadSegmentData* a = LastBoneAtOrBefore(*levelMap, t);
    const RoadSegmentData* b = FirstBoneAtOrAfter(*levelMap, t);
    // A place needs a bone on both sides, so a time before the first or after the last gives none.
    // The index controls are written after this check and keep their values when it fails.
    if (a == nullptr || b == nullptr) return std::nullopt;
    if (goIndexInputField) goIndexInputField = std::to_string(a->index);
    indexToGo = a->index;
    const TileData* from = a->GetBoneTile();
    const TileData* to = b->GetBoneTile();
    const float z = LevelMaths::GetPositionAttime(t).z;
    const float span = to->position.z - from->position.z;
    // Two bones at one depth give no direction to move along.
    const float f = from == to || span == 0.0f ? 0.0f : (z - from->position.z) / span;
    // Height and lane follow the depth reached at t: between bones at z 10 and 20 with the ball at
    // 12.5, f is 0.25, so an x going from 0 to 4 gives 1.
    return from->position + (to->position - from->position) * f;
}

void LevelManager::Goto(float t) {
    const std::optional<glm::vec3> position = PreviewPositionAt(t);
    if (position) PlaceBall(*position);
}

void LevelManager::PlaceBall(const glm::vec3& position) {
    if (PlayerController* player = Player()) player->SetStartPosition(position);
}

void LevelManager::ClampIndexToGo(int upper) { indexToGo = LevelMaths::Clamp(indexToGo, 0, upper); }

void LevelManager::PlayIndex() {
    engine::Log::Info(Tag, std::to_string(indexToGo));
    if (!levelMap || levelMap->endPointSegment == nullptr) return;
    const int end = levelMap->endPointSegment->index;
    ClampIndexToGo(end + 1);
    // The clamp to end + 1 leaves a too large number too large, so it is refused here instead of
    // starting at the last segment. With the end at 40, 99 becomes 41 and returns. The size test
    // keeps the list read below in range.
    if (indexToGo >= end || indexToGo >= static_cast<int>(levelMap->roadDatas.size())) return;
    StopMusic(NoFade);
    if (EditorMode::editType != EditorModeType::None) EditorMode::SetEditType(EditorModeType::None);
    const float time = levelMap->roadDatas[static_cast<std::size_t>(indexToGo)]->atTime;
    // Stored before RebornContinue, so the state change finds the new start. A level end of zero
    // skips the slider, which avoids the division.
    GameCoreManager::LevelStartTime = time;
    const float levelEnd = levelTimeEnd();
    if (UISlider* slider = previewProcess.Get(); slider != nullptr && levelEnd > 0.0f) slider->SetValue(time / levelEnd);
    GameStateManager::RebornContinue();
}

void LevelManager::OnGoIndexChanged(const std::string& text) {
    indexToGo = ParseIndex(text);
    // The limit is one below the end segment, the highest index PlayIndex accepts: with the end at
    // 40, a typed 99 becomes 39 and is written back. Before a map exists the number stays as
    // typed.
    if (levelMap && levelMap->endPointSegment) ClampIndexToGo(levelMap->endPointSegment->index - 1);
    goIndexInputField = std::to_string(indexToGo);
}

void LevelManager::OnFirstFrame() {
    if (!goIndexInputField) return;
    indexToGo = ParseIndex(*goIndexInputField);
    if (levelMap && levelMap->endPointSegment) ClampIndexToGo(levelMap->endPointSegment->index - 1);
}

engine::Routine LevelManager::IERestart() {
    co_await IEInitLevel(0.0f);
    GameStateManager::Ready();
}

// --- note analysis ---------------------------------------------------------------

void LevelManager::AnalyticNote() { StartRoutine(IEAnalyticAllStage()); }

engine::Routine LevelManager::IEAnalyticAllStage() {
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    if (!catalogue || catalogue->list.empty()) co_return;
    // Held by value: the catalogue may be replaced while this waits.
    const StageDatas::List stages = catalogue->list;
    for (std::size_t i = 0; i + 1 < stages.size(); ++i) {
        const std::shared_ptr<Velora::Data::StageData> stage = stages[i];
        if (!stage) continue;
        // Shared with the callback, which may answer after this step has moved on. It starts as
        // Fail so that the loop below keeps asking until an answer arrives.
        const auto status = std::make_shared<FileStatus>(FileStatus::Fail);
        const std::string name = stage->name;
        const std::string url =
            stage->trackDatas.empty() || !stage->trackDatas.front() ? "" : stage->trackDatas.front()->urlMid;
        const MidiHelper::NotesCallback onLoaded = [status, name](const NoteList& list, FileStatus result,
                                                                   const std::string&) {
            *status = result;
            if (list.empty() || result != FileStatus::Success) return;
            engine::Log::Info(Tag, "AnalyticNote: Name = " + name + "----------------");
            const std::string line = AnalyseNotes(list, MidiHelper::NoteComboDatas());
            if (!line.empty()) engine::Log::Info(Tag, line);
        };
        MidiHelper::Load(onLoaded, url, stage->id, stage->midiType);
        co_await engine::Seconds(AskAgainWait);
        // Loads the song again after each wait of 0.1 seconds until the callback reports Success;
        // the next stage is not begun before that.
        while (*status != FileStatus::Success) {
            MidiHelper::Load(onLoaded, url, stage->id, stage->midiType);
            co_await engine::Seconds(AskAgainWait);
        }
    }
}

engine::Routine LevelManager::IEAnalyticNote() {
    const std::string line = AnalyseNotes(MidiHelper::NoteDatas(), MidiHelper::NoteComboDatas());
    if (!line.empty()) engine::Log::Info(Tag, line);
    // Nothing here waits; the co_return is what makes the function a coroutine.
    co_return;
}

std::string LevelManager::AnalyseNotes(const NoteList& notes, const std::vector<NoteComboData>& combos) {
    float gap = 100.0f;
    NoteType shortest = NoteType::X1;
    for (const NoteDataPtr& note : notes) {
        // Gaps of zero or less do not compete, and of equal gaps the earliest note keeps the
        // place. If none qualifies, the result stays at 100 and X1.
        if (note->deltaTimeWithNext > 0.0f && note->deltaTimeWithNext < gap) {
            gap = note->deltaTimeWithNext;
            shortest = note->noteType;
        }
    }
    const std::optional<NoteType> type = SpeedClass(shortest);
    if (!type) {
        engine::Log::Error(Tag, "AnalyticNote: no speed class for " + std::string(ToString(shortest)));
        return "";
    }
    int count = 0;
    const auto total = static_cast<int>(notes.size());
    for (const NoteComboData& group : combos) {
        if (group.noteType != *type) continue;
        for (const NoteList& combo : group.combos) {
            if (combo.empty()) continue;
            const int first = combo.front()->index;
            const int last = combo.back()->index;
            // A combo touching either end of the song lacks a neighbour and is left out. In a song
            // of 10 notes a combo over 3 to 5 reads notes 2 and 6, while one ending at 9 is
            // skipped.
            if (first - 1 < 0 || last + 1 >= total) continue;
            const NoteType before = notes[static_cast<std::size_t>(first - 1)]->noteType;
            const NoteType after = notes[static_cast<std::size_t>(last + 1)]->noteType;
            const std::optional<NoteType> prev = NeighbourClass(before, NoteType::START);
            const std::optional<NoteType> next = NeighbourClass(after, NoteType::END);
            if (!prev || !next) {
                engine::Log::Error(Tag, "AnalyticNote: no speed class next to combo " + std::to_string(first));
                return "";
            }
            // Counts a combo entered from another speed and left for another; one neighbour of the
            // same class is enough to leave it out.
            if (*prev != *type && *next != *type) ++count;
        }
    }
    return "AnalyticNote: minDeltaTime = " + NumberText(gap) + " | Type =" + std::string(ToString(*type)) +
           " Jump Combo Count: " + std::to_string(count);
}
