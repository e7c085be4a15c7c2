/*
 * Checks what Physics overlap queries and raycasts find, in which order, and that each change to a
 * collider shows in the very next query. Most cases ask once, change something and ask again, so
 * that lists, shapes or reaches kept from the first query would give a wrong second answer. Reach
 * here means the stretch a collider covers along z. One case compares kept reaches with fresh ones
 * directly through PhysicsWorld, and the last one sets thousands of random queries and changes
 * against a plain walk over all colliders, which serves as the definition of a right answer.
 */
#include "PhysicsTestKit.h"

#include "platform/engine/Handle.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeOverlap.h"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine::Collider;
using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::TriggerQuery;
using physics_test::PhysicsTest;

class OverlapQueryTest : public PhysicsTest {};

TEST_F(OverlapQueryTest, ResultsComeInCreationOrderAndStopAtTheBufferSize) {
    // Made in this order but placed out of it, so neither position nor distance decides.
    auto* c = Box("c", {0.0f, 0.0f, 0.3f});
    auto* a = Box("a", {0.0f, 0.0f, -0.3f});
    auto* d = Ball("d", {0.2f, 0.0f, 0.0f});
    auto* b = Box("b", {0.0f, 0.0f, 0.0f});

    std::array<Collider*, 2> two{};
    // Four colliders overlap but the span holds two, so the count returned is the number written,
    // not the number that would match.
    EXPECT_EQ(Physics::OverlapBox(glm::vec3(0.0f), glm::vec3(0.5f), two), 2);
    EXPECT_EQ(two[0], c);
    EXPECT_EQ(two[1], a);

    std::array<Collider*, 8> eight{};
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, eight), 4);
    EXPECT_EQ(eight[0], c);
    EXPECT_EQ(eight[1], a);
    EXPECT_EQ(eight[2], d);
    EXPECT_EQ(eight[3], b);
    EXPECT_EQ(eight[4], nullptr);  // slots past the count are left alone

    // With no room for a result the query reports zero although four colliders are there.
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, std::span<Collider*>()), 0);
}

TEST_F(OverlapQueryTest, DestroyedCollidersLeaveTheOrderOfTheRestIntact) {
    auto* a = Box("a", glm::vec3(0.0f));
    auto* b = Box("b", glm::vec3(0.0f));
    auto* c = Box("c", glm::vec3(0.0f));
    // Destroy, unlike DestroyImmediate, is followed here by a frame, so that the object is gone
    // before the next collider is made.
    engine::Object::Destroy(&b->gameObject());
    RunFrames(1);
    auto* d = Box("d", glm::vec3(0.0f));  // may reuse b's slot; must still come last

    std::array<Collider*, 4> results{};
    ASSERT_EQ(Physics::OverlapBox(glm::vec3(0.0f), glm::vec3(0.5f), results), 3);
    EXPECT_EQ(results[0], a);
    EXPECT_EQ(results[1], c);
    EXPECT_EQ(results[2], d);
}

TEST_F(OverlapQueryTest, ClonedCollidersJoinAsNewOnes) {
    auto* original = Box("tile", glm::vec3(0.0f), {2.0f, 0.2f, 2.0f});
    original->SetTrigger(true);
    // The copy stands in the same place and is a trigger like its original, so a query that sees
    // triggers has to return both, the copy last because it was made last.
    engine::GameObject* copy = engine::GameObject::Instantiate(original->gameObject());
    auto* cloned = copy->GetComponent<engine::BoxCollider>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->isTrigger());
    EXPECT_EQ(cloned->size(), original->size());

    std::array<Collider*, 4> results{};
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results), 2);
    EXPECT_EQ(results[0], original);
    EXPECT_EQ(results[1], cloned);
}

TEST_F(OverlapQueryTest, InactiveDisabledAndMaskedOutCollidersAreSkipped) {
    auto* inactive = Box("inactive", glm::vec3(0.0f));
    auto* disabled = Box("disabled", glm::vec3(0.0f));
    auto* otherLayer = Box("otherLayer", glm::vec3(0.0f));
    auto* child = Box("child", glm::vec3(0.0f));
    auto* kept = Box("kept", glm::vec3(0.0f));
    // Each of the four takes a different way out: its own object off, the component off, another
    // layer, and a parent that is switched off while the child itself stays on.
    inactive->gameObject().SetActive(false);
    disabled->SetEnabled(false);
    otherLayer->gameObject().SetLayer(8);
    engine::GameObject* parent = engine::GameObject::Create("parent");
    child->transform().SetParent(&parent->transform());
    parent->SetActive(false);

    std::array<Collider*, 8> results{};
    ASSERT_EQ(Physics::OverlapBox(glm::vec3(0.0f), glm::vec3(1.0f), results, glm::quat(1, 0, 0, 0),
                                  LayerMask::FromLayer(0)),
              1);
    EXPECT_EQ(results[0], kept);

    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results, LayerMask::FromLayer(8)), 1);
    EXPECT_EQ(results[0], otherLayer);

    disabled->SetEnabled(true);
    parent->SetActive(true);
    // Everything but the first box takes part again, and with no mask given the one on layer 8
    // counts too, which makes four.
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results), 4);
}

// Queries keep the list of colliders that take part between calls: each
// kind of change made right after a query shows in the next one.
TEST_F(OverlapQueryTest, ChangesRightAfterAQueryShowInTheNext) {
    struct Case {
        const char* change;
        void (*apply)(Collider&);
    };
    const Case cases[] = {
        {"deactivated", [](Collider& c) { c.gameObject().SetActive(false); }},
        {"disabled", [](Collider& c) { c.SetEnabled(false); }},
        {"moved to another layer", [](Collider& c) { c.gameObject().SetLayer(8); }},
        {"parent deactivated",
         [](Collider& c) {
             engine::GameObject* parent = engine::GameObject::Create("parent");
             c.transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"destroyed", [](Collider& c) { engine::Object::DestroyImmediate(&c.gameObject()); }},
    };
    // One layer, two layers and all but the one moved to: each keeps its own list.
    const LayerMask masks[] = {LayerMask::FromLayer(0), LayerMask(0x3u), LayerMask(~(1u << 8))};
    for (const LayerMask mask : masks) {
        for (const Case& c : cases) {
            auto* first = Box("first", glm::vec3(0.0f));
            auto* changed = Box("changed", glm::vec3(0.0f));
            // One of the cases destroys the object, after which the raw pointer must not be
            // touched. The handle turns false then, so the cleanup at the end of the round knows
            // whether there is still something to destroy.
            const engine::Handle<engine::GameObject> changedObject(&changed->gameObject());
            std::array<Collider*, 4> results{};
            ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, mask), 2) << c.change;
            c.apply(*changed);
            ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, mask), 1) << c.change;
            EXPECT_EQ(results[0], first) << c.change;
            // A collider made after the change has to join the same kept list and come after the
            // first one. The list must thus be able to grow again after it has lost an entry.
            auto* later = Box("later", glm::vec3(0.0f));
            ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, mask), 2) << c.change;
            EXPECT_EQ(results[1], later) << c.change;
            engine::Object::DestroyImmediate(&first->gameObject());
            engine::Object::DestroyImmediate(&later->gameObject());
            if (changedObject) engine::Object::DestroyImmediate(changedObject.Get());
        }
    }
}

// Asks for its object's colliders the moment it is switched on.
class QueryOnEnable : public engine::Component {
public:
    // -1 marks that the callback has not run, which a count of zero could not be told apart from.
    int found = -1;

protected:
    void OnEnabled() override {
        std::array<Collider*, 4> results{};
        found = Physics::OverlapSphere(transform().position(), 0.5f, results, LayerMask(0x3u));
    }
};

// An object switched back on takes part at once: a component before its
// collider already finds the collider from its own switch-on callback.
TEST_F(OverlapQueryTest, ACollidersObjectSwitchedOnTakesPartBeforeTheColliderHears) {
    engine::GameObject* object = engine::GameObject::Create("pooled");
    // The querying component is added before the collider, so on switching the object on its
    // callback is expected to run while the collider has not yet had its own.
    auto* query = object->AddComponent<QueryOnEnable>();
    object->AddComponent<engine::BoxCollider>();
    std::array<Collider*, 4> results{};
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, LayerMask(0x3u)), 1);
    object->SetActive(false);
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, LayerMask(0x3u)), 0);
    // Clears whatever an earlier run of the callback stored, so the 1 checked below can only come
    // from the switch-on that follows.
    query->found = -1;
    object->SetActive(true);
    EXPECT_EQ(query->found, 1);
}

// Box shapes are kept between queries: each change of what makes them,
// made right after a query, shows in the next one.
TEST_F(OverlapQueryTest, BoxChangesRightAfterAQueryShowInTheNext) {
    struct Case {
        const char* change;
        void (*apply)(engine::BoxCollider&);
    };
    // The box starts out covering x from -0.5 to 0.5, out of reach of a probe at x = 2. Each
    // change brings it there: a size or scale of 5 stretches it to 2.5, a shift of 2 moves it to
    // the span from 1.5 to 2.5.
    const Case cases[] = {
        {"grown", [](engine::BoxCollider& b) { b.SetSize({5.0f, b.size().y, b.size().z}); }},
        {"centre moved", [](engine::BoxCollider& b) { b.SetCenter(glm::vec3(2.0f, 0.0f, 0.0f)); }},
        {"object moved", [](engine::BoxCollider& b) { b.transform().SetPosition({2.0f, 0.0f, 0.0f}); }},
        {"object scaled", [](engine::BoxCollider& b) { b.transform().SetLocalScale({5.0f, 1.0f, 1.0f}); }},
        {"parent moved",
         [](engine::BoxCollider& b) {
             engine::GameObject* parent = engine::GameObject::Create("parent");
             b.transform().SetParent(&parent->transform());
             parent->transform().SetPosition({2.0f, 0.0f, 0.0f});
         }},
    };
    for (const Case& c : cases) {
        auto* box = Box("box", glm::vec3(0.0f));
        std::array<Collider*, 2> results{};
        // Both queries ask for the cheap bounds and the exact shape.
        ASSERT_EQ(Physics::OverlapSphere({2.0f, 0.0f, 0.0f}, 0.1f, results), 0) << c.change;
        ASSERT_EQ(Physics::OverlapSphere({0.0f, 0.0f, 0.0f}, 0.1f, results), 1) << c.change;
        c.apply(*box);
        EXPECT_EQ(Physics::OverlapSphere({2.0f, 0.0f, 0.0f}, 0.1f, results), 1) << c.change;
        engine::Object::DestroyImmediate(&box->gameObject());
    }
}

// Queries look only at colliders whose kept reach along the road meets
// theirs: every way a far collider can come to the query, or a near one
// leave it, made right after a query, shows in the next one.
TEST_F(OverlapQueryTest, CollidersComingAlongTheRoadShowInTheNextQuery) {
    struct Case {
        const char* change;
        // Lays, out of the query's reach, what it finds after the change.
        void (*lay)(std::vector<Collider*>& laid);
        void (*apply)(std::vector<Collider*>& laid);
    };
    // Builds a chain of plain holders with the box at its lower end. The box is placed last and in
    // world space, so it stands at the given point whatever the depth; with the holders at the
    // origin its local position equals that point.
    static auto nested = [](int depth, const glm::vec3& at) {
        engine::Transform* above = nullptr;
        for (int i = 0; i < depth; ++i) {
            engine::GameObject* holder = engine::GameObject::Create("holder");
            holder->transform().SetParent(above, false);
            above = &holder->transform();
        }
        engine::BoxCollider* box = Box("far", glm::vec3(0.0f));
        box->transform().SetParent(above, false);
        box->transform().SetPosition(at);
        return box;
    };
    // Climbs the given number of parents from the collider: 1 is its parent, 2 its grandparent.
    // The chain has to be at least that long, as the loop does not check for its end.
    static auto ancestor = [](Collider& c, int up) {
        engine::Transform* t = &c.transform();
        for (int i = 0; i < up; ++i) t = t->parent();
        return t;
    };
    const Case cases[] = {
        {"moved along the road",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { l[0]->transform().SetPosition(glm::vec3(0.0f)); }},
        {"moved by its parent",
         [](std::vector<Collider*>& l) { l = {nested(1, {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { ancestor(*l[0], 1)->SetPosition({0.0f, 0.0f, -50.0f}); }},
        {"moved by its grandparent",
         [](std::vector<Collider*>& l) { l = {nested(2, {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { ancestor(*l[0], 2)->Translate({0.0f, 0.0f, -50.0f}); }},
        {"brought by its parent's scale",
         [](std::vector<Collider*>& l) {
             engine::BoxCollider* box = nested(1, {0.0f, 0.0f, 50.0f});
             // The parent at z = 100 and a local offset of -50 put the box at z = 50. Doubling the
             // parent's z scale makes the offset -100 and brings the box to the origin, without a
             // change to its own transform.
             ancestor(*box, 1)->SetPosition({0.0f, 0.0f, 100.0f});
             box->transform().SetLocalPosition({0.0f, 0.0f, -50.0f});
             l = {box};
         },
         [](std::vector<Collider*>& l) { ancestor(*l[0], 1)->SetLocalScale({1.0f, 1.0f, 2.0f}); }},
        {"put under a parent near the query",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) {
             engine::GameObject* near = engine::GameObject::Create("near");
             near->transform().SetPosition({0.0f, 0.0f, -50.0f});
             // The local position, z = 50, is kept under a parent at -50, so the box lands at the
             // origin by the change of parent alone.
             l[0]->transform().SetParent(&near->transform(), false);
         }},
        {"grown along the road",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) {
             auto& box = static_cast<engine::BoxCollider&>(*l[0]);
             // 101 units around z = 50 reach from -0.5 to 100.5. The object stays where it is;
             // only its size brings it to the query.
             box.SetSize({1.0f, 1.0f, 101.0f});
         }},
        {"centre shifted along the road",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { static_cast<engine::BoxCollider&>(*l[0]).SetCenter({0.0f, 0.0f, -50.0f}); }},
        {"ball grown",
         [](std::vector<Collider*>& l) { l = {Ball("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { static_cast<engine::SphereCollider&>(*l[0]).SetRadius(50.0f); }},
        {"ball centre shifted",
         [](std::vector<Collider*>& l) { l = {Ball("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) { static_cast<engine::SphereCollider&>(*l[0]).SetCenter({0.0f, 0.0f, -50.0f}); }},
        {"controller moved",
         [](std::vector<Collider*>& l) {
             engine::GameObject* player = engine::GameObject::Create("player");
             player->transform().SetPosition({0.0f, 0.0f, 50.0f});
             l = {player->AddComponent<engine::CharacterController>()};
         },
         [](std::vector<Collider*>& l) { l[0]->transform().SetPosition(glm::vec3(0.0f)); }},
        {"controller grown",
         [](std::vector<Collider*>& l) {
             engine::GameObject* player = engine::GameObject::Create("player");
             player->transform().SetPosition({0.0f, 0.0f, 50.0f});
             l = {player->AddComponent<engine::CharacterController>()};
         },
         [](std::vector<Collider*>& l) { static_cast<engine::CharacterController&>(*l[0]).SetRadius(50.0f); }},
        {"two colliders on one object moved",
         [](std::vector<Collider*>& l) {
             engine::BoxCollider* box = Box("far", {0.0f, 0.0f, 50.0f});
             // Both colliders share one transform, so a single move has to bring two reaches up to
             // date, and the query has to return box and sphere in the order they were added.
             l = {box, box->gameObject().AddComponent<engine::SphereCollider>()};
         },
         [](std::vector<Collider*>& l) { l[0]->transform().SetPosition(glm::vec3(0.0f)); }},
        {"moved while switched off",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) {
             std::array<Collider*, 4> results{};
             l[0]->SetEnabled(false);
             l[0]->transform().SetPosition(glm::vec3(0.0f));
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             l[0]->SetEnabled(true);
         }},
        {"moved twice while switched off, with a query between",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) {
             std::array<Collider*, 4> results{};
             l[0]->SetEnabled(false);
             l[0]->transform().SetPosition({0.0f, 0.0f, 20.0f});
             // A query while the collider is off must not find it, nor use up the news of the
             // move: the second move and the switching on come after it.
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             l[0]->transform().SetPosition(glm::vec3(0.0f));
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             l[0]->SetEnabled(true);
         }},
        {"moved while its object was off",
         [](std::vector<Collider*>& l) { l = {Box("far", {0.0f, 0.0f, 50.0f})}; },
         [](std::vector<Collider*>& l) {
             std::array<Collider*, 4> results{};
             l[0]->gameObject().SetActive(false);
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             l[0]->transform().SetPosition(glm::vec3(0.0f));
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             l[0]->gameObject().SetActive(true);
         }},
        {"moved after an earlier collider went",
         [](std::vector<Collider*>& l) {
             Box("earlier", {0.0f, 0.0f, -50.0f});
             l = {Box("far", {0.0f, 0.0f, 50.0f}), Ball("later", {0.0f, 0.0f, 60.0f})};
         },
         [](std::vector<Collider*>& l) {
             // Taking out an earlier collider shifts the places of those made after it. Both
             // remaining ones are then moved, which would go wrong if a move were still noted
             // under the old place.
             engine::Object::DestroyImmediate(engine::GameObject::Find("earlier"));
             std::array<Collider*, 4> results{};
             EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);  // the near one alone
             for (Collider* c : l) c->transform().SetPosition(glm::vec3(0.0f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // No case destroys its objects. The reset followed by a new install gives each one a world
        // of its own, and without it the count of one below would not hold from the second case
        // on.
        engine::StaticReset::ResetAll();
        Physics::Install();
        // One that stays near throughout keeps the list from being empty.
        auto* near = Box("near", {0.0f, 0.0f, 0.5f});
        std::vector<Collider*> laid;
        c.lay(laid);
        std::array<Collider*, 4> results{};
        ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);
        EXPECT_EQ(results[0], near);
        c.apply(laid);
        // What was laid plus the near box, which was made first and so leads the results. At most
        // three are expected, within the room of four.
        ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), static_cast<int>(laid.size()) + 1);
        EXPECT_EQ(std::vector<Collider*>(results.begin(), results.begin() + 1 + laid.size()),
                  [&] {
                      std::vector<Collider*> all{near};
                      all.insert(all.end(), laid.begin(), laid.end());
                      return all;
                  }());
        // And back out of reach again.
        for (Collider* collider : laid) collider->transform().SetPosition({0.0f, 0.0f, 500.0f});
        EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.1f, results), 1);
    }
}

// A tile sliding across or up keeps its reach along the road, so nobody
// hears of the slide and its transform, with the note on it, is left
// unread: every change made after such slides that does move a reach, of
// the tile, above it or below it, still shows in the kept reaches.
TEST_F(OverlapQueryTest, SlidesLeftUnreadHideNoLaterMoveAlongTheRoad) {
    using engine::Transform;
    struct Case {
        const char* change;
        // The road's turn before anything: turned, a slide moves along it.
        float roadYaw;
        void (*apply)(Transform& road, Transform& tile, Transform& note);
    };
    const Case cases[] = {
        {"slid only", 0.0f, [](Transform&, Transform&, Transform&) {}},
        {"tile moved along", 0.0f,
         [](Transform&, Transform& tile, Transform&) { tile.SetLocalPosition(tile.localPosition() + glm::vec3(0, 0, 3)); }},
        {"road moved along", 0.0f, [](Transform& road, Transform&, Transform&) { road.Translate({0.0f, 0.0f, 5.0f}); }},
        {"road moved across", 0.0f, [](Transform& road, Transform&, Transform&) { road.Translate({2.0f, 1.0f, 0.0f}); }},
        {"road moved across, then along", 0.0f,
         [](Transform& road, Transform&, Transform&) {
             road.Translate({2.0f, 1.0f, 0.0f});
             road.Translate({0.0f, 0.0f, 5.0f});
         }},
        {"tile scaled", 0.0f, [](Transform&, Transform& tile, Transform&) { tile.SetLocalScale({1.0f, 1.0f, 3.0f}); }},
        {"tile turned", 0.0f, [](Transform&, Transform& tile, Transform&) { tile.SetLocalEulerAngles({0, 40, 0}); }},
        {"road turned", 0.0f, [](Transform& road, Transform&, Transform&) { road.SetLocalEulerAngles({0, 30, 0}); }},
        {"note moved along", 0.0f,
         [](Transform&, Transform&, Transform& note) { note.SetLocalPosition(note.localPosition() + glm::vec3(0, 0, 2)); }},
        {"slid on a turned road", 30.0f, [](Transform&, Transform&, Transform&) {}},
    };
    engine::PhysicsWorld& world = engine::PhysicsWorld::Instance();
    // Compares each reach the world keeps with one worked out from the collider at this moment.
    // The bits are compared, not the values, so even a zero of the other sign or a difference in
    // the last digit counts as a stale reach.
    const auto expectKeptAsWorkedOut = [&world] {
        for (const engine::PhysicsWorld::Taking& taking : world.TakingPart()) {
            SCOPED_TRACE(taking.collider->gameObject().name());
            const engine::Reach kept = world.ReachOf(taking);
            const engine::Reach now = engine::ReachOfCollider(*taking.collider);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.low), std::bit_cast<std::uint32_t>(now.low));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.high), std::bit_cast<std::uint32_t>(now.high));
        }
    };
    // The step is in the road's local space, across and up. On a straight road z does not change.
    // On a road turned by 30 degrees the 1.5 across also moves the tile by 1.5 * sin 30 = 0.75
    // along z.
    const auto slide = [](Transform& tile) { tile.SetLocalPosition(tile.localPosition() + glm::vec3(1.5f, 0.5f, 0.0f)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Transform& level = engine::GameObject::Create("level")->transform();
        Transform& road = engine::GameObject::Create("road", &level)->transform();
        road.SetPosition({0.0f, 0.0f, 10.0f});
        road.SetLocalEulerAngles({0.0f, c.roadYaw, 0.0f});
        // The tile slides beside another that stays.
        Transform& tile = Box("tile", glm::vec3(0.0f))->transform();
        tile.SetParent(&road, false);
        tile.SetLocalPosition({0.0f, 0.0f, 4.0f});
        Box("beside", glm::vec3(0.0f))->transform().SetParent(&road, false);
        // The note hangs on the tile, so each slide of the tile also moves a collider below it
        // that was never addressed itself.
        Transform& note = Box("note", glm::vec3(0.0f), glm::vec3(0.5f))->transform();
        note.SetParent(&tile, false);
        note.SetLocalPosition({0.0f, 1.0f, 0.5f});
        // Runs before the list of touched colliders is cleared, since making and placing the
        // objects has just changed their reaches. What is in the list further down then comes from
        // the slides alone.
        expectKeptAsWorkedOut();
        world.ClearTouched();
        // Twice, with a query between that reads nothing of them.
        for (int i = 0; i < 2; ++i) {
            slide(tile);
            (void)world.TakingPart();
        }
        // On a straight road two slides must leave nothing noted. On the turned one they do change
        // the reach, and an empty list would mean that the change was lost.
        EXPECT_EQ(world.touched().empty(), c.roadYaw == 0.0f);
        c.apply(road, tile, note);
        // The change comes after slides that were never read back. If the unread state kept later
        // news from getting through, a kept reach would now differ from the fresh one.
        expectKeptAsWorkedOut();
        // Under a turned road a slide moves along it.
        slide(tile);
        expectKeptAsWorkedOut();
        // Destroys the top of the tree, so that road, tile, neighbour and note are gone before the
        // next case looks at everything taking part.
        engine::Object::DestroyImmediate(&level.gameObject());
    }
}

TEST_F(OverlapQueryTest, OneLayerQueriesSeeCollidersMovedOntoTheirLayerInCreationOrder) {
    auto* first = Box("first", glm::vec3(0.0f));
    auto* second = Box("second", glm::vec3(0.0f));
    second->gameObject().SetLayer(8);
    std::array<Collider*, 4> results{};
    const LayerMask layer8 = LayerMask::FromLayer(8);
    // Asks for layer 8 while only the second box is on it, so a list for that layer exists when
    // the first box arrives. The newcomer then has to go in front of the entry already there, not
    // behind it.
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, layer8), 1);
    EXPECT_EQ(results[0], second);

    first->gameObject().SetLayer(8);
    ASSERT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, layer8), 2);
    EXPECT_EQ(results[0], first);
    EXPECT_EQ(results[1], second);
    RaycastHit hit;
    // Both tops are at y = 0.5, so the ray from y = 5 meets the two boxes at the same distance,
    // 4.5.
    ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, hit, layer8));
    EXPECT_EQ(hit.collider, first);  // a tie goes to the earlier collider
    // An empty mask sees nothing.
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 0.5f, results, LayerMask()), 0);
}

TEST_F(OverlapQueryTest, TriggersFollowTheQueryOrTheGlobalSwitch) {
    auto* trigger = Box("trigger", glm::vec3(0.0f));
    trigger->SetTrigger(true);
    auto* solid = Box("solid", glm::vec3(0.0f));
    std::array<Collider*, 4> results{};

    // With no argument the query follows the global switch, which is on at this point. After it is
    // turned off below, the same call finds only the solid box, while an explicit Collide still
    // finds both.
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results), 2);
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results, LayerMask::Everything(), TriggerQuery::Ignore), 1);
    EXPECT_EQ(results[0], solid);
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results), 1);
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), 1.0f, results, LayerMask::Everything(), TriggerQuery::Collide), 2);
}

TEST_F(OverlapQueryTest, RotatedQueryBoxReachesAlongItsTurnedAxes) {
    // A long thin query box along z, turned to lie along x.
    auto* onX = Ball("onX", {3.0f, 0.0f, 0.0f}, 0.2f);
    auto* onZ = Ball("onZ", {0.0f, 0.0f, 3.0f}, 0.2f);
    // Half extents, so the box is 6 long and ends at z = 3, the centre of the ball there. The
    // quarter turn about y carries that long side onto x and away from z.
    const glm::vec3 half(0.25f, 0.25f, 3.0f);
    std::array<Collider*, 4> results{};

    ASSERT_EQ(Physics::OverlapBox(glm::vec3(0.0f), half, results), 1);
    EXPECT_EQ(results[0], onZ);
    const glm::quat yaw = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    ASSERT_EQ(Physics::OverlapBox(glm::vec3(0.0f), half, results, yaw), 1);
    EXPECT_EQ(results[0], onX);
}

TEST_F(OverlapQueryTest, ColliderShapesFollowTheirTransform) {
    // A 1x1x1 box turned 45 degrees and stretched 4 times along its own z.
    auto* turned = Box("turned", glm::vec3(0.0f));
    turned->transform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    turned->transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    // Scaling comes before the shift is measured: 0.25 * 4 is one world unit, and the half length
    // is 0.5 * 4 = 2. Along its own z the box therefore spans -1 to 3.
    turned->SetCenter(glm::vec3(0.0f, 0.0f, 0.25f));  // in local units: one world unit along its z
    std::array<Collider*, 2> results{};

    const glm::vec3 alongDiagonal = glm::normalize(glm::vec3(1, 0, 1));
    // The probe's radius is 0.1, so at 2.9 it lies within the end at 3, while at 3.2 its nearest
    // point is at 3.1 and misses. The other end works the same way: -1.0 is on the face, and -1.2
    // comes no nearer than -1.1.
    EXPECT_EQ(Physics::OverlapSphere(alongDiagonal * 2.9f, 0.1f, results), 1);
    EXPECT_EQ(Physics::OverlapSphere(alongDiagonal * 3.2f, 0.1f, results), 0);
    EXPECT_EQ(Physics::OverlapSphere(alongDiagonal * -1.0f, 0.1f, results), 1);
    EXPECT_EQ(Physics::OverlapSphere(alongDiagonal * -1.2f, 0.1f, results), 0);
    // Across the stretched box it is still one unit wide.
    const glm::vec3 across = glm::normalize(glm::vec3(1, 0, -1));
    EXPECT_EQ(Physics::OverlapSphere(across * 0.55f, 0.1f, results), 1);
    EXPECT_EQ(Physics::OverlapSphere(across * 0.65f, 0.1f, results), 0);

    auto* grown = Ball("grown", {10.0f, 0.0f, 0.0f}, 0.5f);
    grown->transform().SetLocalScale({1.0f, 3.0f, 1.0f});
    // A scale of 3 along y takes the radius from 0.5 to 1.5 in that direction, and the two probes
    // stand 0.05 to either side of it.
    EXPECT_EQ(Physics::OverlapSphere({10.0f, 1.45f, 0.0f}, 0.01f, results), 1);
    EXPECT_EQ(Physics::OverlapSphere({10.0f, 1.55f, 0.0f}, 0.01f, results), 0);
}

// Queries weigh a box by how far its own corners reach along the road, so a
// turned, stretched box under a turned, scaled parent is still met right at
// its farthest corner, and by a ray running onto it there.
TEST_F(OverlapQueryTest, TurnedBoxesAreMetAtTheirFarthestCorner) {
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->transform().SetPosition({1.0f, 0.5f, 20.0f});
    parent->transform().SetEulerAngles({10.0f, 35.0f, 0.0f});
    parent->transform().SetLocalScale(glm::vec3(1.5f));
    auto* box = Box("box", glm::vec3(0.0f), {3.0f, 0.4f, 1.2f});
    box->transform().SetParent(&parent->transform(), false);
    box->transform().SetLocalPosition({0.3f, 0.0f, -0.6f});
    box->transform().SetLocalEulerAngles({25.0f, 40.0f, 15.0f});
    box->transform().SetLocalScale({2.0f, 0.5f, 1.5f});
    box->SetCenter({0.5f, 0.1f, -0.2f});

    const auto shape = std::get<engine::OrientedBox>(box->worldShape());
    for (const float toward : {1.0f, -1.0f}) {
        glm::vec3 corner = shape.center;
        for (int i = 0; i < 3; ++i) {
            // Goes along each axis in whichever direction has the larger z part toward the given
            // side, by the half extent. The three steps together lead to the corner that lies
            // farthest that way.
            corner += shape.axes[i] * (shape.halfExtents[i] * (shape.axes[i].z * toward >= 0.0f ? 1.0f : -1.0f));
        }
        const glm::vec3 out(0.0f, 0.0f, toward);
        std::array<Collider*, 2> results{};
        // 0.005 beyond the corner a probe of radius 0.01 still touches it; 0.05 beyond it misses
        // by 0.04. A reach that falls short of the corner would lose the first, as the box would
        // not be looked at.
        EXPECT_EQ(Physics::OverlapSphere(corner + out * 0.005f, 0.01f, results), 1) << toward;
        EXPECT_EQ(Physics::OverlapSphere(corner + out * 0.05f, 0.01f, results), 0) << toward;
        // Along z onto a point just inside the corner.
        const glm::vec3 inside = corner + (shape.center - corner) * 0.01f;
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(inside + out * 0.5f, -out, 0.6f, hit)) << toward;
    }
}

TEST_F(OverlapQueryTest, NonFiniteQueriesFindNothing) {
    Box("box", glm::vec3(0.0f));
    std::array<Collider*, 2> results{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with a number that is not one come out false, so a test written as a rejection
    // would let such a query through and match everything. Both a bad centre and a bad radius have
    // to give zero.
    EXPECT_EQ(Physics::OverlapBox(glm::vec3(nan), glm::vec3(1.0f), results), 0);
    EXPECT_EQ(Physics::OverlapSphere(glm::vec3(0.0f), nan, results), 0);
    // A zero rotation falls back to none.
    EXPECT_EQ(Physics::OverlapBox(glm::vec3(0.0f), glm::vec3(1.0f), results, glm::quat(0, 0, 0, 0)), 1);
}

// A road-like layout, long along z, changed a little between rounds in every
// way the game changes it: each query answers exactly what a walk over all
// colliders in creation order would, with the same cap.
TEST_F(OverlapQueryTest, RandomRoadLayoutsAnswerAsAFullWalk) {
    // A fixed seed makes a failing run repeatable. The engine's numbers are set by the C++
    // standard, but the way the distributions turn them into floats is left to the library, so
    // layouts can differ between toolchains.
    std::mt19937 random(20261219u);
    auto uniform = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    auto chance = [&random](float p) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < p; };

    // Segments hang under the road, which moves as a whole now and then.
    engine::GameObject* road = engine::GameObject::Create("road");
    std::vector<engine::GameObject*> segments;
    for (int i = 0; i < 4; ++i) {
        segments.push_back(engine::GameObject::Create("segment", &road->transform()));
        // Segments start at z = 0, 40, 80 and 120, and a collider is placed within 40 units, so
        // those hung under a segment spread the layout over about 160 units. The queries ask
        // between -5 and 170, a little past both ends.
        segments.back()->transform().SetPosition({0.0f, 0.0f, 40.0f * static_cast<float>(i)});
    }
    // Live colliders in the order they were made.
    std::vector<Collider*> made;
    // Makes one collider with random shape, trigger flag, layer and parent, drawing the random
    // numbers in a set order. Adding it to the end of the list at once is what keeps that list in
    // creation order, which the expected answers depend on.
    auto make = [&] {
        const glm::vec3 at(uniform(-3.0f, 3.0f), uniform(-0.5f, 0.5f), uniform(0.0f, 40.0f));
        Collider* collider;
        if (chance(0.7f)) {
            auto* box = Box("tile", at, {uniform(0.3f, 2.0f), uniform(0.1f, 0.6f), uniform(0.3f, 4.0f)});
            if (chance(0.2f)) box->transform().SetEulerAngles({0.0f, uniform(0.0f, 90.0f), 0.0f});
            collider = box;
        } else {
            collider = Ball("note", at, uniform(0.2f, 0.8f));
        }
        collider->SetTrigger(chance(0.2f));
        if (chance(0.3f)) collider->gameObject().SetLayer(8);
        if (chance(0.5f)) {
            // The local position is kept, so the collider jumps along the road to the segment it
            // is put under.
            collider->transform().SetParent(&segments[random() % segments.size()]->transform(), false);
        }
        made.push_back(collider);
    };
    for (int i = 0; i < 300; ++i) make();

    // More masks than the world keeps lists for: the last ones filter the full list.
    const LayerMask masks[] = {LayerMask::Everything(), LayerMask::FromLayer(0), LayerMask::FromLayer(8),
                               LayerMask(0x3u),         LayerMask(0x101u),      LayerMask(~0x1u),
                               LayerMask(0x102u),       LayerMask(0x103u),      LayerMask(0x300u),
                               LayerMask(0x301u),       LayerMask(0x107u),      LayerMask(0x10fu),
                               LayerMask()};
    // Some queries must find something and some must fill their room, or the table proves little.
    int answered = 0;
    // Counts queries that used all their room, where stopping at the right collider matters, as
    // opposed to those that merely found something.
    int filled = 0;
    // Where the last two queries asked.
    glm::vec3 focus(0.0f);
    glm::vec3 earlier(0.0f);
    // Sends one query to Physics and works out the same answer by hand. The arguments are passed
    // in full, so that a caller can repeat a query with nothing but its place changed.
    auto ask = [&](const glm::vec3& at, LayerMask mask, TriggerQuery triggers, std::size_t room, bool asBox,
                   const glm::vec3& half, const glm::quat& turn, float radius) {
        // Keeps the places of the last two queries. When two queries take turns, these are the
        // places of both, and a change can drop a collider right beside either.
        earlier = focus;
        focus = at;
        std::array<Collider*, 8> storage{};
        const std::span<Collider*> results(storage.data(), room);
        // The turn is brought to unit length before it becomes axes, as a stretched quaternion
        // would give a stretched box.
        const engine::WorldShape shape = asBox ? engine::WorldShape(engine::OrientedBox{at, half, glm::mat3_cast(turn / glm::length(turn))})
                                               : engine::WorldShape(engine::Sphere{at, radius});
        const int found = asBox ? Physics::OverlapBox(at, half, results, turn, mask, triggers)
                                : Physics::OverlapSphere(at, radius, results, mask, triggers);

        std::vector<Collider*> expected;
        const engine::Sphere reach = engine::BoundingSphere(shape);
        for (Collider* collider : made) {
            // Checked before a collider is looked at, so the walk stops as soon as the room is
            // full and the list holds the first matches in creation order.
            if (expected.size() == results.size()) break;
            if (!collider->takesPart() || !mask.Contains(collider->layer())) continue;
            // Only Ignore leaves triggers out. The walk counts UseGlobal as seeing them, which
            // holds as long as the global switch is on, and nothing in this test turns it off.
            if (collider->isTrigger() && triggers == TriggerQuery::Ignore) continue;
            // A collider has to pass the bounding spheres and then the exact shapes. Keeping both
            // steps makes the walk decide borderline cases, where the two could round apart, by
            // the same pair of tests.
            if (!engine::Overlaps(reach, collider->worldBounds())) continue;
            if (engine::Overlaps(shape, collider->worldShape())) expected.push_back(collider);
        }
        EXPECT_EQ(std::vector<Collider*>(storage.begin(), storage.begin() + found), expected);
        answered += found > 0 ? 1 : 0;
        filled += found == static_cast<int>(results.size()) ? 1 : 0;
    };
    auto change = [&] {
        // The remainder needs a list that is not empty. It starts with 300 entries, and of the
        // thirteen kinds of change one removes colliders while two add them.
        Collider* picked = made[random() % made.size()];
        switch (random() % 13) {
            case 0: picked->transform().SetPosition(picked->transform().position() + glm::vec3(0, 0, uniform(-60.0f, 60.0f))); break;
            case 1: segments[random() % segments.size()]->transform().Translate({0.0f, 0.0f, uniform(-20.0f, 20.0f)}); break;
            case 2: picked->gameObject().SetActive(!picked->gameObject().activeSelf()); break;
            case 3: picked->SetEnabled(!picked->enabled()); break;
            case 4: picked->gameObject().SetLayer(picked->layer() == 8 ? 0 : 8); break;
            case 5:
                if (auto* box = dynamic_cast<engine::BoxCollider*>(picked)) {
                    box->SetSize({box->size().x, box->size().y, uniform(0.3f, 12.0f)});
                    box->SetCenter({box->center().x, box->center().y, uniform(-3.0f, 3.0f)});
                }
                break;
            case 6: {
                engine::GameObject* object = &picked->gameObject();
                // An object can carry several colliders, all of which go with it. They have to
                // leave the list before the object is destroyed, since finding them means asking
                // each for its object.
                std::erase_if(made, [object](Collider* c) { return &c->gameObject() == object; });
                engine::Object::DestroyImmediate(object);
                break;
            }
            case 7:
                if (auto* ball = dynamic_cast<engine::SphereCollider*>(picked)) {
                    ball->SetRadius(uniform(0.2f, 6.0f));
                    ball->SetCenter({0.0f, 0.0f, uniform(-3.0f, 3.0f)});
                }
                break;
            case 8: picked->transform().SetParent(&segments[random() % segments.size()]->transform(), chance(0.5f)); break;
            case 9: {
                // A second collider on the same object, made now: it comes after all made so far.
                auto* extra = picked->gameObject().AddComponent<engine::SphereCollider>();
                extra->SetRadius(uniform(0.2f, 1.0f));
                extra->SetTrigger(chance(0.2f));
                // Goes to the end of the list although its object may be one of the oldest: the
                // order is that of the colliders, not of the objects they sit on.
                made.push_back(extra);
                break;
            }
            case 10:
                if (chance(0.5f)) road->transform().Translate({0.0f, 0.0f, uniform(-20.0f, 20.0f)});
                else segments[random() % segments.size()]->transform().SetEulerAngles({0.0f, uniform(0.0f, 30.0f), 0.0f});
                break;
            case 11: {
                // Moved to where the queries are asking.
                const glm::vec3 from = picked->transform().position();
                // Aims at one of the last two places asked, within three units, so the collider
                // often lands where a repeated query is about to look. Changes spread over the
                // whole road would seldom do that.
                const float to = chance(0.5f) ? focus.z : earlier.z;
                picked->transform().SetPosition({from.x, from.y, to + uniform(-3.0f, 3.0f)});
                break;
            }
            default: make(); break;
        }
    };
    auto askAnywhere = [&](const glm::vec3& at) {
        const LayerMask mask = masks[random() % std::size(masks)];
        const TriggerQuery triggers = chance(0.5f) ? TriggerQuery::Ignore : TriggerQuery::UseGlobal;
        const std::size_t room = 1 + random() % 8;
        const bool asBox = chance(0.5f);
        const glm::vec3 half(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 3.0f));
        const glm::quat turn = glm::angleAxis(glm::radians(uniform(0.0f, 90.0f)), glm::vec3(0, 1, 0));
        const float radius = uniform(0.2f, 2.0f);
        ask(at, mask, triggers, room, asBox, half, turn, radius);
        // Hands back the same query with only the place left open. Its settings are copied,
        // because they end with this call, while ask is held by reference, so that the counters
        // and the last places stay shared.
        return [=, &ask](const glm::vec3& next) { ask(next, mask, triggers, room, asBox, half, turn, radius); };
    };
    for (int round = 0; round < 40; ++round) {
        for (int query = 0; query < 12; ++query) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", query " << query);
            askAnywhere(glm::vec3(uniform(-3.0f, 3.0f), uniform(-0.5f, 0.5f), uniform(-5.0f, 170.0f)));
        }
        // Two queries stepping along the road in turns, as the ball's do,
        // each in its own place, the world changing between the steps.
        glm::vec3 at[2];
        std::function<void(const glm::vec3&)> again[2];
        for (int i = 0; i < 2; ++i) {
            at[i] = glm::vec3(uniform(-3.0f, 3.0f), uniform(-0.5f, 0.5f), uniform(-5.0f, 170.0f));
            again[i] = askAnywhere(at[i]);
        }
        for (int step = 0; step < 24; ++step) {
            // Even steps belong to the first query and odd ones to the second. Each moves forward
            // by less than 0.8 at a time, so its stretch of road mostly overlaps the one it asked
            // for last, with a change in between about half the time.
            SCOPED_TRACE(testing::Message() << "round " << round << ", step " << step);
            if (chance(0.5f)) change();
            at[step % 2].z += uniform(0.0f, 0.8f);
            again[step % 2](at[step % 2]);
        }
        // A larger batch of changes before the next round, with no query in between, so that
        // several changes to the same collider can meet before anything reads them.
        for (int i = 0; i < 15; ++i) change();
    }
    // Guards the test itself: if the layout drifted away from the queries, empty answers would
    // agree with empty expectations and each comparison would pass.
    EXPECT_GT(answered, 0);
    EXPECT_GT(filled, 0);
}

}  // namespace
