/*
 * Checks two components that make a road object sound: one plays a clip through a source beside
 * it, the other asks the manager for a pool by name. The fixture tests drive them through SetState
 * on a RoadObject and then read the engine source, the ready flags or the log. An own effect needs
 * an Init and then some frames to arm before one of its states can be heard, so those tests go in
 * that order. A pool effect is sent no Init here; it is the pool's source that has to be armed.
 * The last test stands apart and checks what a copied source component takes along.
 */
#include "content/AudioFxComponent.h"
#include "content/AudioFxPool.h"
#include "content/AudioFxPoolComponent.h"
#include "content/AudioSourceComponent.h"
#include "content/SoundFxManager.h"
#include "gameplay/ObjectBase.h"
#include "level/LevelManager.h"
#include "platform/engine/GameObject.h"
#include "tests/content/sound_test_support.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Clone copies the full RoadObject, so a template that is instantiated gets a component of the
// same type with its own state.
class RoadObject : public ObjectBase {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RoadObject>(*this); }
};

class FxComponentsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        fxManager = engine::GameObject::Create("SoundFx")->AddComponent<SoundFxManager>();
        // The same 0.1 s that ScenePool gives its pools, so both kinds of effect wait at, and
        // start from, the same point of their clip.
        fxManager->soundLatency = 0.1f;
        road = engine::GameObject::Create("Note")->AddComponent<RoadObject>();
    }

    // An effect of its own on a child of the road object, configured before
    // it is created, as the scene would have it.
    AudioFxComponent* OwnFx(std::vector<ObjectState> states, bool withClip = true) {
        engine::GameObject* child = engine::GameObject::Create("Fx", &road->transform());
        // The fixture's source follows the latest OwnFx call; a test that builds several effects
        // in a row reads the newest one.
        source = &child->AddComponent<AudioSourceComponent>()->source();
        auto fx = std::make_unique<AudioFxComponent>();
        fx->objectBase = road;
        fx->PlayerStates = std::move(states);
        if (withClip) fx->clip = ToneClip("step", 1.0);
        // Taken before the move, because AddComponent takes over ownership and leaves fx empty.
        AudioFxComponent* raw = fx.get();
        child->AddComponent(std::move(fx));
        return raw;
    }
    // The pool goes under the manager's transform, which is where the registry looks for its
    // pools. It has one voice, so SourceOf can go straight to index 0.
    AudioFxPool* ScenePool(const std::string& name) {
        engine::GameObject* child = engine::GameObject::Create(name, &fxManager->transform());
        auto* pool = child->AddComponent<AudioFxPool>();
        pool->Init(ToneClip(name, 1.0), 0.1f, 1.0f, 1);
        return pool;
    }
    // Built by hand so that object, states and name are set before the component is handed over.
    // The watched object may be null, and it may sit on another game object than the one the
    // component is added to.
    static AudioFxPoolComponent* PoolFx(engine::GameObject& on, ObjectBase* watched, std::vector<ObjectState> states,
                                        std::string name) {
        auto fx = std::make_unique<AudioFxPoolComponent>();
        fx->objectBase = watched;
        fx->PlayerStates = std::move(states);
        fx->soundName = std::move(name);
        AudioFxPoolComponent* raw = fx.get();
        on.AddComponent(std::move(fx));
        return raw;
    }
    bool Armed(const AudioFxComponent& fx) {
        return RunUntil([&] { return fx.isReady; }, 1.0);
    }
    static engine::AudioSource& SourceOf(const AudioFxPool& pool) {
        return pool.AudioSourcesPool[0]->audioSource->source();
    }

    SoundFxManager* fxManager = nullptr;
    RoadObject* road = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(FxComponentsTest, OwnEffectArmsOnInitAndSoundsOnItsStates) {
    AudioFxComponent* fx = OwnFx({ObjectState::DoAction, ObjectState::Die});
    road->SetState(ObjectState::Init);
    EXPECT_TRUE(fx->isInit);
    EXPECT_EQ(fx->transform().parent(), nullptr) << "detached so that it outlives its object being pooled";
    EXPECT_EQ(source->clip(), fx->clip);
    ASSERT_TRUE(Armed(*fx));
    // Show is not among the effect's states, so even an armed source has to stay held.
    road->SetState(ObjectState::Show);
    EXPECT_FALSE(source->isPlaying());
    road->SetState(ObjectState::DoAction);
    EXPECT_TRUE(source->isPlaying());
    // The source was run up to the 0.1 s latency point while arming, so a play goes on from there
    // and not from 0.
    EXPECT_NEAR(source->time(), 0.1, 1e-3);
}

TEST_F(FxComponentsTest, OwnEffectArmsAgainWhenItsPooledObjectIsInitialisedAgain) {
    AudioFxComponent* fx = OwnFx({ObjectState::DoAction});
    road->SetState(ObjectState::Init);
    ASSERT_TRUE(Armed(*fx));
    road->SetState(ObjectState::DoAction);
    // The first Init detached the effect, so switching the road object off and on does not switch
    // the effect with it. Only the second Init can bring it back to the armed state.
    road->gameObject().SetActive(false);
    road->gameObject().SetActive(true);
    road->SetState(ObjectState::Init);
    EXPECT_FALSE(fx->isReady) << "re-armed from the start";
    ASSERT_TRUE(Armed(*fx));
    // Arming ends with the source held at its point; the sound begun by the earlier DoAction must
    // not run on through it.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(FxComponentsTest, OwnEffectKeepsItsParentWhenNotBreakingAway) {
    AudioFxComponent* fx = OwnFx({});
    // Has to be set before Init, since that is the step in which the parent is dropped.
    fx->isBreakParent = false;
    road->SetState(ObjectState::Init);
    EXPECT_TRUE(fx->isInit);
    EXPECT_EQ(fx->transform().parent(), &road->transform());
}

TEST_F(FxComponentsTest, OwnEffectWithoutClipStaysUnarmedAndSilent) {
    AudioFxComponent* fx = OwnFx({ObjectState::DoAction}, false);
    road->SetState(ObjectState::Init);
    EXPECT_FALSE(fx->isInit);
    // Without a clip Init leaves the effect alone altogether, detaching included.
    EXPECT_EQ(fx->transform().parent(), &road->transform());
    // Far longer than the 0.1 s run-up, so an arming that had begun by mistake would be over and
    // would show in isReady.
    RunSeconds(0.5);
    road->SetState(ObjectState::DoAction);
    EXPECT_FALSE(fx->isReady);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(FxComponentsTest, InactiveOwnEffectArmsWhenEnabledWhileItsObjectIsInInit) {
    AudioFxComponent* fx = OwnFx({});
    fx->gameObject().SetActive(false);
    road->SetState(ObjectState::Init);
    EXPECT_FALSE(fx->isInit);
    // Enabling looks at the state the object is in now. That is still Init, so the effect arms at
    // once without another SetState.
    fx->gameObject().SetActive(true);
    EXPECT_TRUE(fx->isInit);
    ASSERT_TRUE(Armed(*fx));
    // Enabled in any other state it waits for the next Init.
    fx->isInit = false;
    // With the flag cleared by hand and the object moved on to Show, isInit could become true
    // again only if enabling ignored the state.
    road->SetState(ObjectState::Show);
    fx->gameObject().SetActive(false);
    fx->gameObject().SetActive(true);
    EXPECT_FALSE(fx->isInit);
}

TEST_F(FxComponentsTest, FeverOnlyEffectSoundsOnlyOnTheBonusRoad) {
    struct Case {
        int ballState;
        bool sounds;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{4, true}}) {
        SCOPED_TRACE(c.ballState);
        // A new road object for each round, made before OwnFx because the effect is parented to it
        // and watches it.
        road = engine::GameObject::Create("Note")->AddComponent<RoadObject>();
        AudioFxComponent* fx = OwnFx({ObjectState::DoAction});
        fx->playAtFeverTime = true;
        road->SetState(ObjectState::Init);
        ASSERT_TRUE(Armed(*fx));
        // Set after arming on purpose: in the last round the value is still 2 while the effect
        // arms and becomes 4 just before DoAction, so it is the value at the moment of the play
        // that counts.
        LevelManager::ballState = c.ballState;
        road->SetState(ObjectState::DoAction);
        EXPECT_EQ(source->isPlaying(), c.sounds);
    }
}

TEST_F(FxComponentsTest, OwnEffectIsSilentWithTheSoundSwitchOff) {
    AudioFxComponent* fx = OwnFx({ObjectState::DoAction});
    road->SetState(ObjectState::Init);
    ASSERT_TRUE(Armed(*fx));
    // Switched off only once the source is armed, so the silence comes from the refused play and
    // not from a source that was not ready.
    fxManager->isOn = false;
    road->SetState(ObjectState::DoAction);
    RunFrames(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(fx->isReady) << "a play refused by the switch leaves the source armed";
}

TEST_F(FxComponentsTest, PoolEffectPlaysItsPoolOnItsStates) {
    AudioFxPool* pool = ScenePool("hit");
    PoolFx(road->gameObject(), road, {ObjectState::DoActionPerfectLeft}, "hit");
    // The pool's only voice has to be ready first, or the play would be dropped for want of a free
    // source.
    ASSERT_TRUE(RunUntil([&] { return pool->AudioSourcesPool[0]->isReady; }, 1.0));
    road->SetState(ObjectState::DoAction);
    EXPECT_FALSE(SourceOf(*pool).isPlaying());
    road->SetState(ObjectState::DoActionPerfectLeft);
    EXPECT_TRUE(SourceOf(*pool).isPlaying());
    // The play went through the manager, which keeps hold of the pool it last played.
    EXPECT_EQ(fxManager->audioFx.Get(), pool);
}

TEST_F(FxComponentsTest, PoolEffectIsSilentWithTheSoundSwitchOff) {
    AudioFxPool* pool = ScenePool("hit");
    PoolFx(road->gameObject(), road, {ObjectState::Die}, "hit");
    ASSERT_TRUE(RunUntil([&] { return pool->AudioSourcesPool[0]->isReady; }, 1.0));
    fxManager->isOn = false;
    road->SetState(ObjectState::Die);
    RunFrames(2);
    EXPECT_FALSE(SourceOf(*pool).isPlaying());
}

TEST_F(FxComponentsTest, PoolEffectWithBlankOrUnknownNameOnlyLogs) {
    struct Case {
        std::string name;
        bool logged;
    };
    for (const Case& c : {Case{"", false}, Case{"  ", false}, Case{"nope", true}}) {
        SCOPED_TRACE("'" + c.name + "'");
        // Cleared for each case, so that a line logged in one round cannot answer for the next.
        logLines.clear();
        road = engine::GameObject::Create("Note")->AddComponent<RoadObject>();
        PoolFx(road->gameObject(), road, {ObjectState::Die}, c.name);
        road->SetState(ObjectState::Die);
        EXPECT_EQ(HasLogContaining("doesnt exist!"), c.logged);
        EXPECT_EQ(HasLog("[SoundFxManager] Play Error: nope doesnt exist!"), c.logged);
    }
}

TEST_F(FxComponentsTest, PoolEffectWithoutObjectListensToNothing) {
    engine::GameObject* lone = engine::GameObject::Create("Lone");
    // The unknown name is the probe: had the effect heard the Die, its failed play would have left
    // a line in the log.
    AudioFxPoolComponent* fx = PoolFx(*lone, nullptr, {ObjectState::Die}, "nope");
    EXPECT_EQ(fx->objectBase.Get(), nullptr);
    road->SetState(ObjectState::Die);
    EXPECT_FALSE(HasLogContaining("doesnt exist!"));
}

TEST_F(FxComponentsTest, CopiesOfATemplateListenToTheirOwnObject) {
    engine::GameObject* templateObject = engine::GameObject::Create("Template");
    auto* templateBase = templateObject->AddComponent<RoadObject>();
    engine::GameObject* templateChild = engine::GameObject::Create("Sound", &templateObject->transform());
    // The effect sits on a child and watches a component on the parent, so copying the tree has to
    // turn that reference to the copy's own parent.
    PoolFx(*templateChild, templateBase, {ObjectState::Die}, "nope");

    engine::GameObject* copy = engine::GameObject::Instantiate(*templateObject);
    auto* copyFx = copy->GetComponentInChildren<AudioFxPoolComponent>();
    ASSERT_NE(copyFx, nullptr);
    EXPECT_EQ(copyFx->objectBase.Get(), copy->GetComponent<ObjectBase>());

    templateBase->SetState(ObjectState::Die);
    // Exactly one line: if the copy still watched the template's object, both effects would answer
    // and there would be two.
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "[SoundFxManager] Play Error: nope doesnt exist!"), 1);
    logLines.clear();
    copy->GetComponent<ObjectBase>()->SetState(ObjectState::Die);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "[SoundFxManager] Play Error: nope doesnt exist!"), 1);
}

}  // namespace

TEST(AudioSourceComponentCopy, ACopyKeepsTheSettingsButNotThePlayback) {
    // There is no fixture here to do it, so the engine's static state is reset before and after
    // the test.
    engine::StaticReset::ResetAll();
    auto* original = engine::GameObject::Create("Source");
    auto* component = original->AddComponent<AudioSourceComponent>();
    component->source().SetVolume(0.4f);
    component->source().SetLoop(true);
    component->source().SetPitch(1.5f);
    auto* copy = engine::GameObject::Instantiate(*original);
    auto* copied = copy->GetComponent<AudioSourceComponent>();
    ASSERT_NE(copied, nullptr);
    // The settings are copied by value into a second source; sharing one would let a change on the
    // copy reach the original.
    EXPECT_NE(&copied->source(), &component->source());
    EXPECT_FLOAT_EQ(copied->source().volume(), 0.4f);
    EXPECT_TRUE(copied->source().loop());
    EXPECT_FLOAT_EQ(copied->source().pitch(), 1.5f);
    EXPECT_FALSE(copied->source().isPlaying());
    engine::StaticReset::ResetAll();
}
