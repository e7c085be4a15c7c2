/*
 * Builds one GameData record from the shipped configuration, the built-in catalogues and the save
 * file, and announces it through OnLoaded. The record, the live catalogues and the loaded flag are
 * static, while the settings and the built-in catalogues belong to the component. DOLoad merges
 * into a private record over several frames and publishes it only when it is complete. Save goes
 * the other way: it gathers the state of the live catalogues into the record and writes that, and
 * it refuses to run until a load has finished.
 */
#include "core/DataManager.h"

#include "core/BallDatasFile.h"
#include "services/LocalizedManager.h"

#include "platform/engine/Time.h"

#include "content/SaveSerializer.h"
#include "core/SaturatingAdd.h"
#include "core/StageDatasExtension.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/store/FileSystem.h"
#include "platform/store/Preferences.h"
#include "core/GameStateManager.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>

using Velora::Data::BallData;
using Velora::Data::StageData;

DataManager::LoadedDelegate DataManager::OnLoaded;
std::unique_ptr<GameData> DataManager::data;
std::shared_ptr<StageDatas> DataManager::liveStages;
std::shared_ptr<BallDatas> DataManager::liveBalls;
std::vector<std::shared_ptr<Velora::Data::ItemData>> DataManager::itemDatas;

namespace {
const engine::StaticReset::Entry resetStatics{&DataManager::ResetStatics};

constexpr const char* BuiltInStageList = "stage_list.csv";
// Every stage with every track it ships, as stage records in the save's
// format; the stage list above, which carries only Easy and Hard tracks,
// stands in when the asset is not packaged.
constexpr const char* BuiltInStageCatalogue = "tuning/stage_datas.json";
constexpr const char* TestFTUEKey = "isTestFTUE";
// The same limit the stage list's parser declares for its text.
constexpr std::size_t maxBuiltInBytes = StageDatasExtension::maxTextBytes;

class Stopwatch {
public:
    // The cast drops the fraction: 0.0129 seconds reads as 12.
    long long Milliseconds() const {
        return static_cast<long long>((engine::Time::stopwatchSeconds() - start) * 1000.0);
    }

private:
    double start = engine::Time::stopwatchSeconds();
};

// Whole seconds, cut toward zero, so 899.9 gives 899. The result is negative when the clock was
// set back behind then.
long long SecondsSince(engine::WallClock::TimePoint then) {
    return std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now() - then).count();
}

}  // namespace

// Puts each static of the class back to its starting value. A new static needs a line here too, or
// its value outlives the reset.
void DataManager::ResetStatics() {
    OnLoaded.Clear();
    IsFirstTime = false;
    LoadedVersion = 0;
    NextStage = nullptr;
    data = nullptr;
    liveStages = nullptr;
    liveBalls = nullptr;
    itemDatas.clear();
    loaded = false;
    testFTUERun = false;
    saveError.clear();
}

void DataManager::OnCreated() {
    SetInstance(this);
    if (!uiManager) uiManager = UIManager::instance();
}

::GameConfig* DataManager::GameConfig() { return data ? data->config.get() : nullptr; }

// Without a record, or with one that has no configuration, the value is dropped, so a call made
// before the record exists has no effect.
void DataManager::SetGameConfig(std::shared_ptr<::GameConfig> value) {
    if (data && data->config) data->config = std::move(value);
}

::UserData& DataManager::UserData() {
    if (!data) data = std::make_unique<GameData>();
    if (!data->user) data->user = std::make_unique<::UserData>();
    return *data->user;
}

void DataManager::SetUserData(std::unique_ptr<::UserData> value) {
    // A null value is ignored, so this setter cannot leave the record without a profile.
    if (data && value) data->user = std::move(value);
}

std::shared_ptr<StageData> DataManager::CurrentStage() { return liveStages ? liveStages->Current() : nullptr; }
std::shared_ptr<BallData> DataManager::CurrentBall() { return liveBalls ? liveBalls->Current() : nullptr; }

// Two sources, because DOLoad clears the preference as soon as it has seen it; testFTUERun keeps
// the mode on for the rest of the run.
bool DataManager::IsTestFTUE() { return testFTUERun || engine::Preferences::GetInt(TestFTUEKey, 0) == 1; }

// Changes only the preference. Passing false does not end a test that DOLoad has already started,
// since testFTUERun stays set.
void DataManager::SetIsTestFTUE(bool value) {
    engine::Preferences::SetInt(TestFTUEKey, value ? 1 : 0);
    engine::Preferences::Save();
}

namespace {
// False when the asset is missing or unreadable; a damaged one is logged.
bool ReadStageCatalogue(StageDatas& stages) {
    const std::string path = engine::Paths::resourcesPath() + "/" + BuiltInStageCatalogue;
    // A missing catalogue is an expected case and goes unlogged; the false answer sends
    // BuiltInStages to the CSV list.
    if (!engine::FileSystem::Exists(path)) return false;
    std::string error;
    const auto text = engine::FileSystem::ReadAll(path, SaveSerializer::maxFileBytes, &error);
    std::vector<std::string> problems;
    // The catalogue shares the save's format, so the save's own parser reads it into a throwaway
    // GameData of which only the stages are used.
    const std::unique_ptr<GameData> records = text ? SaveSerializer::FromText(*text, &error, &problems) : nullptr;
    if (!records || records->stages.empty()) {
        engine::Log::ErrorF("DataManager", "Built-in stage catalogue {} unreadable: {}", path,
                            records ? "no stages" : error);
        return false;
    }
    // Problems in single records are only warned about; the stages that could be read are still
    // used.
    for (const std::string& problem : problems) engine::Log::WarningF("DataManager", "{}: {}", path, problem);
    for (const auto& stage : records->stages) {
        if (!stage || stage->id.empty()) continue;
        // Own songs come only from the file picker, never from packaged data.
        if (stage->unlockType == UnlockType::Local) {
            engine::Log::ErrorF("DataManager", "{}: own song {} refused", path, stage->id);
            continue;
        }
        stages.list.push_back(stage);
    }
    // Also false when the loop left out each record, so the CSV list stands in for a catalogue
    // with nothing usable.
    return !stages.list.empty();
}

// Empty when the asset is missing or unreadable, which is logged.
BallDatasFile::Balls ReadBallCatalogue() {
    const std::string path = engine::Paths::resourcesPath() + "/" + BallDatasFile::Path;
    std::string error;
    const auto text = engine::FileSystem::ReadAll(path, BallDatasFile::maxFileBytes, &error);
    std::vector<std::string> problems;
    // Whether the file exists is not tested first: a missing file leaves text empty and ends in
    // the error below, unlike the stage catalogue, which has a second source.
    BallDatasFile::Balls balls = text ? BallDatasFile::FromText(*text, &error, &problems) : BallDatasFile::Balls{};
    for (const std::string& problem : problems) engine::Log::WarningF("DataManager", "{}: {}", path, problem);
    if (balls.empty()) engine::Log::ErrorF("DataManager", "Built-in ball catalogue {} unreadable: {}: only the default ball", path, error);
    return balls;
}

void ReadStageList(StageDatas& stages) {
    const std::string path = engine::Paths::resourcesPath() + "/" + BuiltInStageList;
    std::string error;
    const auto text = engine::FileSystem::ReadAll(path, maxBuiltInBytes, &error);
    // Returns with the list as it was, so BuiltInStages can hand out a catalogue without stages.
    if (!text) {
        engine::Log::ErrorF("DataManager", "Built-in stage list {} unreadable: {}", path, error);
        return;
    }
    StageDatasExtension::TryParseStage(*text, stages.list);
}

}  // namespace

std::shared_ptr<StageDatas> DataManager::BuiltInStages() {
    // An assigned or already read catalogue is returned untouched, so the files are read at most
    // once per component, and later callers share the same object.
    if (stageDatas) return stageDatas;
    stageDatas = std::make_shared<::StageDatas>();
    if (!ReadStageCatalogue(*stageDatas)) ReadStageList(*stageDatas);
    stageDatas->UpdateIndex();
    return stageDatas;
}

std::shared_ptr<BallDatas> DataManager::BuiltInBalls() {
    if (ballDatas) return ballDatas;
    ballDatas = std::make_shared<::BallDatas>();
    ballDatas->list = ReadBallCatalogue();
    if (ballDatas->list.empty()) {
        // The one ball every player owns keeps the game playable without the shop's.
        auto ball = std::make_shared<BallData>(0, "ball_default", "Ball", "", true, true, false, 0, UnlockType::Default);
        ball->main = "ball_default";
        ball->ball = "ball_default";
        ballDatas->list.push_back(std::move(ball));
    }
    ballDatas->UpdateIndex();
    return ballDatas;
}

// Runs as a coroutine, one step per frame. Whatever it needs from the component is taken into
// locals before the first co_await; the later steps use only locals and statics and do not touch
// self again.
engine::Routine DataManager::DOLoad() {
    DataManager* self = instance();
    if (self == nullptr) {
        engine::Log::Error("", "Data Manager instance is NULL. Maybe it hasn't been created.");
        co_return;
    }
    // Closes Save again during a repeated load, so a half-merged catalogue cannot be written.
    loaded = false;
    // A first-run test lasts one start: left on, no later session would ever be saved.
    if (engine::Preferences::GetInt(TestFTUEKey, 0) == 1) {
        // Set before the preference is cleared, otherwise test mode would end here and this run
        // would be saved.
        testFTUERun = true;
        SetIsTestFTUE(false);
    }
    const Stopwatch watch;
    auto working = std::make_unique<GameData>();
    if (self->configData && self->configData->config) working->config = self->configData->config;
    else engine::Log::Info("", "configData NULL");
    const std::shared_ptr<::StageDatas> builtInStages = self->BuiltInStages();
    const std::shared_ptr<::BallDatas> builtInBalls = self->BuiltInBalls();
    co_await engine::EndOfFrame();

    // The live catalogues hold the built-in entries themselves; ones that
    // already exist stay in use.
    if (!liveStages) liveStages = std::make_shared<::StageDatas>(*builtInStages);
    co_await engine::EndOfFrame();
    if (!liveBalls) liveBalls = std::make_shared<::BallDatas>(*builtInBalls);
    co_await engine::EndOfFrame();

    std::unique_ptr<GameData> saved = SaveSerializer::LoadData(SaveName);
    if (saved) {
        // The saved configuration wins over the shipped one, which stays only when the save has
        // none.
        if (saved->config) working->config = saved->config;
        co_await engine::EndOfFrame();
        // An empty saved list is skipped, so the live catalogue keeps the state it has.
        if (!saved->stages.empty()) liveStages->ConvertToData(saved->stages);
        co_await engine::EndOfFrame();
        if (!saved->balls.empty()) liveBalls->ConvertToData(saved->balls);
        co_await engine::EndOfFrame();
        // Has to follow the stage merge, because the star total is summed from liveStages.
        TakeSavedUser(*working, std::move(saved->user));
        engine::Log::InfoF("", "LoadData in {}ms", watch.Milliseconds());
    } else {
        working->user->SetSession(SaturatingAdd(working->user->session(), 1));
        engine::Log::InfoF("", "CreateData in {}ms", watch.Milliseconds());
    }

    // Until this line other code still sees the previous record, or a default one made by
    // UserData, and changes to that one end here.
    data = std::move(working);
    itemDatas.clear();
    std::set<const BallData*> seen;
    for (const auto& ball : liveBalls->list) {
        // Duplicates are told apart by object, not by id: the same ball listed twice is taken
        // once, at its first place, while two objects with equal ids both stay.
        if (ball && seen.insert(ball.get()).second) itemDatas.push_back(ball);
    }
    co_await engine::EndOfFrame();

    ::UserData& user = UserData();
    // Zero play time marks a profile that has never been started. Storing 1 keeps the next load of
    // this profile, once saved, from counting as a first start.
    if (user.totalTimePlay() == 0) {
        IsFirstTime = true;
        user.SetTotalTimePlay(1);
    }
    // Set before the event, so a listener that calls Save from OnLoaded is not turned away as too
    // early.
    loaded = true;
    OnLoaded.Invoke(*data);
}

void DataManager::TakeSavedUser(GameData& working, std::unique_ptr<::UserData> user) {
    if (!user) {
        // A save without a profile starts a new one.
        working.user->SetSession(SaturatingAdd(working.user->session(), 1));
        return;
    }
    working.user = std::move(user);
    ::UserData& profile = *working.user;
    // Measured from the time stamped by the last Save: a start 899 seconds later continues the
    // session, one at 900 counts a new one.
    if (SecondsSince(profile.lastTimeUpdate()) >= NewSessionSeconds)
        profile.SetSession(SaturatingAdd(profile.session(), 1));
    // Summed again from the merged stages, so the total agrees with the catalogue and not with
    // whatever number the save held.
    profile.SetTotalStar(::UserData::SumOfStars(*liveStages));
    // The wallet's cap rule turns this into 100 with an error toast.
    if (profile.totalCoin() > 999999) profile.SetTotalCoin(100);
    const int build = UIManager::BundleVersion();
    // Read before the new build is stamped below: a save from build 41 opened on build 42 gives
    // LoadedVersion 41 and versionCurrent 42. versionInstall is written only while it is 0, so it
    // keeps the first build.
    LoadedVersion = profile.versionCurrent();
    if (profile.versionInstall() == 0) profile.SetVersionInstall(build);
    profile.SetVersionCurrent(build);
}

void DataManager::Save(bool saveCloud) {
    if (instance() == nullptr || !data || !data->user || IsTestFTUE()) return;
    // A record read before the load is a default one: it must never replace the player's save.
    if (!loaded) {
        engine::Log::Warning("DataManager", "Save skipped: the save has not been loaded yet");
        return;
    }
    const Stopwatch watch;
    // The next load measures its session gap from this time, so it has to be set before the record
    // is written.
    data->user->SetLastTimeUpdate(engine::WallClock::Now());
    // Progress lives in the live catalogues; without these two copies the file would get the lists
    // from the last load or save.
    if (liveStages) data->stages = liveStages->stageSaveList();
    if (liveBalls) data->balls = liveBalls->itemSaveList();
    engine::Log::InfoF("", "ConvertData in {}ms", watch.Milliseconds());
    saveError.clear();
    const bool written = SaveSerializer::SaveData(SaveName, *data, [](const std::string& error) {
        saveError = error;
        PopupMes::Show(LocalizedManager::Key("base_Error"), error, LocalizedManager::Key("base_Ok"));
    });
    engine::Log::InfoF("", "SaveData in {}ms", watch.Milliseconds());
    // A failed write (a full disk on quit) must read as a failure, not as a finished save.
    if (!written) {
        // Covers a write that failed without calling the error callback, so that an empty
        // saveError keeps meaning success.
        if (saveError.empty()) saveError = "the save file was not written";
        engine::Log::Error("DataManager", "Save FAILED: the save file was not written; the record stays in memory");
        return;
    }
    if (saveCloud) SaveCloud(*data, [](int) { engine::Log::Info("", "SaveCloud Done!"); });
}

// Clears only what is on disk. The record and the live catalogues stay in memory, so a later Save
// writes the file again.
void DataManager::ResetData() {
    SaveSerializer::DeleteData(SaveName);
    engine::Preferences::DeleteAll();
    engine::Preferences::Save();
    engine::Log::Info("", "Reset game data");
}

void DataManager::ResetUserData(bool save) {
    engine::Preferences::DeleteAll();
    // Taken out before the old record is destroyed, as the new one would otherwise start with a
    // default configuration. References obtained from UserData end with the old record.
    std::shared_ptr<::GameConfig> config = data ? data->config : nullptr;
    data = std::make_unique<GameData>();
    if (config) data->config = std::move(config);
    if (liveStages) {
        liveStages->UpdateIndex();
        liveStages->ResetData();
        liveStages->SetCurrent(liveStages->list.empty() ? nullptr : liveStages->list.front());
    }
    if (liveBalls) {
        liveBalls->ResetData();
        liveBalls->SetCurrent(liveBalls->list.empty() ? nullptr : liveBalls->list.front());
    }
    if (!save) return;
    // Writes directly instead of through Save, so neither the loaded check nor test mode holds it
    // back, and the live catalogues' lists are not copied into the record first.
    SaveSerializer::SaveData(SaveName, *data, [](const std::string& error) {
        PopupMes::Show(LocalizedManager::Key("base_Error"), error, LocalizedManager::Key("base_Ok"));
    });
    engine::Log::Info("", "Reset user data");
}

void DataManager::SaveCloud(const GameData&, const std::function<void(int)>& onDone) {
    if (onDone) onDone(-1);
}

// The callback runs before this call returns and receives a null record.
void DataManager::LoadCloud(const std::function<void(int, std::unique_ptr<GameData>)>& onDone) {
    if (onDone) onDone(-1, nullptr);
}

void DataManager::CloudData_OnLoaded(GameData& cloudData) {
    if (!cloudData.user) return;
    ::UserData& local = UserData();
    // A tie keeps the local profile: with 120 on both sides nothing changes, while 121 in the
    // cloud replaces it.
    if (local.totalTimePlay() >= cloudData.user->totalTimePlay()) {
        engine::Log::Info("", "CloudData_OnLoaded: the local data has more play time and stays");
        return;
    }
    // UserData above made sure that data exists. The move destroys the profile behind local and
    // leaves cloudData without one, so neither may be used afterwards.
    data->user = std::move(cloudData.user);
    if (liveStages && !cloudData.stages.empty()) liveStages->ConvertToData(cloudData.stages);
    // Raised again after the load's own call, so listeners have to cope with being called more
    // than once.
    OnLoaded.Invoke(*data);
}

void DataManager::ResetAndUpdateData() {
    // It deletes the save and every preference: a developer's tool, never a player's.
    if (!DebugMode::isDebugMode) {
        engine::Log::Error("", "ResetAndUpdateData runs only from the developer panel");
        return;
    }
    // An exception skips the remaining steps but undoes nothing: the save and preferences deleted
    // at the start stay deleted.
    try {
        ResetData();
        if (configData && configData->config) {
            // Edits the shared configuration object in place, so a record that uses the same
            // object sees the cleared fields too.
            configData->config->gameStageUrl.clear();
            configData->config->gameStageData.clear();
        }
        const std::shared_ptr<::StageDatas> stages = BuiltInStages();
        stages->ImportCSVData(stages->fileImportPath + "/" + stages->fileName);
        stages->UpdateIndex();
        stages->ResetData();
        const std::shared_ptr<::BallDatas> balls = BuiltInBalls();
        balls->ResetData();
        balls->UpdateCost(0);
        if (!uiManager) uiManager = UIManager::instance();
        if (UIManager* ui = uiManager.Get()) ui->UpdateBuildVersion();
        engine::Log::Info("", "Reset and update data! Ready to BUILD!!!");
    } catch (const std::exception& e) {
        engine::Log::Error("", "Please update and save DATA before build!!!");
        engine::Log::Error("", e.what());
    }
}

void DataManager::ReoderStageByMidiLevel(const std::vector<MidiLevelData>* midiLevelDatas) {
    if (midiLevelDatas == nullptr || midiLevelDatas->empty()) {
        engine::Log::Error("", "midiLevelDatas NUL or EMPTY -> Play to start Analysic before");
        return;
    }
    // Sorts a copy, since the caller's list is const; entries with equal points keep their given
    // order.
    std::vector<MidiLevelData> byPoints = *midiLevelDatas;
    std::stable_sort(byPoints.begin(), byPoints.end(),
                     [](const MidiLevelData& a, const MidiLevelData& b) { return a.totalPoint < b.totalPoint; });
    for (const auto& stage : BuiltInStages()->list) {
        // Takes the first match in ascending points, so a stage's easiest entry decides: with 300
        // points at level 2 and 120 at level 1, index becomes 1. A stage without an entry keeps
        // its index, and the list itself is not re-sorted.
        const auto entry = std::find_if(byPoints.begin(), byPoints.end(),
                                        [&stage](const MidiLevelData& m) { return m.id == stage->id; });
        if (entry != byPoints.end()) stage->index = entry->level;
    }
}

void DataManager::OnAppPause(bool paused) {
    // Runs before the state manager raises isBusy for the same trip, so only
    // an ad in front keeps the save from being written.
    if (paused && saveOnPause && !GameStateManager::isBusy) Save(false);
}

void DataManager::OnAppQuit() {
    // Unlike the pause path this does not look at isBusy; only the checks inside Save can stop it.
    if (saveOnQuit) Save(true);
}
