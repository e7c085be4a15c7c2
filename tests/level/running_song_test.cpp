// Whole songs played headless in the start scene: the song clock stays with
// the music heard when the frames and the audio disagree, through a hitch and
// through a pause; the automatic player takes every star and every taken note
// sounds; the first-play milestones go out as the song reaches them.
#include "content/MusicManager.h"
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "core/EnumText.h"
#include "core/StageDatas.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteFxComponent.h"
#include "gameplay/NoteMovement.h"
#include "gameplay/NoteRotateComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/RoadCompanions.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadFxComponent.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTile.h"
#include "gameplay/VisualFactory.h"
#include "level/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/CorvantaLog.h"
#include "ui/UIProcess.h"
#include "ui/UIScore.h"
#include "tests/support/HeadlessGameTest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

bool Ended(GameState state) { return state == GameState::Complete || state == GameState::GameOver; }

bool Sent(const std::string& name) {
    const auto& sent = CorvantaLog::SentEvents();
    return std::any_of(sent.begin(), sent.end(), [&name](const AnalyticsEvent& e) { return e.name == name; });
}

class SongClockRunTest : public HeadlessGameTest {
protected:
    void LoadStage(const std::string& id, LevelMode mode = LevelMode::Easy) {
        ASSERT_NO_FATAL_FAILURE(LoadStageToReady(id, mode));
        GameStateManager::Play();
        ASSERT_TRUE(RunUntil([] { return LevelManager::ballState == 2; }, 120));
    }

    engine::HeadlessBackend& Backend() {
        return static_cast<engine::HeadlessBackend&>(*engine::Application::Instance().backend());
    }

    // The widest gap between the clock and the music heard over the frames
    // of the road, playing to the result; beforeFrame may disturb the run.
    double PlayMeasuring(const std::function<void(float clock)>& beforeFrame = {}) {
        double widest = 0.0;
        for (int frame = 0; frame < 60 * 600 && !Ended(GameStateManager::CurrentState()); ++frame) {
            if (beforeFrame) beforeFrame(LevelManager::GetRealtime());
            RunFrames(1);
            const engine::AudioSource* music = MusicManager::AudioSourceReal();
            const bool onRoad = LevelManager::ballState == 2 || LevelManager::ballState == 3;
            if (!onRoad || music == nullptr || !music->isPlaying() ||
                GameStateManager::CurrentState() != GameState::Play)
                continue;
            widest = std::max(widest, std::abs(LevelManager::GetRealtime() - music->time()));
        }
        return widest;
    }
};

struct DisagreeCase {
    const char* what;
    // Game time per second of audio.
    float timeScale;
    // A single frame this long, ten seconds into the song (0: none).
    double hitch;
};

void PrintTo(const DisagreeCase& c, std::ostream* out) { *out << c.what; }

class SongClockDisagreeTest : public SongClockRunTest, public ::testing::WithParamInterface<DisagreeCase> {};

TEST_P(SongClockDisagreeTest, TheClockStaysWithinTenMillisecondsOfTheMusicHeard) {
    const DisagreeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadStage("sunrise_run"));
    engine::Time::SetTimeScale(c.timeScale);
    bool hitched = false;
    const double widest = PlayMeasuring([&](float clock) {
        if (c.hitch <= 0.0) return;
        Backend().SetFrameDelta(!hitched && clock > 10.0f ? c.hitch : 1.0 / 60.0);
        hitched = hitched || clock > 10.0f;
    });
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete) << c.what;
    EXPECT_LT(widest, 0.010) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Runs, SongClockDisagreeTest,
                         ::testing::Values(DisagreeCase{"in step", 1.0f, 0.0},
                                           DisagreeCase{"music two per cent fast", 0.98f, 0.0},
                                           DisagreeCase{"music two per cent slow", 1.02f, 0.0},
                                           // Longer than the frame-time cap: game time moves less than the music.
                                           DisagreeCase{"a half-second frame", 1.0f, 0.5}));

struct RunResult {
    GameState state;
    int score;
    int stars;
    int accurate;
    std::vector<bool> hits;
    bool operator==(const RunResult&) const = default;
};

void PrintTo(const RunResult& r, std::ostream* out) {
    *out << ToString(r.state) << " score " << r.score << " stars " << r.stars << " accuracy " << r.accurate << " hits "
         << std::count(r.hits.begin(), r.hits.end(), true);
}

TEST_F(SongClockRunTest, APauseLeavesTheResultAsARunWithoutOne) {
    const auto play = [this](bool pause) {
        LoadStage("neon_drift");
        bool paused = false;
        const double widest = PlayMeasuring([&](float clock) {
            if (!pause || paused || clock < 20.0f) return;
            paused = true;
            GameStateManager::Pause();
            RunSeconds(3.0);
            GameStateManager::Play();
        });
        EXPECT_EQ(paused, pause);
        EXPECT_LT(widest, 0.010) << "the clock stays with the music through the pause";
        return RunResult{GameStateManager::CurrentState(), GameStatistics::Score(), GameStatistics::Stars(),
                         GameStatistics::Accurate, LevelManager::Instance()->noteHitResults};
    };
    const RunResult plain = play(false);
    // A fresh game for the second run, as a second start of the program.
    TearDown();
    SetUp();
    const RunResult paused = play(true);
    EXPECT_EQ(plain.state, GameState::Complete);
    EXPECT_EQ(paused, plain);
}

// What of the tiles streamed so far is there only to be drawn: their render
// copies and the floor meshes switched on.
struct DrawnOnTheRoad {
    int renderCopies = 0;
    int slabsOn = 0;
    // The glows the tiles carry under their render.
    int glows = 0;
    // The tiles and notes that carry hit effects.
    int withEffects = 0;
    // The tiles' hit effects kept in pools.
    int effectsPooled = 0;
};

DrawnOnTheRoad CountDrawnOnTheRoad() {
    DrawnOnTheRoad drawn;
    for (const auto& segment : RoadController::Instance()->roadSegments)
        if (segment)
            for (const auto& piece : segment->roadPieces)
                if (piece)
                    for (const auto& tile : piece->tiles) {
                        if (!tile) continue;
                        drawn.renderCopies += static_cast<int>(tile->renderObjects.size());
                        if (tile->slab && tile->slab->activeInHierarchy()) ++drawn.slabsOn;
                        const NoteComponent* note = tile->note.Get();
                        drawn.withEffects += tile->gameObject().GetComponent<RoadFxComponent>() != nullptr;
                        drawn.withEffects += note && (note->gameObject().GetComponent<NoteFxComponent>() ||
                                                      note->gameObject().GetComponent<NoteFxByState>());
                        for (const engine::Transform* part : tile->renderTransform().children()) {
                            const std::string& name = part->gameObject().name();
                            drawn.glows += name == RoadCompanions::ReachName || name == RoadCompanions::PerfectName;
                        }
                    }
    if (const EffectManager* effects = EffectManager::Instance())
        for (const auto* list : {&effects->tileFx, &effects->circleFx})
            for (const auto& effect : *list)
                drawn.effectsPooled += ObjectPool::CountPooled(effect.Get()) + ObjectPool::CountSpawned(effect.Get());
    return drawn;
}

// The program's headless runs leave out what only a picture shows (where the
// camera stands, text turned to it, the tiles' render copies, meshes, glows and hit effects and their pools, score
// pops and floating words, the steps of colour and interface fades, the diamonds' lifts and the
// hammers' swings, the sky's scroll, the ring's pulses and the music's beat pulses):
// nothing of the game reads it, so the result, the events sent and the save come out as in a
// run that is seen.
TEST_F(SongClockRunTest, ARunNobodySeesEndsAsASeenOne) {
    struct Outcome {
        RunResult result;
        std::vector<std::string> events;
        std::string save;
        std::optional<DrawnOnTheRoad> drawn;
        // How far the lantern in the sky rose and sank.
        float lanternTravel = 0.0f;
        // The most score pops and hit words up at once.
        int popsUp = 0;
        // The most diamond lifts and hammer swings on live notes at once.
        int motionsUp = 0;
        // Where the song's progress bar ends, and where its fill reaches.
        float progress = 0.0f;
        float progressFill = -1.0f;
        // How many shades the sky took as its colour changed, and how many
        // fades there were.
        std::size_t skyShades = 0;
        int fades = 0;
        // The score, the streak and its bar as the display leaves them.
        std::string scoreShown, streakShown;
        float streakFill = -1.0f;
        // The most the ring over the ball swelled past its size.
        float ringSwell = 0.0f;
    };
    const auto play = [this](bool seen) {
        TearDown();
        showsFrames = seen;
        SetUp();
        // The save stamps the day's time: both runs start at the same instant.
        engine::WallClock::Set(engine::WallClock::TimePoint{} + std::chrono::hours(24 * 365 * 56));
        EXPECT_EQ(engine::Application::FramesShown(), seen);
        LoadStage("neon_drift");
        std::optional<DrawnOnTheRoad> drawn;
        float lowest = INFINITY, highest = -INFINITY;
        int popsUp = 0;
        std::set<float> skyShades;
        int fades = 0;
        const auto counting = EnvironmentController::OnColorChanged.Add([&fades](int, float fade) {
            if (fade > 0.0f) ++fades;
        });
        int motionsUp = 0;
        const engine::GameObject* ring = engine::GameObject::Find("Character");
        const float ringSize = ring ? ring->transform().localScale().x : 0.0f;
        float ringSwell = 0.0f;
        PlayMeasuring([&](float clock) {
            if (ring) ringSwell = std::max(ringSwell, ring->transform().localScale().x - ringSize);
            if (const engine::Camera* camera = engine::Camera::main()) skyShades.insert(camera->backgroundColor.r);
            motionsUp = std::max(motionsUp, static_cast<int>(engine::GameObject::FindObjectsOfType<NoteMovement>().size() +
                                                             engine::GameObject::FindObjectsOfType<NoteRotateComponent>().size()));
            int up = 0;
            for (const char* holder : {"ScoreGains", "HitWords"})
                if (const engine::GameObject* pops = engine::GameObject::Find(holder))
                    for (const engine::Transform* pop : pops->transform().children())
                        if (pop->gameObject().activeSelf()) ++up;
            popsUp = std::max(popsUp, up);
            if (clock > 10.0f && !drawn) drawn = CountDrawnOnTheRoad();
            if (const engine::GameObject* lantern = engine::GameObject::Find(VisualFactory::LanternName)) {
                lowest = std::min(lowest, lantern->transform().localPosition().y);
                highest = std::max(highest, lantern->transform().localPosition().y);
            }
        });
        RunSeconds(2.0);
        Outcome outcome{RunResult{GameStateManager::CurrentState(), GameStatistics::Score(), GameStatistics::Stars(),
                                  GameStatistics::Accurate, LevelManager::Instance()->noteHitResults},
                        {}, {}, drawn, highest - lowest, popsUp, motionsUp,
                        UIProcess::instance() ? UIProcess::instance()->processSlider->value() : -1.0f,
                        -1.0f, skyShades.size(), fades, {}, {}, -1.0f, ringSwell};
        if (const UIProcess* process = UIProcess::instance())
            if (const engine::RectTransform* fill = process->processSlider->fillRect.Get())
                outcome.progressFill = fill->anchorMax().x;
        if (const UIScore* score = UIScore::instance()) {
            outcome.scoreShown = score->scoreTxt->text;
            outcome.streakShown = score->comboTxt->text;
            outcome.streakFill = score->scaleScoreProcess->fillAmount;
        }
        for (const AnalyticsEvent& sent : CorvantaLog::SentEvents()) outcome.events.push_back(sent.name);
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir))
            if (entry.is_regular_file() && entry.path().extension() == ".gd") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            outcome.save += std::filesystem::relative(file, dataDir).string() + "\n" +
                            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return outcome;
    };
    const Outcome seen = play(true);
    const Outcome unseen = play(false);
    engine::WallClock::UseSystem();
    EXPECT_EQ(seen.result.state, GameState::Complete);
    EXPECT_EQ(unseen.result, seen.result);
    EXPECT_EQ(unseen.events, seen.events);
    EXPECT_EQ(unseen.save, seen.save);
    ASSERT_TRUE(seen.drawn && unseen.drawn);
    EXPECT_GT(seen.drawn->renderCopies, 0);
    EXPECT_GT(seen.drawn->slabsOn, 0);
    EXPECT_EQ(unseen.drawn->renderCopies, 0) << "an unseen run takes no render copies";
    EXPECT_EQ(unseen.drawn->slabsOn, 0) << "an unseen run leaves the floor meshes off";
    EXPECT_GT(seen.drawn->glows, 0);
    EXPECT_EQ(unseen.drawn->glows, 0) << "an unseen run's tiles carry no glows";
    EXPECT_GT(seen.drawn->withEffects, 0);
    EXPECT_EQ(unseen.drawn->withEffects, 0) << "an unseen run's tiles and notes carry no hit effects";
    EXPECT_GT(seen.drawn->effectsPooled, 0);
    EXPECT_EQ(unseen.drawn->effectsPooled, 0) << "an unseen run pools no hit effects for its tiles";
    EXPECT_GT(seen.lanternTravel, 1.0f);
    EXPECT_EQ(unseen.lanternTravel, 0.0f) << "an unseen run leaves the sky still";
    EXPECT_GT(seen.popsUp, 0);
    EXPECT_EQ(unseen.popsUp, 0) << "an unseen run pops no score and floats no word";
    EXPECT_GT(seen.motionsUp, 0);
    EXPECT_EQ(unseen.motionsUp, 0) << "an unseen run's diamonds never lift and its hammers never swing";
    EXPECT_GT(seen.progress, 0.9f);
    EXPECT_EQ(unseen.progress, seen.progress) << "an unseen run's progress bar ends where a seen one settles";
    EXPECT_FALSE(seen.scoreShown.empty());
    EXPECT_EQ(unseen.scoreShown, seen.scoreShown);
    EXPECT_EQ(unseen.streakShown, seen.streakShown);
    EXPECT_GE(seen.streakFill, 0.0f);
    EXPECT_EQ(unseen.streakFill, seen.streakFill) << "an unseen run's streak bar ends where a seen one settles";
    EXPECT_GT(seen.ringSwell, 0.05f);
    EXPECT_EQ(unseen.ringSwell, 0.0f) << "an unseen run's ring over the ball never swells";
    EXPECT_GT(seen.progressFill, 0.9f);
    EXPECT_EQ(unseen.progressFill, seen.progressFill) << "and its fill reaches as far";
    EXPECT_GT(seen.fades, 0);
    EXPECT_EQ(unseen.fades, seen.fades);
    EXPECT_GT(seen.skyShades, static_cast<std::size_t>(seen.fades) + 1);
    EXPECT_LE(unseen.skyShades, static_cast<std::size_t>(unseen.fades) + 1)
        << "an unseen run's colour fades land on their ends without the steps between";
}

TEST_F(SongClockRunTest, TheFirstPlayMilestonesGoOutAsTheSongReachesThem) {
    ASSERT_NO_FATAL_FAILURE(LoadStage("sunrise_run"));
    const auto at = [this](float songTime) {
        ASSERT_TRUE(RunUntil([songTime] { return LevelManager::GetRealtime() >= songTime; }, 60 * 60));
    };
    at(14.0f);
    EXPECT_FALSE(Sent("fn_song_15s"));
    at(16.0f);
    EXPECT_TRUE(Sent("fn_song_15s"));
    EXPECT_FALSE(Sent("fn_song_30s"));
    at(31.0f);
    EXPECT_TRUE(Sent("fn_song_30s"));
    at(46.0f);
    EXPECT_TRUE(Sent("fn_song_45s"));
}

struct Track {
    std::string stage;
    LevelMode mode;
};

void PrintTo(const Track& t, std::ostream* out) { *out << t.stage << " " << ToString(t.mode); }

// Every stage and mode that ships its own audio.
std::vector<Track> BuiltInTracks() {
    std::vector<Track> tracks;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GAME_RESOURCES_DIR) / "tracks")) {
        if (entry.path().extension() != ".mp3") continue;
        const std::string base = entry.path().stem().string();
        const auto cut = base.rfind('_');
        const std::optional<LevelMode> mode = cut == std::string::npos ? std::nullopt : ParseEnum<LevelMode>(base.substr(cut + 1));
        if (mode) tracks.push_back({base.substr(0, cut), *mode});
    }
    std::sort(tracks.begin(), tracks.end(),
              [](const Track& a, const Track& b) { return std::tie(a.stage, a.mode) < std::tie(b.stage, b.mode); });
    return tracks;
}

class BuiltInTrackTest : public SongClockRunTest, public ::testing::WithParamInterface<Track> {};

TEST_P(BuiltInTrackTest, TheAutomaticPlayerTakesEveryStarAndEveryTakenNoteSounds) {
    ASSERT_NO_FATAL_FAILURE(LoadStage(GetParam().stage, GetParam().mode));
    PlayMeasuring();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
    EXPECT_EQ(GameStatistics::Stars(), 3);
    EXPECT_FALSE(HasDebugLog("[AudioFxPool] Audio not enought"));
}

INSTANTIATE_TEST_SUITE_P(Resources, BuiltInTrackTest, ::testing::ValuesIn(BuiltInTracks()));

}  // namespace
