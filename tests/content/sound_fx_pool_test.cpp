/*
 * Tests the effect pools, from one pre-rolled source up to pools read from a folder and sized to a
 * level. A source runs silently to the latency point and is held there; a play lifts the pause,
 * and when the clip's time is over the source is armed again, so the tests wait for AllReady
 * before they expect a sound. SoundFxManager finds pools by name in AudioDictionary, and its isOn
 * switch can refuse their plays. SoundFxRoad builds waiting pools for the effect files, which are
 * read later or on demand, and then raises their voices to the number of takes that overlap in a
 * LevelOf map.
 */
#include "content/AudioFxPool.h"
#include "content/AudioSourceFx.h"
#include "content/SoundFxManager.h"
#include "content/SoundFxRoad.h"
#include "level/LevelMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "tests/content/sound_test_support.h"
#include "tests/support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A level of one note per segment, each a tile carrying what is taken there.
std::unique_ptr<LevelMap> LevelOf(const std::vector<std::pair<float, NoteObjectType>>& notes) {
    auto map = std::make_unique<LevelMap>();
    for (const auto& [at, element] : notes) {
        auto segment = std::make_unique<RoadSegmentData>();
        // The size is read before the segment is added, so the indexes start at 1: the first
        // segment gets 0 + 1.
        segment->index = static_cast<int>(map->roadDatas.size()) + 1;
        segment->atTime = at;
        auto piece = std::make_unique<RoadPieceData>();
        auto tile = std::make_unique<TileData>(2, segment->index);
        tile->SetTileType(TileType::Tile_MiT_N_MoT);
        tile->element = element;
        tile->attime = at;
        piece->SetTile(std::move(tile));
        segment->pieceDatas.push_back(std::move(piece));
        map->roadDatas.push_back(std::move(segment));
    }
    return map;
}

class FxPoolTest : public SoundTest {
protected:
    SoundFxManager* MakeManager(float latency) {
        fxManager = engine::GameObject::Create("SoundFx")->AddComponent<SoundFxManager>();
        fxManager->soundLatency = latency;
        return fxManager;
    }
    // A pool placed in the scene as a child of the registry.
    AudioFxPool* ScenePool(const std::string& name, double seconds, int count, float latency) {
        engine::GameObject* child = engine::GameObject::Create(name, &fxManager->transform());
        auto* pool = child->AddComponent<AudioFxPool>();
        // The pool takes its latency here while the manager holds its own in soundLatency; the
        // tests that call ScenePool give both the same value.
        pool->Init(ToneClip(name, seconds), latency, 1.0f, count);
        return pool;
    }
    static engine::AudioSource& SourceOf(const AudioFxPool& pool, std::size_t i) {
        return pool.AudioSourcesPool[i]->audioSource->source();
    }
    // An empty pool also counts as ready, so a test that depends on the number of voices checks
    // the size as well.
    static bool AllReady(const AudioFxPool& pool) {
        for (const auto& source : pool.AudioSourcesPool) {
            if (!source->isReady) return false;
        }
        return true;
    }

    // Null until MakeManager has run. ScenePool uses it without a check, so the manager must be
    // made first.
    SoundFxManager* fxManager = nullptr;
};

TEST_F(FxPoolTest, RegistryArmsItsChildPoolsAtTheLatencyPoint) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 2, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    ASSERT_EQ(pool->AudioSourcesPool.size(), 2u);
    // A source is named after its pool with its index added, counting from 0, so the second one of
    // "hit" is "hit1".
    EXPECT_EQ(pool->AudioSourcesPool[1]->gameObject().name(), "hit1");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(SourceOf(*pool, i).isPlaying());
        // 800 samples are 0.1 s of a tone at 8000 samples a second: the source waits exactly on
        // the latency point.
        EXPECT_EQ(SourceOf(*pool, i).timeSamples(), 800);
        EXPECT_FLOAT_EQ(pool->AudioSourcesPool[i]->pauseTime, 0.1f);
        EXPECT_EQ(SourceOf(*pool, i).volume(), 1.0f) << "the volume is restored after the silent pre-roll";
    }
    ASSERT_TRUE(fxManager->AudioDictionary.has_value());
    EXPECT_TRUE(fxManager->AudioDictionary->contains("hit"));
}

// Sized again before any is armed (as the scene is built), a pool keeps its
// sources; armed ones or another clip's are made afresh.
TEST_F(FxPoolTest, SizingAPoolAgainKeepsOnlyItsUnarmedSourcesOfTheSameClip) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    // The handle reads null once its source is destroyed, so it can tell a kept source from a
    // replaced one where a raw pointer would dangle.
    const engine::Handle<AudioSourceFx> first = pool->AudioSourcesPool[0];
    // No frame has run yet, so nothing is armed: going from 1 to 3 voices must keep the first
    // source and add two.
    pool->Init(pool->clip, 0.2f, 0.5f, 3);
    ASSERT_EQ(pool->AudioSourcesPool.size(), 3u);
    EXPECT_EQ(pool->AudioSourcesPool[0].Get(), first.Get());
    EXPECT_EQ(pool->AudioSourcesPool[2]->gameObject().name(), "hit2");
    EXPECT_FLOAT_EQ(pool->Latency, 0.2f);
    // Back from 3 to 2 voices, still unarmed: the third source, "hit2", goes and the first one
    // stays.
    pool->Init(pool->clip, 0.1f, 1.0f, 2);
    ASSERT_EQ(pool->AudioSourcesPool.size(), 2u);
    EXPECT_EQ(pool->AudioSourcesPool[0].Get(), first.Get());
    EXPECT_EQ(engine::GameObject::Find("hit2"), nullptr) << "the source past the new size is gone";
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    // Clip, latency, volume and size are the same as before; only the armed state of the sources
    // makes the pool replace them.
    pool->Init(pool->clip, 0.1f, 1.0f, 2);
    EXPECT_EQ(first.Get(), nullptr) << "armed sources are made afresh";
    ASSERT_EQ(pool->AudioSourcesPool.size(), 2u);
    const engine::Handle<AudioSourceFx> unarmed = pool->AudioSourcesPool[0];
    // The sources were made a moment ago and are unarmed, so here it is the new clip alone that
    // makes the pool drop them.
    pool->Init(ToneClip("other", 1.0), 0.1f, 1.0f, 2);
    EXPECT_EQ(unarmed.Get(), nullptr) << "another clip's pool is made afresh";
    EXPECT_EQ(SourceOf(*pool, 0).clip(), pool->clip);
}

TEST_F(FxPoolTest, PlayIsAnUnpauseFromTheLatencyPoint) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    SoundFxManager::Play("hit");
    EXPECT_TRUE(SourceOf(*pool, 0).isPlaying());
    EXPECT_NEAR(SourceOf(*pool, 0).time(), 0.1, 1e-3);
    // A sounding source is not ready and cannot be taken for another play until it has been armed
    // again.
    EXPECT_FALSE(pool->AudioSourcesPool[0]->isReady);
    EXPECT_EQ(fxManager->audioFx.Get(), pool);
}

TEST_F(FxPoolTest, FullPoolDropsThePlayWithAudioNotEnough) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    pool->Play();
    // The 1 s clip began at 0.1 s and is now near 0.2 s, so the only voice is still busy when the
    // second play asks for one.
    RunSeconds(0.1);
    EXPECT_FALSE(HasLogContaining("Audio not enought"));
    pool->Play();
    EXPECT_TRUE(HasDebugLog("[AudioFxPool] Audio not enought"));
}

TEST_F(FxPoolTest, AGamePauseHoldsASoundingEffectAndTheResumeLetsItGoOn) {
    MakeManager(0.1f);
    AudioFxPool* sounding = ScenePool("hit", 1.0, 1, 0.1f);
    AudioFxPool* waiting = ScenePool("star", 1.0, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*sounding) && AllReady(*waiting); }, 2.0));
    SoundFxManager::Play("hit");
    RunSeconds(0.2);
    SoundFxManager::PauseEffects();
    // Close to 0.3 s: the play began at the 0.1 s point and ran for 0.2 s.
    const double heldAt = SourceOf(*sounding, 0).time();
    RunSeconds(0.3);
    EXPECT_FALSE(SourceOf(*sounding, 0).isPlaying());
    EXPECT_DOUBLE_EQ(SourceOf(*sounding, 0).time(), heldAt);
    SoundFxManager::ResumeEffects();
    EXPECT_TRUE(SourceOf(*sounding, 0).isPlaying());
    EXPECT_FALSE(SourceOf(*waiting, 0).isPlaying()) << "a pre-rolled source stays where it waits";
    RunSeconds(0.2);
    // Another 0.2 s has been run since the resume; asking for 0.15 s leaves room for a few frames.
    EXPECT_GT(SourceOf(*sounding, 0).time(), heldAt + 0.15);
}

TEST_F(FxPoolTest, SourceIsReadyAgainAfterItsClipAndTheRearm) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    const double played = engine::Time::time();
    pool->Play();
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 3.0));
    const double rearmed = engine::Time::time() - played;
    // The wait counts the whole 1.0 s clip, although the sound starts 0.1 s into it, plus 0.016 s
    // and the 0.1 s run-up. That makes 1.116 s, so the limits are 1.096 and 1.216 s.
    EXPECT_GT(rearmed, 1.0 + 0.016 + 0.1 - 0.02);
    EXPECT_LT(rearmed, 1.0 + 0.016 + 0.1 + 0.1);
}

TEST_F(FxPoolTest, SourceStuckBeforeTheLatencyPointTimesOutAndCountsAsReady) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    // Pitch 0 freezes the position at the start.
    SourceOf(*pool, 0).SetPitch(0.0f);
    // The source must still be waiting after 4.5 s and be given up by 5.5 s, which puts the
    // timeout between the two. Counting it as ready afterwards keeps a stuck source from being
    // lost to the pool.
    RunSeconds(4.5);
    EXPECT_FALSE(pool->AudioSourcesPool[0]->isReady);
    RunSeconds(1.0);
    EXPECT_TRUE(HasLog("hit0 TimeOut"));
    EXPECT_TRUE(pool->AudioSourcesPool[0]->isReady);
    EXPECT_FLOAT_EQ(pool->AudioSourcesPool[0]->pauseTime, 0.1f);
}

TEST_F(FxPoolTest, UnknownPoolIsLogged) {
    MakeManager(0.1f);
    // The manager gets a frame to start. It has no child pools, so the lookup fails on the name
    // alone.
    RunFrames(1);
    SoundFxManager::Play("nope");
    EXPECT_TRUE(HasLog("[SoundFxManager] Play Error: nope doesnt exist!"));
}

TEST_F(FxPoolTest, ZeroLatencyPlaysPlainlyAndPoolSourcesStillArm) {
    MakeManager(0.0f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    EXPECT_FALSE(SourceOf(*pool, 0).isPlaying());
    pool->Play();
    EXPECT_TRUE(SourceOf(*pool, 0).isPlaying());

    engine::GameObject* object = engine::GameObject::Create("Object");
    auto* component = object->AddComponent<AudioSourceComponent>();
    component->source().SetClip(ToneClip("step", 1.0));
    // A source effect outside any pool. No frame runs before its Play, so at zero latency it has
    // to start the source directly, without having been armed.
    auto* fx = object->AddComponent<AudioSourceFx>();
    fx->Play(0.5f);
    EXPECT_TRUE(component->source().isPlaying());
    EXPECT_EQ(component->source().volume(), 0.5f);
}

TEST_F(FxPoolTest, VeryShortClipNeedsNoPrerollAndPlaysPlainly) {
    MakeManager(0.1f);
    // The 0.04 s clip ends before the 0.1 s latency point, so there is no place in it to be held
    // at.
    AudioFxPool* pool = ScenePool("tick", 0.04, 1, 0.1f);
    // Two frames are enough here, while a source that does run up to its point needs 0.1 s.
    RunFrames(2);
    EXPECT_TRUE(pool->AudioSourcesPool[0]->isReady);
    EXPECT_FALSE(SourceOf(*pool, 0).isPlaying());
    pool->PlayAtTime(1.0f, 0.0f);
    EXPECT_TRUE(SourceOf(*pool, 0).isPlaying());
}

TEST_F(FxPoolTest, SoundSwitchOffSilencesEveryPlayPath) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    AudioFxPool* tick = ScenePool("tick", 0.04, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool) && AllReady(*tick); }, 1.0));
    // Both pools are armed by now, so a play that missed the switch would be heard.
    fxManager->isOn = false;
    pool->Play();
    pool->PlayAtTime(1.0f, 0.1f);
    pool->PlayAtTimeDelay(1.0f, 0.1f, 0.0f);
    tick->PlayAtTime(1.0f, 0.0f);
    // Goes to the source directly, past the pool's own methods, so the switch has to hold there
    // too.
    tick->AudioSourcesPool[0]->PlayAtTime(1.0f, 0.0f);
    // Zero latency sends the next Play down the plain start, the path that does not rely on an
    // armed source.
    fxManager->soundLatency = 0.0f;
    pool->AudioSourcesPool[0]->Play(1.0f);
    // Gives the play with a delay of zero a chance to start, in case it does so only in a later
    // frame.
    RunFrames(2);
    EXPECT_FALSE(SourceOf(*pool, 0).isPlaying());
    EXPECT_FALSE(SourceOf(*tick, 0).isPlaying());
}

TEST_F(FxPoolTest, DelayedPlayStartsAfterItsDelay) {
    MakeManager(0.1f);
    AudioFxPool* pool = ScenePool("hit", 1.0, 1, 0.1f);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    pool->PlayAtTimeDelay(1.0f, 0.1f, 0.25f);
    // The delay is 0.25 s: at 0.2 s the source is still held, and at 0.3 s it has to be playing.
    RunSeconds(0.2);
    EXPECT_FALSE(SourceOf(*pool, 0).isPlaying());
    RunSeconds(0.1);
    EXPECT_TRUE(SourceOf(*pool, 0).isPlaying());
}

TEST_F(FxPoolTest, AddedClipsGetAPoolOnceAndClearingDestroysThem) {
    MakeManager(0.1f);
    RunFrames(1);
    auto clip = ToneClip("coin", 0.5);
    fxManager->AddSoundFx(clip);
    // Pools are kept under the clip's name, so adding "coin" again finds the one already there.
    fxManager->AddSoundFx(clip);
    ASSERT_EQ(fxManager->AudioDictionary->size(), 1u);
    // The index operator would add an empty handle for an unknown name, which is why the size is
    // checked before and the pointer after.
    AudioFxPool* pool = (*fxManager->AudioDictionary)["coin"].Get();
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    SoundFxManager::Play("coin");
    EXPECT_TRUE(SourceOf(*pool, 0).isPlaying());
    fxManager->ClearSoundPool();
    EXPECT_TRUE(fxManager->AudioDictionary->empty());
    EXPECT_EQ(engine::GameObject::Find("SoundFx/coin"), nullptr);
    // The test still holds the clip, so the object lives on and can be asked: clearing frees its
    // sample data too.
    EXPECT_EQ(clip->loadState(), engine::AudioDataLoadState::Unloaded);
}

// The packaged effect folder the registry reads its pools from.
class FxFolderTest : public FxPoolTest {
protected:
    void SetUp() override {
        FxPoolTest::SetUp();
        // The resources path is shared by the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        savedResources = engine::Paths::resourcesPath();
        std::filesystem::create_directories(folder.path() / "SoundFx");
        engine::Paths::SetResourcesPath(folder.path().string());
    }
    void TearDown() override {
        FxPoolTest::TearDown();
        engine::Paths::SetResourcesPath(savedResources);
    }
    std::string Effect(const std::string& file) const { return (folder.path() / "SoundFx" / file).string(); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // when the function returns.
    void WriteBroken(const std::string& file) const { std::ofstream(Effect(file)) << "not a sound at all"; }
    // Uses find so that asking does not add an entry. Null means either that the name is unknown
    // or that its pool has been destroyed. AudioDictionary must already hold a value.
    AudioFxPool* PoolOf(const std::string& name) const {
        const auto found = fxManager->AudioDictionary->find(name);
        return found != fxManager->AudioDictionary->end() ? found->second.Get() : nullptr;
    }

    const TestFolder folder{"sound-fx-folder"};
    std::string savedResources;
};

TEST_F(FxFolderTest, EffectFilesAreReadOnlyAfterTheFirstFrameAndABrokenOneIsDroppedThen) {
    // Empty at start: a pool that read its file during the build or the first frame would hold nothing.
    std::ofstream(Effect("fx_coin.wav")).flush();
    WriteBroken("fx_bad.wav");
    MakeManager(SoundFxRoad::Latency);
    SoundFxRoad::BuildPools(*fxManager);
    // After one frame the pools exist by name but have read nothing: the good one has no clip, and
    // the broken file has not been noticed.
    RunFrames(1);
    ASSERT_NE(PoolOf("fx_coin"), nullptr);
    EXPECT_TRUE(PoolOf("fx_coin")->waiting());
    EXPECT_EQ(SourceOf(*PoolOf("fx_coin"), 0).clip(), nullptr);
    EXPECT_FALSE(HasLogContaining("fx_bad.wav"));
    WriteToneWav(Effect("fx_coin.wav"), 0.5);

    AudioFxPool* coin = PoolOf("fx_coin");
    // The pool must have stopped waiting as well as being ready, so the check cannot pass on
    // voices that have no clip yet.
    ASSERT_TRUE(RunUntil([&] { return !coin->waiting() && AllReady(*coin); }, 2.0));
    ASSERT_EQ(coin->AudioSourcesPool.size(), static_cast<std::size_t>(SoundFxRoad::Voices));
    EXPECT_EQ(SourceOf(*coin, SoundFxRoad::Voices - 1).clip(), coin->clip);
    EXPECT_TRUE(HasLogContaining("fx_bad.wav: "));
    EXPECT_EQ(PoolOf("fx_bad"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("SoundFx/fx_bad"), nullptr);
    // Once dropped, a broken effect is answered like any name that has no pool.
    SoundFxManager::Play("fx_bad");
    EXPECT_TRUE(HasLogContaining("Play Error: fx_bad doesnt exist!"));
    SoundFxManager::Play("fx_coin");
    EXPECT_TRUE(SourceOf(*coin, 0).isPlaying());
}

TEST_F(FxFolderTest, AnEffectAskedForBeforeItsTurnIsReadThenAndALevelReadsOnlyTheEffectsItUses) {
    WriteToneWav(Effect("fx_diamond.wav"), 0.4);
    WriteToneWav(Effect("fx_star.wav"), 0.4);
    WriteBroken("fx_die.wav");
    MakeManager(SoundFxRoad::Latency);
    SoundFxRoad::BuildPools(*fxManager);

    // No frame has run since BuildPools, so the file has to be read inside this call. The broken
    // one is found out on the spot, its pool is removed, and the play ends as an unknown name.
    SoundFxManager::Play("fx_die");
    EXPECT_TRUE(HasLogContaining("fx_die.wav: "));
    EXPECT_TRUE(HasLogContaining("Play Error: fx_die doesnt exist!"));
    EXPECT_EQ(PoolOf("fx_die"), nullptr);

    std::vector<std::pair<float, NoteObjectType>> burst;
    // Eight takes 0.05 s apart, from 1.0 to 1.35 s. With a 0.4 s clip the first still sounds when
    // the last one comes, so eight voices are needed.
    for (int i = 0; i < 8; ++i) burst.emplace_back(1.0f + 0.05f * static_cast<float>(i), NoteObjectType::X1D);
    SoundFxRoad::SizePools(*fxManager, *LevelOf(burst));
    AudioFxPool* diamond = PoolOf("fx_diamond");
    ASSERT_NE(diamond, nullptr);
    EXPECT_FALSE(diamond->waiting());
    EXPECT_EQ(diamond->AudioSourcesPool.size(), 8u) << "sized from the clip's own length";
    // The level has no star in it, so sizing leaves that file unread.
    EXPECT_TRUE(PoolOf("fx_star")->waiting());
}

}  // namespace

TEST(SoundFxRoadTest, ALevelAsksForTheTakesThatFallWithinOneVoicesBusyTime) {
    using T = NoteObjectType;
    // Worked through with 0.5 s clips: diamonds at 1.0, 1.1, 1.2 and 1.3 s all overlap and need 4
    // voices, while diamonds 0.6 s apart can share 1. In the third case XDR counts as a diamond,
    // so the takes at 1.0 and 1.1 s make 2, beside 1 star. An effect the level does not use has no
    // entry at all, not a zero.
    const struct {
        const char* what;
        std::vector<std::pair<float, NoteObjectType>> notes;
        std::map<std::string, int> voices;
    } cases[] = {
        {"a quick row of diamonds", {{1.0f, T::X1D}, {1.1f, T::X2D}, {1.2f, T::X1D}, {1.3f, T::X3D}}, {{"fx_diamond", 4}}},
        {"diamonds a voice apart", {{1.0f, T::X1D}, {1.6f, T::X1D}, {2.2f, T::X1D}}, {{"fx_diamond", 1}}},
        {"each effect on its own", {{1.0f, T::X1Star}, {1.0f, T::XDR}, {1.1f, T::X1D}}, {{"fx_diamond", 2}, {"fx_star", 1}}},
        {"plain landings sound nothing", {{1.0f, T::X1L}, {1.1f, NoElement}}, {}},
    };
    for (const auto& c : cases) {
        const auto map = LevelOf(c.notes);
        // The lambda gives 0.5 s as the length of any effect, so the count is tested without sound
        // files or a manager.
        EXPECT_EQ(SoundFxRoad::VoicesFor(*map, [](const std::string&) { return 0.5; }), c.voices) << c.what;
    }
}

TEST_F(FxPoolTest, APoolSizedFromTheLevelPlaysEveryTakeOfABurst) {
    MakeManager(SoundFxRoad::Latency);
    AudioFxPool* pool = ScenePool("fx_diamond", 0.4, 2, SoundFxRoad::Latency);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0));
    std::vector<std::pair<float, NoteObjectType>> burst;
    for (int i = 0; i < 5; ++i) burst.emplace_back(1.0f + 0.05f * static_cast<float>(i), NoteObjectType::X1D);
    // The pool starts with 2 voices. Five takes between 1.0 and 1.2 s fall within one 0.4 s clip,
    // so it has to grow to 5.
    SoundFxRoad::SizePools(*fxManager, *LevelOf(burst));
    ASSERT_EQ(pool->AudioSourcesPool.size(), 5u);
    ASSERT_TRUE(RunUntil([&] { return AllReady(*pool); }, 1.0)) << "the new voices are armed";
    for (int i = 0; i < 5; ++i) {
        // Played at the level's own spacing: the fifth play comes 0.2 s after the first, which is
        // still sounding, so each play needs a voice of its own.
        pool->Play();
        RunSeconds(0.05);
    }
    EXPECT_FALSE(HasLogContaining("Audio not enought"));
    // A level that asks for less leaves the pool as it is.
    SoundFxRoad::SizePools(*fxManager, *LevelOf({{1.0f, NoteObjectType::X1D}}));
    EXPECT_EQ(pool->AudioSourcesPool.size(), 5u);
}
