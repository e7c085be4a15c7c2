#include "PhysicsTestKit.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/TriggerListener.h"

#include <array>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using engine::Collider;
using engine::GameObject;
using engine::Physics;
using physics_test::PhysicsTest;

using Journal = std::vector<std::string>;

// Writes "<own object> enter|exit <other object>" for every callback.
class Recorder : public engine::Component, public engine::TriggerListener {
public:
    explicit Recorder(Journal& journal) : journal_(&journal) {}
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* what, const Collider& other) {
        journal_->push_back(gameObject().name() + " " + what + " " + other.gameObject().name());
    }
    Journal* journal_;
};

class TriggerTest : public PhysicsTest {
protected:
    // A trigger box at the origin and a marked-dynamic ball on top of it.
    void MakeOverlappingPair() {
        gate = Box("gate", glm::vec3(0.0f));
        gate->SetTrigger(true);
        gate->gameObject().AddComponent<Recorder>(journal);
        ball = Ball("ball", glm::vec3(0.0f));
        ball->SetDynamic(true);
        ball->gameObject().AddComponent<Recorder>(journal);
    }

    static void Step() { Physics::Step(0.02f); }

    // Folds the journal's enters and exits into the pairs the ball holds.
    void TakeJournal(std::set<std::string>& pairs) {
        for (const std::string& line : journal) {
            const std::string other = line.substr(line.rfind(' ') + 1);
            if (line.find(" enter ") != std::string::npos) pairs.insert(other);
            else pairs.erase(other);
        }
        journal.clear();
    }

    // The gates, of those `counts` lets in, whose shapes overlap the ball's.
    static std::set<std::string> Overlapping(const engine::SphereCollider& ball,
                                             const std::vector<engine::BoxCollider*>& gates,
                                             const std::function<bool(const engine::BoxCollider&)>& counts) {
        std::set<std::string> expected;
        const engine::WorldShape shape = ball.worldShape();
        for (const engine::BoxCollider* gate : gates) {
            if (!counts(*gate)) continue;
            const engine::WorldShape other = gate->worldShape();
            if (engine::Overlaps(engine::BoundingSphere(shape), engine::BoundingSphere(other)) &&
                engine::Overlaps(shape, other))
                expected.insert(gate->gameObject().name());
        }
        return expected;
    }

public:
    // Open to the table of ways a pair ends.
    Journal journal;
    engine::BoxCollider* gate = nullptr;
    engine::SphereCollider* ball = nullptr;
};

TEST_F(TriggerTest, BodyPassingThroughEntersOnceAndExitsOnce) {
    auto* gateBox = Box("gate", glm::vec3(0.0f));
    gateBox->SetTrigger(true);
    gateBox->gameObject().AddComponent<Recorder>(journal);
    int eventEnters = 0;
    int eventExits = 0;
    Collider* eventOther = nullptr;
    const engine::Subscription enterToken = gateBox->triggerEnter.Add([&](Collider& other) {
        ++eventEnters;
        eventOther = &other;
    });
    const engine::Subscription exitToken = gateBox->triggerExit.Add([&](Collider&) { ++eventExits; });

    auto* debris = Ball("debris", {0.0f, 0.0f, -3.0f}, 0.25f);
    debris->gameObject().AddComponent<Recorder>(journal);
    auto* body = debris->gameObject().AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->velocity = {0.0f, 0.0f, 5.0f};

    RunFrames(120);  // 2 s: from z -3 to 7, through the gate
    EXPECT_EQ(journal, (Journal{"gate enter debris", "debris enter gate", "gate exit debris", "debris exit gate"}));
    EXPECT_EQ(eventEnters, 1);
    EXPECT_EQ(eventExits, 1);
    EXPECT_EQ(eventOther, debris);
}

TEST_F(TriggerTest, ControllerSetsOffTriggersItPassesThrough) {
    auto* gateBox = Box("gate", {0.0f, 0.0f, 2.0f});
    gateBox->SetTrigger(true);
    GameObject* player = GameObject::Create("player");
    player->AddComponent<Recorder>(journal);
    auto* controller = player->AddComponent<engine::CharacterController>();

    for (int i = 0; i < 40; ++i) {
        controller->Move({0.0f, 0.0f, 0.1f});
        Step();
    }
    EXPECT_NEAR(player->transform().position().z, 4.0f, 1e-4f);  // not blocked by the trigger
    EXPECT_EQ(journal, (Journal{"player enter gate", "player exit gate"}));
}

TEST_F(TriggerTest, CollidersUnderABodyMoveWithIt) {
    auto* gateBox = Box("gate", glm::vec3(0.0f));
    gateBox->SetTrigger(true);
    GameObject* parent = GameObject::Create("parent");
    parent->AddComponent<engine::SphereCollider>();  // above the body: stays put
    GameObject* debris = GameObject::Create("debris", &parent->transform());
    debris->AddComponent<engine::Rigidbody>()->isKinematic = true;
    GameObject* piece = GameObject::Create("piece", &debris->transform());
    piece->AddComponent<engine::SphereCollider>();
    piece->AddComponent<Recorder>(journal);
    parent->AddComponent<Recorder>(journal);

    Step();
    EXPECT_EQ(journal, (Journal{"piece enter gate"}));
}

// Which body a collider hangs under is kept between steps; each change to
// that made right after a step shows in the next one.
TEST_F(TriggerTest, CollidersJoiningOrLeavingABodyAreSeenAtTheNextStep) {
    struct Case {
        const char* change;
        bool underBodyFirst;
        void (*apply)(GameObject& piece, GameObject& carrier, GameObject& holder);
    };
    const Case cases[] = {
        {"moved under a body", false,
         [](GameObject& piece, GameObject& carrier, GameObject&) { piece.transform().SetParent(&carrier.transform()); }},
        {"moved out from under its body", true,
         [](GameObject& piece, GameObject&, GameObject&) { piece.transform().SetParent(nullptr); }},
        {"holder moved under a body", false,
         [](GameObject&, GameObject& carrier, GameObject& holder) {
             holder.transform().SetParent(&carrier.transform());
         }},
        {"body added above it", false,
         [](GameObject&, GameObject&, GameObject& holder) { holder.AddComponent<engine::Rigidbody>()->isKinematic = true; }},
        {"moved under a copy of a body's object", false,
         [](GameObject& piece, GameObject& carrier, GameObject&) {
             piece.transform().SetParent(&GameObject::Instantiate(carrier)->transform());
         }},
        {"its body destroyed", true,
         [](GameObject&, GameObject& carrier, GameObject&) {
             engine::Object::DestroyImmediate(carrier.GetComponent<engine::Rigidbody>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        auto* gateBox = Box("gate", glm::vec3(0.0f));
        gateBox->SetTrigger(true);
        GameObject* carrier = GameObject::Create("carrier");
        carrier->AddComponent<engine::Rigidbody>()->isKinematic = true;
        GameObject* holder = GameObject::Create("holder");
        GameObject* piece = GameObject::Create("piece", c.underBodyFirst ? &carrier->transform() : &holder->transform());
        auto* sphere = piece->AddComponent<engine::SphereCollider>();
        piece->AddComponent<Recorder>(journal);
        Step();
        EXPECT_EQ(journal.empty(), !c.underBodyFirst);
        EXPECT_EQ(sphere->attachedRigidbody() != nullptr, c.underBodyFirst);
        journal.clear();

        c.apply(*piece, *carrier, *holder);
        EXPECT_EQ(sphere->attachedRigidbody() != nullptr, !c.underBodyFirst);
        Step();
        EXPECT_EQ(journal, (Journal{c.underBodyFirst ? "piece exit gate" : "piece enter gate"}));
    }
}

// A collider under a body moves with it only while the body takes part:
// the body alone switched, with its collider still in the list, shows in
// the next step.
TEST_F(TriggerTest, ABodySwitchedOffOrOnIsSeenAtTheNextStep) {
    Box("gate", glm::vec3(0.0f))->SetTrigger(true);
    GameObject* piece = GameObject::Create("piece");
    auto* body = piece->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    piece->AddComponent<engine::SphereCollider>();
    piece->AddComponent<Recorder>(journal);
    Step();
    EXPECT_EQ(journal, (Journal{"piece enter gate"}));
    journal.clear();
    body->SetEnabled(false);
    Step();
    EXPECT_EQ(journal, (Journal{"piece exit gate"}));
    journal.clear();
    body->SetEnabled(true);
    Step();
    EXPECT_EQ(journal, (Journal{"piece enter gate"}));
}

// Triggers that stand still are looked at only near a mover, by the reach
// the world keeps for them: each way one comes to the ball, made right after
// a step, shows in the next one.
TEST_F(TriggerTest, StillTriggersBroughtToAMoverPairAtTheNextStep) {
    struct Case {
        const char* change;
        void (*apply)(engine::BoxCollider& gate);
    };
    const Case cases[] = {
        {"moved along the road", [](engine::BoxCollider& g) { g.transform().SetPosition(glm::vec3(0.0f)); }},
        {"moved by its parent",
         [](engine::BoxCollider& g) { g.transform().parent()->SetPosition({0.0f, 0.0f, -50.0f}); }},
        {"grown along the road", [](engine::BoxCollider& g) { g.SetSize({1.0f, 1.0f, 101.0f}); }},
        {"centre shifted along the road", [](engine::BoxCollider& g) { g.SetCenter({0.0f, 0.0f, -50.0f}); }},
        {"moved while switched off",
         [](engine::BoxCollider& g) {
             g.SetEnabled(false);
             Step();
             g.transform().SetPosition(glm::vec3(0.0f));
             Step();
             g.SetEnabled(true);
         }},
        {"moved twice, with a query between",
         [](engine::BoxCollider& g) {
             g.transform().SetPosition({0.0f, 0.0f, 20.0f});
             std::array<engine::Collider*, 4> results{};
             EXPECT_EQ(Physics::OverlapSphere({0.0f, 0.0f, 20.0f}, 0.1f, results), 1);
             g.transform().SetPosition(glm::vec3(0.0f));
         }},
        {"moved as a solid, then made a trigger",
         [](engine::BoxCollider& g) {
             g.SetTrigger(false);
             Step();
             g.transform().SetPosition(glm::vec3(0.0f));
             Step();
             g.SetTrigger(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        GameObject* holder = GameObject::Create("holder");
        auto* gateBox = Box("gate", {0.0f, 0.0f, 50.0f});
        gateBox->transform().SetParent(&holder->transform());
        gateBox->SetTrigger(true);
        auto* other = Box("other", {0.0f, 0.0f, 0.3f});
        other->SetTrigger(true);
        auto* mover = Ball("ball", glm::vec3(0.0f));
        mover->SetDynamic(true);
        mover->gameObject().AddComponent<Recorder>(journal);
        Step();
        EXPECT_EQ(journal, (Journal{"ball enter other"}));
        journal.clear();
        c.apply(*gateBox);
        Step();
        EXPECT_EQ(journal, (Journal{"ball enter gate"}));
    }
}

// Which colliders move and which are triggers is kept between steps: each
// mark switched right after a step shows in the next one.
TEST_F(TriggerTest, MarksSwitchedBetweenStepsShowInTheNext) {
    auto* gateBox = Box("gate", glm::vec3(0.0f));
    gateBox->SetTrigger(true);
    gateBox->gameObject().AddComponent<Recorder>(journal);
    auto* crate = Box("crate", glm::vec3(0.0f));
    crate->gameObject().AddComponent<Recorder>(journal);
    Step();
    EXPECT_TRUE(journal.empty());

    const Journal enter{"gate enter crate", "crate enter gate"};
    const Journal exit{"gate exit crate", "crate exit gate"};
    crate->SetDynamic(true);
    Step();
    EXPECT_EQ(journal, enter);
    journal.clear();
    gateBox->SetTrigger(false);
    Step();
    EXPECT_EQ(journal, exit);
    journal.clear();
    gateBox->SetTrigger(true);
    Step();
    EXPECT_EQ(journal, enter);
    journal.clear();
    crate->SetDynamic(false);
    Step();
    EXPECT_EQ(journal, exit);
}

TEST_F(TriggerTest, CollidersThatDoNotMoveNeverPair) {
    auto* gateBox = Box("gate", glm::vec3(0.0f));
    gateBox->SetTrigger(true);
    gateBox->gameObject().AddComponent<Recorder>(journal);
    Box("wall", glm::vec3(0.0f));
    auto* otherTrigger = Box("other", glm::vec3(0.0f));
    otherTrigger->SetTrigger(true);
    Step();
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, PairEndsAtOnceWhenEitherSideGoesAway) {
    struct Case {
        const char* what;
        std::function<void(TriggerTest&)> end;
        const char* survivorLine;
    };
    const Case cases[] = {
        {"ball collider disabled", [](TriggerTest& t) { t.ball->SetEnabled(false); }, "gate exit ball"},
        {"gate object deactivated", [](TriggerTest& t) { t.gate->gameObject().SetActive(false); }, "ball exit gate"},
        {"ball object destroyed",
         [](TriggerTest& t) {
             engine::Object::Destroy(&t.ball->gameObject());
             RunFrames(1);
         },
         "gate exit ball"},
        {"gate collider destroyed", [](TriggerTest& t) { engine::Object::DestroyImmediate(t.gate); }, "ball exit gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        MakeOverlappingPair();
        Step();
        ASSERT_EQ(journal.size(), 2u);
        journal.clear();

        c.end(*this);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), c.survivorLine), 1);
        const std::size_t afterEnd = journal.size();
        Step();
        Step();
        EXPECT_EQ(journal.size(), afterEnd);  // nothing more while it is gone
    }
}

TEST_F(TriggerTest, ReenabledColliderEntersAgain) {
    MakeOverlappingPair();
    Step();
    ball->SetEnabled(false);
    Step();
    ball->SetEnabled(true);
    Step();
    Step();
    EXPECT_EQ(journal, (Journal{"gate enter ball", "ball enter gate", "gate exit ball", "ball exit gate",
                                "gate enter ball", "ball enter gate"}));
}

TEST_F(TriggerTest, CallbackDestroyingTheOtherSideIsSafe) {
    MakeOverlappingPair();
    // Collecting the ball: the gate's listener destroys it on contact.
    const engine::Subscription token =
        gate->triggerEnter.Add([](Collider& other) { engine::Object::DestroyImmediate(&other.gameObject()); });
    Step();
    Step();
    // The ball went before the listeners heard of the pair; both hear it end.
    EXPECT_EQ(journal, (Journal{"gate exit ball", "ball exit gate"}));
    EXPECT_EQ(GameObject::Find("ball"), nullptr);
}

// Debris flown off the road skips the still triggers as long as it is
// clear of them all; one moved to it across or up, its reach along the road
// the same, still pairs at the next step and parts when moved away again.
TEST_F(TriggerTest, AStillTriggerMovedAcrossOrUpToDebrisPairsWithIt) {
    const glm::vec3 debrisAt{0.0f, -100.0f, 5.0f};
    const struct {
        const char* way;
        glm::vec3 from;
    } cases[] = {{"up", {0.0f, 0.0f, 5.0f}}, {"across", {40.0f, -100.0f, 5.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        auto* gateBox = Box("gate", c.from);
        gateBox->SetTrigger(true);
        Box("road", {0.0f, 0.0f, 5.0f})->SetTrigger(true);
        auto* debris = Ball("debris", debrisAt);
        debris->SetDynamic(true);
        debris->gameObject().AddComponent<Recorder>(journal);
        Step();
        EXPECT_TRUE(journal.empty());
        gateBox->transform().SetPosition(debrisAt);
        Step();
        EXPECT_EQ(journal, (Journal{"debris enter gate"}));
        gateBox->transform().SetPosition(c.from);
        Step();
        EXPECT_EQ(journal, (Journal{"debris enter gate", "debris exit gate"}));
    }
}

// The same under a tile on a road, as notes hang, and debris on a tile
// slid to a moving trigger: a slide across or up leaves the place along the
// road as it was, and still the trigger pass must see where each went, also
// after a slide elsewhere, clear of the debris, first.
TEST_F(TriggerTest, ATriggerOrDebrisOnATileSlidAcrossOrUpPairs) {
    const glm::vec3 meetAt{0.0f, -100.0f, 5.0f};
    enum class Slides { TileUnderGate, Gate, TileUnderDebris };
    const struct {
        const char* way;
        glm::vec3 from;
        Slides slides;
        glm::vec3 by;
    } cases[] = {{"tile under the gate, up", {0.0f, 0.0f, 5.0f}, Slides::TileUnderGate, {0.0f, 0.0f, 5.0f}},
                 {"tile under the gate, across", {40.0f, -100.0f, 5.0f}, Slides::TileUnderGate, {40.0f, -100.0f, 5.0f}},
                 {"gate up", {0.0f, 0.0f, 5.0f}, Slides::Gate, {0.0f, 0.0f, 5.0f}},
                 {"gate across", {40.0f, -100.0f, 5.0f}, Slides::Gate, {40.0f, -100.0f, 5.0f}},
                 {"gate up, by higher up", {0.0f, 100.0f, 5.0f}, Slides::Gate, {0.0f, 200.0f, 5.0f}},
                 {"tile under the debris, up", {0.0f, 0.0f, 5.0f}, Slides::TileUnderDebris, {0.0f, 0.0f, 5.0f}},
                 {"tile under the debris, across", {40.0f, -100.0f, 5.0f}, Slides::TileUnderDebris,
                  {40.0f, -100.0f, 5.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        GameObject* road = GameObject::Create("road");
        GameObject* tile = GameObject::Create("tile");
        tile->transform().SetParent(&road->transform(), false);
        const bool debrisSlides = c.slides == Slides::TileUnderDebris;
        auto* gateBox = Box("gate", debrisSlides ? meetAt : glm::vec3(0.0f));
        gateBox->SetTrigger(true);
        // Two movers pair only while one of them is a trigger.
        if (debrisSlides) gateBox->SetDynamic(true);
        if (!debrisSlides) Box("other", {0.0f, 0.0f, 5.0f})->SetTrigger(true);
        auto* debris = Ball("debris", debrisSlides ? glm::vec3(0.0f) : meetAt);
        debris->SetDynamic(true);
        debris->gameObject().AddComponent<Recorder>(journal);
        engine::Transform& onTile = debrisSlides ? debris->transform() : gateBox->transform();
        onTile.SetParent(&tile->transform(), false);
        engine::Transform& moved = c.slides == Slides::Gate ? gateBox->transform() : tile->transform();
        moved.SetLocalPosition(c.from);
        Step();
        Step();
        EXPECT_TRUE(journal.empty());
        moved.SetLocalPosition(c.by);
        Step();
        EXPECT_TRUE(journal.empty());
        // Slid twice, unread between, as a tile on its path.
        moved.SetLocalPosition((c.from + meetAt) * 0.5f);
        moved.SetLocalPosition(meetAt);
        Step();
        EXPECT_EQ(journal, (Journal{"debris enter gate"}));
        moved.SetLocalPosition(c.from);
        Step();
        EXPECT_EQ(journal, (Journal{"debris enter gate", "debris exit gate"}));
    }
}

// An object slid across with a still trigger and a moving collider on it:
// the trigger is told slid and the mover touched, either way round.
TEST_F(TriggerTest, AStillTriggerAndAMoverOnOneObjectMovedAcrossAreToldApart) {
    for (const bool moverFirst : {false, true}) {
        SCOPED_TRACE(moverFirst ? "mover first" : "trigger first");
        engine::StaticReset::ResetAll();
        Physics::Install();
        // Under a road, as a slide across is told only there.
        engine::GameObject* road = engine::GameObject::Create("road");
        engine::GameObject* object = engine::GameObject::Create("debris", &road->transform());
        object->transform().SetLocalPosition({40.0f, -100.0f, 5.0f});
        engine::SphereCollider* mover = nullptr;
        if (moverFirst) mover = object->AddComponent<engine::SphereCollider>();
        auto* trigger = object->AddComponent<engine::BoxCollider>();
        trigger->SetTrigger(true);
        if (!moverFirst) mover = object->AddComponent<engine::SphereCollider>();
        mover->SetDynamic(true);
        // The first slide looks up what each hangs under; the second goes by
        // what was kept.
        Step();
        object->transform().SetLocalPosition({20.0f, -100.0f, 5.0f});
        Step();
        object->transform().SetLocalPosition({0.0f, -100.0f, 5.0f});
        engine::PhysicsWorld& world = engine::PhysicsWorld::Instance();
        const auto colliders = [&world](std::span<const std::uint32_t> slots) {
            std::vector<const Collider*> found;
            for (const std::uint32_t slot : slots) found.push_back(world.colliderAt(slot));
            return found;
        };
        EXPECT_EQ(colliders(world.touched()), (std::vector<const Collider*>{mover}));
        EXPECT_EQ(colliders(world.slid()), (std::vector<const Collider*>{trigger}));
    }
}

// A still solid box slid across again and again goes unheard, as nothing
// is listed for it; once it turns trigger or mover, or gains a trigger, its
// next slide is told again. Another object parented anew changes nothing.
TEST_F(TriggerTest, AStillSolidBoxSlidAcrossIsHeardAgainOnceItsSlidesMatter) {
    enum class Change { Trigger, Dynamic, OwnBody, UnderABody, TriggerAdded, RoadUnderABody };
    const struct {
        const char* way;
        Change change;
        bool touched;
    } cases[] = {{"turned trigger", Change::Trigger, false},
                 {"marked dynamic", Change::Dynamic, true},
                 {"given a body", Change::OwnBody, true},
                 {"hung under a body", Change::UnderABody, true},
                 {"given a trigger", Change::TriggerAdded, false},
                 {"its road hung under a body", Change::RoadUnderABody, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        engine::StaticReset::ResetAll();
        Physics::Install();
        engine::GameObject* road = engine::GameObject::Create("road");
        engine::GameObject* cart = engine::GameObject::Create("cart", &road->transform());
        cart->AddComponent<engine::Rigidbody>()->useGravity = false;
        engine::GameObject* tile = engine::GameObject::Create("tile", &road->transform());
        tile->transform().SetLocalPosition({0.0f, -100.0f, 5.0f});
        auto* box = tile->AddComponent<engine::BoxCollider>();
        engine::PhysicsWorld& world = engine::PhysicsWorld::Instance();
        const auto colliders = [&world](std::span<const std::uint32_t> slots) {
            std::vector<const Collider*> found;
            for (const std::uint32_t slot : slots) found.push_back(world.colliderAt(slot));
            return found;
        };
        float x = 0.0f;
        const auto slide = [&] { tile->transform().SetLocalPosition({x += 1.0f, -100.0f, 5.0f}); };
        for (int i = 0; i < 3; ++i) {
            Step();
            slide();
            EXPECT_TRUE(world.touched().empty());
            EXPECT_TRUE(world.slid().empty());
        }
        const Collider* told = box;
        switch (c.change) {
            case Change::Trigger: box->SetTrigger(true); break;
            case Change::Dynamic: box->SetDynamic(true); break;
            case Change::OwnBody: tile->AddComponent<engine::Rigidbody>()->useGravity = false; break;
            case Change::UnderABody: tile->transform().SetParent(&cart->transform(), false); break;
            case Change::TriggerAdded: {
                auto* trigger = tile->AddComponent<engine::BoxCollider>();
                trigger->SetTrigger(true);
                told = trigger;
                break;
            }
            case Change::RoadUnderABody: {
                engine::GameObject* truck = engine::GameObject::Create("truck");
                truck->AddComponent<engine::Rigidbody>()->useGravity = false;
                // Unheard again before the road moves under it.
                for (int i = 0; i < 3; ++i) {
                    Step();
                    slide();
                }
                road->transform().SetParent(&truck->transform(), false);
                break;
            }
        }
        Step();
        slide();
        const std::vector<const Collider*> expected{told};
        EXPECT_EQ(colliders(world.touched()), c.touched ? expected : std::vector<const Collider*>{});
        EXPECT_EQ(colliders(world.slid()), c.touched ? std::vector<const Collider*>{} : expected);
    }
}

// A still trigger slid while the pass waits is taken in once debris off
// the box meets it along the road; its next slide is listed again, so the
// pass sees it reach the debris.
TEST_F(TriggerTest, AStillTriggerTakenInIsListedAgainAtItsNextSlide) {
    GameObject* road = GameObject::Create("road");
    engine::BoxCollider* gate = Box("gate", {0.0f, -100.0f, 5.0f});
    gate->SetTrigger(true);
    gate->transform().SetParent(&road->transform(), false);
    engine::SphereCollider* debris = Ball("debris", {400.0f, -100.0f, 5.0f});
    debris->gameObject().AddComponent<Recorder>(journal);
    // Drifting up a little, so the pass looks at it every step.
    auto* body = debris->gameObject().AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->velocity = {0.0f, 0.01f, 0.0f};
    Step();
    Step();
    gate->transform().SetLocalPosition({200.0f, -100.0f, 5.0f});
    Step();
    Step();
    EXPECT_TRUE(journal.empty());
    gate->transform().SetLocalPosition({400.0f, -100.0f, 5.0f});
    Step();
    EXPECT_EQ(journal, (Journal{"debris enter gate"}));
}

// A still trigger switched on while the pass waits, the mover far from it
// along the road, is not listed again at each slide before it is filed;
// once the mover comes near, the pass finds it where it slid to.
TEST_F(TriggerTest, AStillTriggerSlidBeforeItIsFiledIsMetWhereItSlidTo) {
    for (const float last : {3.0f, 40.0f}) {
        SCOPED_TRACE(last);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        engine::PhysicsWorld& world = engine::PhysicsWorld::Instance();
        GameObject* road = GameObject::Create("road");
        // Between the mover and the gate, so that the gate joins past the
        // stretch the mover's walk found free.
        Box("post", {0.0f, 0.0f, 20.0f})->SetTrigger(true);
        engine::BoxCollider* gate = Box("gate", {0.0f, 0.0f, 50.0f});
        gate->SetTrigger(true);
        gate->transform().SetParent(&road->transform(), false);
        gate->gameObject().SetActive(false);
        engine::SphereCollider* mover = Ball("mover", {3.0f, 0.0f, 0.0f});
        mover->gameObject().AddComponent<Recorder>(journal);
        mover->gameObject().AddComponent<engine::Rigidbody>()->useGravity = false;
        Step();
        Step();
        gate->gameObject().SetActive(true);
        Step();
        for (const float x : {1.0f, 2.0f, last}) {
            gate->transform().SetLocalPosition({x, 0.0f, 50.0f});
            if (x > 1.0f) {
                EXPECT_TRUE(world.slid().empty());
            }
            Step();
        }
        mover->transform().SetPosition({3.0f, 0.0f, 50.0f});
        Step();
        EXPECT_EQ(journal, last == 3.0f ? Journal{"mover enter gate"} : Journal{});
    }
}

// Debris flying far from the origin, where rounding is coarse: moving
// triggers pair with each other exactly when, one way or the other, their
// spheres and then their shapes meet, down to those that barely touch.
TEST_F(TriggerTest, DebrisFarFromTheOriginPairsExactlyAsItsShapes) {
    const glm::vec3 far{0.0f, -5.0e4f, 2.0e4f};
    std::vector<engine::SphereCollider*> pieces;
    float x = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // Neighbours a diameter apart, give or take a hair: some touch, some miss.
        x += 1.0f + static_cast<float>(i % 4 - 2) * 2e-4f;
        engine::SphereCollider* piece = Ball("piece" + std::to_string(i), far + glm::vec3(x, 0.0f, 0.0f), 0.5f);
        piece->SetTrigger(true);
        piece->gameObject().AddComponent<Recorder>(journal);
        auto* body = piece->gameObject().AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->velocity = {0.0f, -3.0f, 1.0f};
        pieces.push_back(piece);
    }
    std::set<std::string> pairs;
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        Step();
        for (const std::string& line : journal) {
            const std::string own = line.substr(0, line.find(' '));
            const std::string other = line.substr(line.rfind(' ') + 1);
            if (line.find(" enter ") != std::string::npos) pairs.insert(own + "+" + other);
            else pairs.erase(own + "+" + other);
        }
        journal.clear();
        const auto meet = [](const engine::WorldShape& one, const engine::WorldShape& two) {
            return engine::Overlaps(engine::BoundingSphere(one), engine::BoundingSphere(two)) &&
                   engine::Overlaps(one, two);
        };
        std::set<std::string> expected;
        for (const engine::SphereCollider* a : pieces) {
            for (const engine::SphereCollider* b : pieces) {
                if (a == b) continue;
                if (meet(a->worldShape(), b->worldShape()) || meet(b->worldShape(), a->worldShape()))
                    expected.insert(a->gameObject().name() + "+" + b->gameObject().name());
            }
        }
        ASSERT_EQ(pairs, expected);
        // Both kinds stand in the table: touching and missing neighbours.
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), 2 * (pieces.size() - 1));
    }
}

// The pass keeps which colliders move and where the still triggers reach
// from one step to the next; whatever is switched, moved or resized between
// steps, the ball's pairs are exactly the triggers it overlaps.
TEST_F(TriggerTest, RandomChangesKeepThePairsExact) {
    std::mt19937 random(7);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto along = [&] { return std::uniform_real_distribution<float>(-2.0f, 40.0f)(random); };
    std::vector<GameObject*> segments;
    for (int i = 0; i < 3; ++i) segments.push_back(GameObject::Create("segment" + std::to_string(i)));
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < 24; ++i) {
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), {0.0f, 0.0f, along()});
        gate->SetTrigger(true);
        if (i % 3 == 0) gate->transform().SetParent(&segments[static_cast<std::size_t>(i % 2)]->transform());
        gates.push_back(gate);
    }
    // A solid and a moving trigger the ball must never pair with, and one
    // that runs the whole road.
    Box("floor", {0.0f, 0.0f, 10.0f});
    gates.push_back(Box("long", {0.0f, 3.0f, 20.0f}, {1.0f, 1.0f, 44.0f}));
    gates.back()->SetTrigger(true);
    engine::SphereCollider* ball = Ball("ball", {0.0f, 0.0f, -2.0f}, 0.4f);
    ball->SetDynamic(true);
    ball->gameObject().AddComponent<Recorder>(journal);

    std::set<std::string> pairs;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // Mostly switches and moves, which the pass patches; now and then a
        // mark changed, which makes it sort all again.
        for (int change = pick(4); change > 0; --change) {
            engine::BoxCollider* gate = gates[static_cast<std::size_t>(pick(static_cast<int>(gates.size())))];
            switch (pick(16)) {
                case 0:
                case 1:
                case 2: gate->SetEnabled(!gate->enabled()); break;
                case 3:
                case 4:
                case 5: gate->gameObject().SetActive(!gate->gameObject().activeSelf()); break;
                case 6:
                case 7:
                case 8: gate->transform().SetPosition({0.0f, 0.0f, along()}); break;
                case 9:
                case 10: gate->SetSize({1.0f, 1.0f, 0.5f + static_cast<float>(pick(8))}); break;
                case 11:
                case 12: segments[static_cast<std::size_t>(pick(3))]->transform().SetPosition({0.0f, 0.0f, along() - 10.0f}); break;
                case 13: gate->SetDynamic(!gate->isDynamic()); break;
                case 14: gate->SetTrigger(!gate->isTrigger()); break;
                default: break;
            }
        }
        ball->transform().SetPosition({0.0f, 0.0f, -2.0f + static_cast<float>(step % 100) * 0.45f});
        if (step % 97 == 0) ball->gameObject().AddComponent<engine::Rigidbody>()->isKinematic = true;
        if (step % 97 == 48) engine::Object::DestroyImmediate(ball->gameObject().GetComponent<engine::Rigidbody>());
        Step();
        TakeJournal(pairs);
        ASSERT_EQ(pairs, Overlapping(*ball, gates, [](const engine::BoxCollider& gate) {
                      return gate.takesPart() && gate.isTrigger();
                  }));
    }
}

// A span is looked for where it was put, moved down by those erased since:
// triggers leaving ahead of it and behind it, some sharing its low end,
// must still take out only their own spans.
TEST_F(TriggerTest, TriggersLeavingAheadAndBehindOthersEndOnlyTheirPairs) {
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < 12; ++i) {
        // Three at each place along the road, stacked up.
        const float z = static_cast<float>(i / 3) * 0.6f;
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), {0.0f, static_cast<float>(i % 3) * 0.3f, z});
        gate->SetTrigger(true);
        gates.push_back(gate);
    }
    engine::SphereCollider* ball = Ball("ball", {0.0f, 0.3f, 0.9f}, 1.2f);
    ball->SetDynamic(true);
    ball->gameObject().AddComponent<Recorder>(journal);
    std::set<std::string> pairs;
    // Front, back and middle in turn, two in one step now and then, some back again.
    const std::vector<std::vector<int>> leaving = {{11}, {0}, {6, 1}, {10, 4}, {}, {3}, {9, 2}, {7}, {8}, {5}};
    for (std::size_t step = 0; step < leaving.size(); ++step) {
        SCOPED_TRACE(step);
        for (const int i : leaving[step]) gates[static_cast<std::size_t>(i)]->SetEnabled(false);
        if (step == 4) gates[6]->SetEnabled(true);
        if (step == 6) gates[11]->SetEnabled(true);
        Step();
        TakeJournal(pairs);
        ASSERT_EQ(pairs, Overlapping(*ball, gates, [](const engine::BoxCollider& gate) { return gate.takesPart(); }));
    }
}

// Spans left behind the ball are dropped from the front, and once many
// gathered all at once: a ball running down a road whose triggers are
// switched off behind it and on again ahead, a few now and then also
// ahead of it, pairs with exactly the triggers it overlaps all the way.
TEST_F(TriggerTest, TriggersLeftBehindInTheirHundredsEndOnlyTheirPairs) {
    constexpr int kGates = 40;
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < kGates; ++i) {
        const glm::vec3 at{static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i / 5) * 1.2f};
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), at);
        gate->SetTrigger(true);
        gates.push_back(gate);
    }
    engine::SphereCollider* ball = Ball("ball", glm::vec3(0.0f), 1.1f);
    ball->SetDynamic(true);
    ball->gameObject().AddComponent<Recorder>(journal);
    std::set<std::string> pairs;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const float z = static_cast<float>(step) * 0.3f;
        for (std::size_t i = 0; i < gates.size(); ++i) {
            engine::BoxCollider* gate = gates[i];
            glm::vec3 at = gate->transform().position();
            // Off one step behind the ball, then on again far ahead.
            if (!gate->enabled()) {
                if (at.z < z) at.z += static_cast<float>(kGates / 5) * 1.2f;
                gate->transform().SetPosition(at);
                gate->SetEnabled(true);
            } else if (at.z < z - 2.0f || (step % 7 == 0 && i == static_cast<std::size_t>(step) % gates.size())) {
                gate->SetEnabled(false);
            }
        }
        ball->transform().SetPosition({static_cast<float>(step % 5) - 2.0f, 0.0f, z});
        Step();
        TakeJournal(pairs);
        ASSERT_EQ(pairs, Overlapping(*ball, gates, [](const engine::BoxCollider& gate) { return gate.takesPart(); }));
    }
}

// The pass keeps a box around the still triggers, brought up to date only
// when a mover falls outside it; whatever the triggers do between steps,
// moved across, up or along the road, resized or switched, also while the
// ball is off for a few steps and no pass walks them, a ball jumping on and
// off the road pairs with exactly the triggers it overlaps.
TEST_F(TriggerTest, ABallOnAndOffTheRoadPairsExactlyWhateverTheTriggersDo) {
    std::mt19937 random(11);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto any = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    const auto onRoad = [&] { return glm::vec3(any(-2.0f, 2.0f), any(-0.5f, 0.5f), any(0.0f, 10.0f)); };
    const auto offRoad = [&] { return glm::vec3(any(-2.0f, 2.0f), any(-100.5f, -99.5f), any(0.0f, 10.0f)); };
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < 16; ++i) {
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), onRoad());
        gate->SetTrigger(true);
        gates.push_back(gate);
    }
    engine::SphereCollider* ball = Ball("ball", glm::vec3(0.0f), 0.8f);
    ball->SetDynamic(true);
    ball->gameObject().AddComponent<Recorder>(journal);

    std::set<std::string> pairs;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        for (int change = pick(4); change > 0; --change) {
            engine::BoxCollider* gate = gates[static_cast<std::size_t>(pick(static_cast<int>(gates.size())))];
            switch (pick(8)) {
                case 0:
                case 1: gate->transform().SetPosition(onRoad()); break;
                case 2: gate->transform().SetPosition(offRoad()); break;
                case 3: gate->SetSize(glm::vec3(any(0.5f, 3.0f), any(0.5f, 3.0f), any(0.5f, 6.0f))); break;
                case 4: gate->SetEnabled(!gate->enabled()); break;
                case 5: gate->gameObject().SetActive(!gate->gameObject().activeSelf()); break;
                default: break;
            }
        }
        ball->transform().SetPosition(step % 3 == 0 ? offRoad() : onRoad());
        ball->SetEnabled(step / 5 % 6 != 5);
        Step();
        TakeJournal(pairs);
        ASSERT_EQ(pairs, Overlapping(*ball, gates, [ball](const engine::BoxCollider& gate) {
                      return ball->takesPart() && gate.takesPart();
                  }));
    }
}

}  // namespace

// The pass skips its walk while the ball runs on where no span was, and
// files the still triggers moved meanwhile only at the next walk; a ball
// creeping along the road pairs with exactly the triggers it overlaps also
// when they are moved or grown into the stretch just ahead of it, alone or
// with the segment they hang under.
TEST_F(TriggerTest, TriggersMovedIntoTheWayOfACreepingBallPairAtOnce) {
    std::mt19937 random(5);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto any = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    GameObject* segment = GameObject::Create("segment");
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < 12; ++i) {
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), {0.0f, 0.0f, 4.0f + 3.0f * static_cast<float>(i)},
                                        {1.0f, 1.0f, 0.2f});
        gate->SetTrigger(true);
        if (i % 4 == 0) gate->transform().SetParent(&segment->transform());
        gates.push_back(gate);
    }
    engine::SphereCollider* ball = Ball("ball", glm::vec3(0.0f), 0.3f);
    ball->SetDynamic(true);
    ball->gameObject().AddComponent<Recorder>(journal);

    std::set<std::string> pairs;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const float z = static_cast<float>(step) * 0.06f;
        if (pick(3) == 0) {
            engine::BoxCollider* gate = gates[static_cast<std::size_t>(pick(static_cast<int>(gates.size())))];
            switch (pick(4)) {
                // Just ahead, where the ball arrives within a few steps.
                case 0: gate->transform().SetPosition({0.0f, 0.0f, z + any(0.3f, 0.8f)}); break;
                case 1: gate->SetSize({1.0f, 1.0f, any(0.2f, 3.0f)}); break;
                case 2: segment->transform().SetPosition({0.0f, 0.0f, any(-1.0f, 1.0f)}); break;
                default: gate->transform().SetPosition({0.0f, 0.0f, z + any(2.0f, 30.0f)}); break;
            }
        }
        ball->transform().SetPosition({0.0f, 0.0f, z});
        Step();
        TakeJournal(pairs);
        ASSERT_EQ(pairs, Overlapping(*ball, gates, [](const engine::BoxCollider& gate) { return gate.takesPart(); }));
    }
}

namespace {

// Folds "<own> enter|exit <other>" lines into held "<own>+<other>" pairs,
// each side entering only what it does not hold and leaving only what it does.
void FoldBothSides(Journal& journal, std::set<std::string>& pairs) {
    for (const std::string& line : journal) {
        const std::string key = line.substr(0, line.find(' ')) + "+" + line.substr(line.rfind(' ') + 1);
        if (line.find(" enter ") != std::string::npos) EXPECT_TRUE(pairs.insert(key).second) << line;
        else EXPECT_EQ(pairs.erase(key), 1u) << line;
    }
    journal.clear();
}

bool ShapesMeet(const engine::WorldShape& one, const engine::WorldShape& two) {
    return engine::Overlaps(engine::BoundingSphere(one), engine::BoundingSphere(two)) && engine::Overlaps(one, two);
}

}  // namespace

// Turned boxes part by tests that are not the same both ways round: two
// spinning debris triggers pair when either way says they meet, and each
// side hears of it once.
TEST_F(TriggerTest, SpinningDebrisBoxesPairOnceWhicheverWayTheyMeet) {
    std::vector<engine::BoxCollider*> pieces;
    for (int i = 0; i < 8; ++i) {
        engine::BoxCollider* piece = Box("piece" + std::to_string(i),
                                         {0.9f * static_cast<float>(i % 4), 0.7f * static_cast<float>(i / 4), 3.0f},
                                         {1.0f, 0.6f, 0.3f});
        piece->SetTrigger(true);
        piece->gameObject().AddComponent<Recorder>(journal);
        auto* body = piece->gameObject().AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->velocity = {0.0f, -0.5f, 0.2f * static_cast<float>(i % 3)};
        body->angularVelocity = {0.7f * static_cast<float>(i + 1), 1.3f, 0.4f * static_cast<float>(i % 5)};
        pieces.push_back(piece);
    }
    std::set<std::string> pairs;
    std::set<std::string> seen;
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        Step();
        FoldBothSides(journal, pairs);
        std::set<std::string> expected;
        for (const engine::BoxCollider* a : pieces) {
            for (const engine::BoxCollider* b : pieces) {
                if (a == b) continue;
                if (ShapesMeet(a->worldShape(), b->worldShape()) || ShapesMeet(b->worldShape(), a->worldShape()))
                    expected.insert(a->gameObject().name() + "+" + b->gameObject().name());
            }
        }
        ASSERT_EQ(pairs, expected);
        seen.insert(expected.begin(), expected.end());
    }
    // Pairs came and went.
    ASSERT_GT(seen.size(), 4u);
}

// Where two turned boxes touch by a hair the exact test may answer one
// way round and not the other: the pair holds whichever side, the earlier
// made or the later, sees it, and each hears of it once.
TEST_F(TriggerTest, TurnedDebrisBoxesTouchingByAHairPairWhicheverSideSeesIt) {
    const struct {
        const char* seen;
        bool earlierSees;
    } cases[] = {{"by the earlier", true}, {"by the later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        engine::BoxCollider* pieces[2];
        for (int i = 0; i < 2; ++i) {
            pieces[i] = Box("piece" + std::to_string(i), glm::vec3(0.0f), {1.0f, 0.6f, 0.3f});
            pieces[i]->SetTrigger(true);
            pieces[i]->gameObject().AddComponent<Recorder>(journal);
            pieces[i]->gameObject().AddComponent<engine::Rigidbody>()->useGravity = false;
        }
        engine::Transform& moved = pieces[1]->transform();
        const auto sees = [&](int self) {
            return ShapesMeet(pieces[self]->worldShape(), pieces[1 - self]->worldShape());
        };
        // Turned apart, then slid along the first one's axis to where the
        // two answers part.
        bool placed = false;
        for (int turn = 0; turn < 100 && !placed; ++turn) {
            pieces[0]->transform().SetRotation(
                glm::angleAxis(0.3f + 0.01f * static_cast<float>(turn), glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f))));
            moved.SetRotation(
                glm::angleAxis(1.1f - 0.007f * static_cast<float>(turn), glm::normalize(glm::vec3(-2.0f, 1.0f, 0.5f))));
            const glm::vec3 way = pieces[0]->transform().rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
            float inside = 0.0f;
            float outside = 3.0f;
            for (int i = 0; i < 60; ++i) {
                const float middle = (inside + outside) / 2.0f;
                moved.SetPosition(way * middle);
                (sees(0) ? inside : outside) = middle;
            }
            for (int hair = -200; hair <= 200 && !placed; ++hair) {
                moved.SetPosition(way * (inside + static_cast<float>(hair) * 1e-7f));
                placed = sees(0) == c.earlierSees && sees(1) != c.earlierSees;
            }
        }
        ASSERT_TRUE(placed);
        Step();
        EXPECT_EQ(journal, (Journal{"piece0 enter piece1", "piece1 enter piece0"}));
        Step();
        EXPECT_EQ(journal.size(), 2u);
    }
}

// Each mover's walk starts among the spans from where its last one did:
// movers creeping, jumping far along the road and back or off to infinity,
// or taking another's place as one is switched off, pair with exactly the
// triggers they overlap while triggers join and leave ahead of and behind them.
TEST_F(TriggerTest, MoversJumpingOrChangingPlacesPairExactly) {
    std::mt19937 random(3);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto along = [&] { return std::uniform_real_distribution<float>(-5.0f, 90.0f)(random); };
    std::vector<engine::BoxCollider*> gates;
    for (int i = 0; i < 40; ++i) {
        engine::BoxCollider* gate = Box("gate" + std::to_string(i), {0.0f, 0.0f, 2.0f * static_cast<float>(i)},
                                        {1.0f, 1.0f, 0.4f + 0.1f * static_cast<float>(i % 7)});
        gate->SetTrigger(true);
        gates.push_back(gate);
    }
    std::vector<engine::SphereCollider*> balls;
    std::vector<float> at;
    for (int i = 0; i < 3; ++i) {
        balls.push_back(Ball("ball" + std::to_string(i), glm::vec3(0.0f), 0.35f));
        balls.back()->SetDynamic(true);
        balls.back()->gameObject().AddComponent<Recorder>(journal);
        at.push_back(along());
    }

    std::set<std::string> pairs;
    for (int step = 0; step < 500; ++step) {
        SCOPED_TRACE(step);
        for (int change = pick(3); change > 0; --change) {
            engine::BoxCollider* gate = gates[static_cast<std::size_t>(pick(static_cast<int>(gates.size())))];
            gate->SetEnabled(!gate->enabled());
        }
        for (std::size_t i = 0; i < balls.size(); ++i) {
            at[i] = pick(5) == 0 ? along() : at[i] + 0.3f;
            // Now and then one is flung to where it reaches every span.
            if (i == 2 && pick(20) == 0) at[i] = std::numeric_limits<float>::infinity();
            balls[i]->transform().SetPosition({0.0f, 0.0f, at[i]});
        }
        // The first ball off now and then: the others move up a place.
        balls[0]->SetEnabled(step / 7 % 3 != 2);
        Step();
        FoldBothSides(journal, pairs);
        std::set<std::string> expected;
        for (const engine::SphereCollider* ball : balls) {
            for (const std::string& gate : Overlapping(*ball, gates, [ball](const engine::BoxCollider& g) {
                     return ball->takesPart() && g.takesPart();
                 }))
                expected.insert(ball->gameObject().name() + "+" + gate);
        }
        ASSERT_EQ(pairs, expected);
    }
}

// Two movers that have not moved since the last step keep the pair as that
// step found it. Debris resting whole pairs exactly whatever is done to it
// between steps: pieces moved onto resting ones, alone or with the rack they
// hang under, resized, switched off and on again, given another layer or
// mark without a move, or destroyed from inside another pair's callback.
TEST_F(TriggerTest, RestingDebrisPairsExactlyWhateverIsChangedBetweenSteps) {
    std::mt19937 random(13);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto near = [&] {
        return glm::vec3(0.7f * static_cast<float>(pick(4)), 0.0f, 0.7f * static_cast<float>(pick(5)));
    };
    GameObject* rack = GameObject::Create("rack");
    // Handles: pieces may be destroyed.
    struct Piece {
        engine::Handle<engine::BoxCollider> box;
        std::string name;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < 12; ++i) {
        engine::BoxCollider* piece = Box("piece" + std::to_string(i), near());
        if (i % 4 == 0) piece->transform().SetParent(&rack->transform());
        piece->SetTrigger(i % 5 != 0);
        piece->gameObject().AddComponent<Recorder>(journal);
        piece->gameObject().AddComponent<engine::Rigidbody>()->isKinematic = true;
        pieces.push_back({piece, piece->gameObject().name()});
    }
    // Armed now and then: the first piece's next enter destroys a resting piece.
    bool armed = false;
    engine::BoxCollider* first = pieces[0].box.Get();
    const engine::Subscription token = first->triggerEnter.Add([&](Collider& other) {
        if (!armed) return;
        armed = false;
        for (const Piece& piece : pieces) {
            engine::BoxCollider* box = piece.box.Get();
            if (box == nullptr || box == first || box == &other) continue;
            engine::Object::DestroyImmediate(&box->gameObject());
            return;
        }
    });

    std::set<std::string> pairs;
    std::size_t destroyed = 0;
    int held = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // Most steps nothing changes: the pieces rest.
        if (pick(3) == 0) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(pieces.size())));
            engine::BoxCollider* piece = pieces[at].box.Get();
            switch (pick(9)) {
                case 0:
                case 1: piece->transform().SetPosition(near()); break;
                case 2:
                    piece->SetEnabled(false);
                    piece->SetEnabled(true);
                    break;
                case 3: piece->gameObject().SetActive(!piece->gameObject().activeSelf()); break;
                case 4: piece->gameObject().SetLayer(pick(4)); break;
                case 5: piece->SetSize(glm::vec3(0.5f + 0.25f * static_cast<float>(pick(4)))); break;
                case 6: piece->SetTrigger(!piece->isTrigger()); break;
                case 7: rack->transform().SetPosition({0.0f, 0.0f, 0.35f * static_cast<float>(pick(4))}); break;
                default: armed = pieces.size() > 8; break;
            }
        }
        Step();
        FoldBothSides(journal, pairs);
        // The listeners of a piece destroyed or switched off with its object
        // do not hear its pairs end.
        const auto forget = [&](const Piece& piece) {
            std::erase_if(pairs, [&](const std::string& key) { return key.starts_with(piece.name + "+"); });
        };
        std::erase_if(pieces, [&](const Piece& piece) {
            if (piece.box.Get() != nullptr) return false;
            forget(piece);
            ++destroyed;
            return true;
        });
        for (const Piece& piece : pieces) {
            if (!piece.box.Get()->gameObject().activeSelf()) forget(piece);
        }
        std::set<std::string> expected;
        for (const Piece& one : pieces) {
            for (const Piece& two : pieces) {
                const engine::BoxCollider* a = one.box.Get();
                const engine::BoxCollider* b = two.box.Get();
                if (a == b || !a->takesPart() || !b->takesPart()) continue;
                const engine::WorldShape shapeA = a->worldShape();
                const engine::WorldShape shapeB = b->worldShape();
                // A solid mover weighs a trigger one way; two triggers either way.
                const bool meet = (a->isTrigger() && ShapesMeet(shapeB, shapeA)) ||
                                  (b->isTrigger() && ShapesMeet(shapeA, shapeB));
                if (meet) expected.insert(one.name + "+" + two.name);
            }
        }
        ASSERT_EQ(pairs, expected);
        if (!pairs.empty()) ++held;
    }
    // Some were destroyed, and pairs stood through most steps.
    ASSERT_GT(destroyed, 0u);
    ASSERT_GT(held, 300);
}

// The same, one change at a time, to debris marked to move by itself: with
// no body switched, nothing but the pass itself knows which pieces rested.
TEST_F(TriggerTest, ChangesToRestingDebrisShowAtTheNextStep) {
    struct Pieces {
        engine::BoxCollider* far;
        engine::BoxCollider* a;
        engine::BoxCollider* b;
        engine::BoxCollider* c;
        GameObject* rack;
        engine::Subscription token;
    };
    const auto onto = [](engine::BoxCollider* piece) { piece->transform().SetPosition({0.0f, 0.0f, -0.5f}); };
    const auto destroy = [](engine::BoxCollider* piece) { engine::Object::DestroyImmediate(&piece->gameObject()); };
    const struct {
        const char* what;
        std::function<void(Pieces&)> first;
        std::function<void(Pieces&)> second;
        Journal heard;
    } cases[] = {
        {"moved onto a resting pair", [&](Pieces& p) { onto(p.b); }, nullptr, {"a enter b", "b enter a"}},
        {"its rack moved", [](Pieces& p) { p.rack->transform().SetPosition({0.0f, 0.0f, -3.5f}); }, nullptr,
         {"a enter b", "b enter a"}},
        {"switched off and on again",
         [](Pieces& p) {
             p.c->SetEnabled(false);
             p.c->SetEnabled(true);
         },
         nullptr, {"a exit c", "c exit a", "a enter c", "c enter a"}},
        {"switched off for a step", [](Pieces& p) { p.c->SetEnabled(false); },
         [](Pieces& p) { p.c->SetEnabled(true); }, {"a exit c", "c exit a", "a enter c", "c enter a"}},
        {"given another layer", [](Pieces& p) { p.c->gameObject().SetLayer(3); }, nullptr, {}},
        {"resized to reach", [](Pieces& p) { p.b->SetSize({1.0f, 1.0f, 4.6f}); }, nullptr, {"b enter c", "c enter b"}},
        {"another destroyed as it moved",
         [&](Pieces& p) {
             destroy(p.far);
             onto(p.b);
         },
         nullptr, {"a enter b", "b enter a"}},
        {"another destroyed from its enter, then the pair moved apart",
         [&](Pieces& p) {
             p.token = p.a->triggerEnter.Add([&destroy, far = engine::Handle<engine::BoxCollider>(p.far)](Collider&) {
                 if (far) destroy(far.Get());
             });
             onto(p.b);
         },
         [](Pieces& p) { p.c->transform().SetPosition({0.0f, 0.0f, 9.0f}); },
         {"a enter b", "b enter a", "a exit c", "c exit a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::StaticReset::ResetAll();
        Physics::Install();
        journal.clear();
        const auto piece = [&](const char* name, const glm::vec3& at) {
            engine::BoxCollider* box = Box(name, at);
            box->SetTrigger(true);
            box->SetDynamic(true);
            box->gameObject().AddComponent<Recorder>(journal);
            return box;
        };
        Pieces p{};
        p.far = piece("far", {0.0f, 0.0f, 20.0f});
        p.a = piece("a", glm::vec3(0.0f));
        p.rack = GameObject::Create("rack");
        p.b = piece("b", {0.0f, 0.0f, 3.0f});
        p.b->transform().SetParent(&p.rack->transform());
        p.c = piece("c", {0.0f, 0.0f, 0.6f});
        Step();
        Step();
        ASSERT_EQ(journal, (Journal{"a enter c", "c enter a"}));
        journal.clear();
        c.first(p);
        Step();
        if (c.second) {
            c.second(p);
            Step();
        }
        EXPECT_EQ(journal, c.heard);
    }
}
