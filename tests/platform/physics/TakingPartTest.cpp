#include "PhysicsTestKit.h"

#include "platform/engine/Handle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using engine::Collider;
using engine::GameObject;
using engine::LayerMask;
using engine::PhysicsWorld;
using physics_test::PhysicsTest;

// The world keeps its list of colliders that take part by looking again
// only at those whose flags changed. Every check here holds it against a
// walk over every collider the test made, as a full rebuild would see them.
class TakingPartTest : public PhysicsTest {
public:
    struct Seen {
        const Collider* collider;
        int layer;
        bool operator==(const Seen&) const = default;
    };

    static constexpr std::array<std::uint32_t, 6> kMasks = {
        0xFFFFFFFFu, 1u << 0, 1u << 3, (1u << 3) | (1u << 5), 1u << 5, 0u,
    };

    Collider* Add(GameObject& object, bool sphere = false) {
        Collider* collider = sphere ? static_cast<Collider*>(object.AddComponent<engine::SphereCollider>())
                                    : object.AddComponent<engine::BoxCollider>();
        made.emplace_back(collider);
        return collider;
    }

    // What a walk over every live collider, in creation order, finds now.
    std::vector<Seen> Scan(LayerMask mask) const {
        std::vector<Seen> seen;
        for (const engine::Handle<Collider>& handle : made) {
            const Collider* collider = handle.Get();
            if (collider == nullptr || !collider->gameObject().activeInHierarchy()) continue;
            if (!collider->enabled() || !collider->isActiveAndEnabled()) continue;
            const int layer = collider->gameObject().layer();
            if (mask.Contains(layer)) seen.push_back(Seen{collider, layer});
        }
        return seen;
    }

    static std::vector<Seen> Listed(const std::vector<PhysicsWorld::Taking>& list) {
        PhysicsWorld& world = PhysicsWorld::Instance();
        std::vector<Seen> seen;
        for (const PhysicsWorld::Taking& taking : list) {
            EXPECT_EQ(world.colliderAt(taking.slot), taking.collider);
            seen.push_back(Seen{taking.collider, taking.layer});
        }
        return seen;
    }

    // Each mask's list, or only the masks picked, then the full list: a
    // mask's list may be made from the full one before anybody read it.
    void ExpectMatches(std::uint32_t picked = ~0u) const {
        PhysicsWorld& world = PhysicsWorld::Instance();
        for (std::size_t i = 0; i < kMasks.size(); ++i) {
            if ((picked & (1u << i)) == 0) continue;
            SCOPED_TRACE(kMasks[i]);
            EXPECT_EQ(Listed(world.TakingPartIn(LayerMask(kMasks[i]))), Scan(LayerMask(kMasks[i])));
        }
        EXPECT_EQ(Listed(world.TakingPart()), Scan(LayerMask::Everything()));
    }

    // Every collider the test made, in creation order.
    std::vector<engine::Handle<Collider>> made;
};

// Checks the lists from inside its own callbacks, while a switch is half
// way through the hierarchy.
class Probe : public engine::Component {
public:
    Probe(const TakingPartTest& test, int& checks) : test_(&test), checks_(&checks) {}

protected:
    void OnEnabled() override { Check(); }
    void OnDisabled() override { Check(); }

private:
    void Check() {
        test_->ExpectMatches();
        ++*checks_;
    }
    const TakingPartTest* test_;
    int* checks_;
};

// root ── holder [h] ── leaf [l1, l2] (layer 3)
//     └── off (switched off) [o]
// spare (switched off) ── inner [i] (layer 5)
// loose [z] (layer 5)
struct Stage {
    GameObject* root;
    GameObject* holder;
    GameObject* leaf;
    GameObject* off;
    GameObject* spare;
    GameObject* inner;
    GameObject* loose;
    Collider* l1;
    Collider* l2;
    Collider* z;
};

Stage MakeStage(TakingPartTest& t) {
    Stage s{};
    s.root = GameObject::Create("root");
    s.holder = GameObject::Create("holder", &s.root->transform());
    t.Add(*s.holder);
    s.leaf = GameObject::Create("leaf", &s.holder->transform());
    s.leaf->SetLayer(3);
    s.l1 = t.Add(*s.leaf);
    s.l2 = t.Add(*s.leaf, true);
    s.off = GameObject::Create("off", &s.root->transform());
    s.off->SetActive(false);
    t.Add(*s.off);
    s.spare = GameObject::Create("spare");
    s.spare->SetActive(false);
    s.inner = GameObject::Create("inner", &s.spare->transform());
    s.inner->SetLayer(5);
    t.Add(*s.inner, true);
    s.loose = GameObject::Create("loose");
    s.loose->SetLayer(5);
    s.z = t.Add(*s.loose);
    return s;
}

TEST_F(TakingPartTest, ListsFollowEveryKindOfChange) {
    struct Case {
        const char* change;
        std::function<void(TakingPartTest&, Stage&)> apply;
    };
    const Case cases[] = {
        {"collider disabled", [](TakingPartTest&, Stage& s) { s.l1->SetEnabled(false); }},
        {"collider disabled and enabled again",
         [](TakingPartTest& t, Stage& s) {
             s.l2->SetEnabled(false);
             t.ExpectMatches();
             s.l2->SetEnabled(true);
         }},
        // Switched back before the lists are next asked for: looked at
        // again, but where they stood, unless the layer changed meanwhile.
        {"collider disabled and enabled again, unasked",
         [](TakingPartTest&, Stage& s) {
             s.l2->SetEnabled(false);
             s.l2->SetEnabled(true);
         }},
        {"owner switched off and on again with a new layer, unasked",
         [](TakingPartTest&, Stage& s) {
             s.leaf->SetActive(false);
             s.leaf->SetLayer(5);
             s.leaf->SetActive(true);
         }},
        {"layer changed and changed back, unasked",
         [](TakingPartTest&, Stage& s) {
             s.loose->SetLayer(3);
             s.loose->SetLayer(5);
         }},
        {"owner switched off", [](TakingPartTest&, Stage& s) { s.leaf->SetActive(false); }},
        {"owner switched on", [](TakingPartTest&, Stage& s) { s.off->SetActive(true); }},
        {"ancestor switched off", [](TakingPartTest&, Stage& s) { s.root->SetActive(false); }},
        {"ancestor switched on", [](TakingPartTest&, Stage& s) { s.spare->SetActive(true); }},
        {"moved under a switched-off parent",
         [](TakingPartTest&, Stage& s) { s.holder->transform().SetParent(&s.spare->transform()); }},
        {"moved under an active parent",
         [](TakingPartTest&, Stage& s) { s.inner->transform().SetParent(&s.root->transform()); }},
        {"layers changed",
         [](TakingPartTest&, Stage& s) {
             s.leaf->SetLayer(5);
             s.loose->SetLayer(0);
         }},
        {"layer changed while switched off",
         [](TakingPartTest& t, Stage& s) {
             s.loose->SetActive(false);
             t.ExpectMatches();
             s.loose->SetLayer(3);
             t.ExpectMatches();
             s.loose->SetActive(true);
         }},
        {"collider added to an active object", [](TakingPartTest& t, Stage& s) { t.Add(*s.loose, true); }},
        {"collider added to a switched-off object, then switched on",
         [](TakingPartTest& t, Stage& s) {
             t.Add(*s.off);
             t.ExpectMatches();
             s.off->SetActive(true);
         }},
        {"collider made disabled before it is attached",
         [](TakingPartTest& t, Stage& s) {
             auto box = std::make_unique<engine::BoxCollider>();
             box->SetEnabled(false);
             Collider* added = static_cast<Collider*>(s.loose->AddComponent(std::move(box)));
             t.made.emplace_back(added);
             t.ExpectMatches();
             added->SetEnabled(true);
         }},
        {"collider destroyed", [](TakingPartTest&, Stage& s) { engine::Object::DestroyImmediate(s.l2); }},
        {"collider destroyed at the end of the frame",
         [](TakingPartTest& t, Stage& s) {
             engine::Object::Destroy(s.z);
             t.ExpectMatches();
             TakingPartTest::RunFrames(1);
         }},
        {"object destroyed", [](TakingPartTest&, Stage& s) { engine::Object::DestroyImmediate(s.holder); }},
        {"object copied",
         [](TakingPartTest& t, Stage& s) {
             GameObject* copy = GameObject::Instantiate(*s.holder, &s.root->transform());
             for (Collider* collider : copy->GetComponentsInChildren<Collider>(true)) t.made.emplace_back(collider);
         }},
        {"a crowd made and switched at once",
         [](TakingPartTest& t, Stage& s) {
             for (int i = 0; i < 60; ++i) {
                 GameObject* member = GameObject::Create("member", &s.spare->transform());
                 member->SetLayer(i % 2 == 0 ? 3 : 5);
                 t.Add(*member, i % 3 == 0);
             }
             t.ExpectMatches();
             s.spare->SetActive(true);
             t.ExpectMatches();
             s.spare->SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::StaticReset::ResetAll();
        engine::Physics::Install();
        made.clear();
        Stage stage = MakeStage(*this);
        ExpectMatches();
        c.apply(*this, stage);
        ExpectMatches();
    }
}

// A query made from a callback while a switch is half way down the
// hierarchy sees each object as its flag stands at that moment.
TEST_F(TakingPartTest, QueriesFromCallbacksMidSwitchSeeTheFlagsAsTheyStand) {
    int checks = 0;
    std::vector<Probe*> probes;
    GameObject* top = GameObject::Create("top");
    probes.push_back(top->AddComponent<Probe>(*this, checks));
    Add(*top);
    GameObject* first = GameObject::Create("first", &top->transform());
    probes.push_back(first->AddComponent<Probe>(*this, checks));
    Add(*first);
    GameObject* second = GameObject::Create("second", &top->transform());
    second->SetLayer(3);
    Add(*second, true);
    probes.push_back(second->AddComponent<Probe>(*this, checks));
    GameObject* third = GameObject::Create("third", &top->transform());
    probes.push_back(third->AddComponent<Probe>(*this, checks));
    ExpectMatches();

    checks = 0;
    top->SetActive(false);
    EXPECT_EQ(checks, 4);
    ExpectMatches();
    top->SetActive(true);
    EXPECT_EQ(checks, 8);
    ExpectMatches();
    // The probes count into this body's frame: quiet them before the scene's
    // teardown switches them off again.
    for (Probe* probe : probes) probe->SetEnabled(false);
}

// Random changes of every kind, checked after each, with only some of the
// masks asked each time so that kept lists also fall behind and catch up.
TEST_F(TakingPartTest, RandomChangesKeepTheListsExact) {
    std::mt19937 random(20261219);
    auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::vector<engine::Handle<GameObject>> objects;
    auto live = [&objects] {
        std::vector<GameObject*> found;
        for (const auto& handle : objects)
            if (GameObject* object = handle.Get()) found.push_back(object);
        return found;
    };
    auto within = [](const GameObject& object, const GameObject& top) {
        for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent())
            if (&t->gameObject() == &top) return true;
        return false;
    };
    constexpr int kLayers[] = {0, 3, 5, 7};
    for (int i = 0; i < 16; ++i) {
        GameObject* object = GameObject::Create("object");
        objects.emplace_back(object);
        if (i % 3 != 0) Add(*object, i % 2 == 0);
    }
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        std::vector<GameObject*> all = live();
        GameObject& object = *all[pick(all.size())];
        switch (pick(8)) {
            case 0:
            case 1: object.SetActive(!object.activeSelf()); break;
            case 2: {
                std::vector<Collider*> colliders;
                for (const auto& handle : made)
                    if (Collider* collider = handle.Get()) colliders.push_back(collider);
                if (!colliders.empty()) {
                    Collider& collider = *colliders[pick(colliders.size())];
                    collider.SetEnabled(!collider.enabled());
                }
                break;
            }
            case 3: object.SetLayer(kLayers[pick(4)]); break;
            case 4: {
                GameObject& parent = *all[pick(all.size())];
                if (pick(4) == 0) object.transform().SetParent(nullptr);
                else if (!within(parent, object)) object.transform().SetParent(&parent.transform());
                break;
            }
            case 5: Add(object, pick(2) == 0); break;
            case 6: {
                const std::size_t at = pick(made.size());
                engine::Object::DestroyImmediate(made[at].Get());
                break;
            }
            case 7:
                if (pick(4) == 0 && all.size() > 4) {
                    engine::Object::DestroyImmediate(&object);
                } else {
                    GameObject* fresh = GameObject::Create("object", pick(2) == 0 ? &object.transform() : nullptr);
                    objects.emplace_back(fresh);
                    Add(*fresh);
                }
                break;
        }
        ExpectMatches(static_cast<std::uint32_t>(pick(64)));
    }
    ExpectMatches();
}

}  // namespace

namespace {

// A mask list left unread while others are asked after each change keeps
// the changes it missed, and more of them than it holds at once.
TEST_F(TakingPartTest, AListLeftUnreadThroughManyChangesStaysExact) {
    PhysicsWorld& world = PhysicsWorld::Instance();
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 100; ++i) {
        pieces.push_back(GameObject::Create("piece"));
        pieces.back()->SetLayer(3);
        Add(*pieces.back());
    }
    ExpectMatches();
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Put away one by one, every third taken out again a change later.
            pieces[i]->SetActive(round == 1);
            if (i % 3 == 2) pieces[i - 1]->SetActive(round == 0);
            world.TakingPartIn(LayerMask(1u << 5));
        }
        ExpectMatches(1u << 2 | 1u << 3);
    }
}

}  // namespace
