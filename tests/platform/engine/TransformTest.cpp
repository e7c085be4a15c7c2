#include "EngineTestKit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

class TransformTest : public enginetest::EngineTest {};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation, allowing for the quaternion's double cover.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f); }

// A transform's own matrix and its world one, worked out from scratch by glm.
glm::mat4 LocalFromScratch(const Transform& t) {
    return glm::scale(glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()),
                      t.localScale());
}
glm::mat4 WorldFromScratch(const Transform* t) {
    return t->parent() ? WorldFromScratch(t->parent()) * LocalFromScratch(*t) : LocalFromScratch(*t);
}

// The same edits on every run: a plain linear congruential sequence.
struct Sequence {
    unsigned seed;
    unsigned operator()() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    }
};

TEST_F(TransformTest, ChildWorldPlacementFollowsParentTranslationRotationAndScale) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale(glm::vec3(2));
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});

    // Yaw +90 turns the parent's forward (+Z) into +X.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    ExpectNear(child->transform().lossyScale(), glm::vec3(2));

    parent->transform().SetPosition({0, 5, 0});
    ExpectNear(child->transform().position(), {2, 5, 0});
}

TEST_F(TransformTest, SettingWorldPlacementUnderAParentSolvesTheLocalOne) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    Transform& child = GameObject::Create("child", &parent->transform())->transform();
    child.SetPosition({4, 4, 4});
    ExpectNear(child.position(), {4, 4, 4});
    const glm::quat world = Transform::EulerToQuat({10, 20, 30});
    child.SetRotation(world);
    ExpectSameRotation(child.rotation(), world);
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValuesAsAsked) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({5, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});

    Transform& kept = GameObject::Create("kept")->transform();
    kept.SetPosition({1, 2, 3});
    kept.SetParent(&parent->transform(), true);
    ExpectNear(kept.position(), {1, 2, 3});
    ExpectNear(kept.forward(), {0, 0, 1});

    Transform& local = GameObject::Create("local")->transform();
    local.SetPosition({0, 0, 1});
    local.SetParent(&parent->transform(), false);
    ExpectNear(local.localPosition(), {0, 0, 1});
    ExpectNear(local.position(), {6, 0, 0});

    local.SetParent(nullptr);
    ExpectNear(local.position(), {6, 0, 0});
    EXPECT_EQ(local.parent(), nullptr);
}

TEST_F(TransformTest, ParentingUnderOwnDescendantIsRefused) {
    enginetest::LogCapture log;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", &a->transform());
    a->transform().SetParent(&b->transform());
    a->transform().SetParent(&a->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
    EXPECT_TRUE(log.Contains("[Transform] Cannot parent 'a'"));
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const std::vector<glm::vec3> cases = {
        {0, 0, 0}, {0, 90, 0}, {30, 0, 0}, {0, 0, 45}, {10, 20, 30}, {350, 180, 5}, {300, 45, 270}, {89, 10, 0},
    };
    for (const glm::vec3& degrees : cases) {
        SCOPED_TRACE(::testing::Message() << degrees.x << "," << degrees.y << "," << degrees.z);
        const glm::quat q = Transform::EulerToQuat(degrees);
        ExpectNear(Transform::QuatToEuler(q), degrees, 1e-2f);
    }
}

TEST_F(TransformTest, AxesFollowTheDocumentedConventions) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
        glm::vec3 up;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
    };
    Transform& t = GameObject::Create("o")->transform();
    for (const Case& c : cases) {
        t.SetEulerAngles(c.euler);
        ExpectNear(t.forward(), c.forward);
        ExpectNear(t.up(), c.up);
        ExpectNear(t.right(), glm::cross(c.up, c.forward));
    }
}

TEST_F(TransformTest, PointsAndDirectionsConvertBothWays) {
    Transform& t = GameObject::Create("o")->transform();
    t.SetPosition({3, -1, 2});
    t.SetEulerAngles({15, 60, -20});
    t.SetLocalScale({2, 3, 0.5f});
    const glm::vec3 point(0.3f, -4, 7);
    ExpectNear(t.InverseTransformPoint(t.TransformPoint(point)), point);
    ExpectNear(t.TransformPoint({0, 0, 0}), {3, -1, 2});
    const glm::vec3 direction = t.TransformDirection({0, 0, 1});
    ExpectNear(direction, t.forward());
    EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
    ExpectNear(t.InverseTransformDirection(direction), {0, 0, 1});
    const glm::mat4 roundTrip = t.localToWorldMatrix() * t.worldToLocalMatrix();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(roundTrip[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Transform& t = GameObject::Create("o")->transform();
    t.SetPosition({0, 0, 0});
    t.LookAt({5, 0, 5});
    ExpectNear(t.forward(), glm::normalize(glm::vec3(1, 0, 1)));
    ExpectNear(t.up(), {0, 1, 0});
    t.LookAt({0, 10, 0});  // straight up must still give a valid rotation
    ExpectNear(t.forward(), {0, 1, 0});
}

TEST_F(TransformTest, FindAndSiblingOrder) {
    Transform& root = GameObject::Create("root")->transform();
    Transform& a = GameObject::Create("a", &root)->transform();
    Transform& b = GameObject::Create("b", &root)->transform();
    Transform& deep = GameObject::Create("deep", &b)->transform();
    EXPECT_EQ(root.Find("b/deep"), &deep);
    EXPECT_EQ(root.Find("a"), &a);
    EXPECT_EQ(root.Find("missing"), nullptr);
    EXPECT_EQ(root.Find("b/missing"), nullptr);
    EXPECT_EQ(root.Find(""), nullptr);
    EXPECT_EQ(root.childCount(), 2);
    EXPECT_EQ(root.GetChild(5), nullptr);

    b.SetSiblingIndex(0);
    EXPECT_EQ(root.GetChild(0), &b);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    b.SetAsLastSibling();
    EXPECT_EQ(b.GetSiblingIndex(), 1);
    EXPECT_TRUE(deep.IsChildOf(root));
    EXPECT_EQ(&deep.root(), &root);
}

// The world rotation and the inverse world matrix are kept between reads;
// every change above a transform must reach them, also one made while the
// transform waits with only its matrix out of date.
TEST_F(TransformTest, KeptRotationAndInverseFollowEveryChangeAbove) {
    struct Chain {
        Transform* root;
        Transform* mid;
        Transform* leaf;
        Transform* other;
    };
    struct Case {
        const char* what;
        void (*change)(const Chain&);
    };
    const std::vector<Case> cases{
        {"the root turns", [](const Chain& c) { c.root->SetLocalEulerAngles({0, 45, 0}); }},
        {"the middle moves, then the root turns",
         [](const Chain& c) {
             c.mid->SetLocalPosition({0, 1, 0});
             c.root->SetLocalEulerAngles({30, 0, 10});
         }},
        {"the leaf moves, then the middle turns",
         [](const Chain& c) {
             c.leaf->SetLocalPosition({2, 0, 0});
             c.mid->SetLocalEulerAngles({0, 0, 60});
         }},
        {"the root is scaled", [](const Chain& c) { c.root->SetLocalScale({2, 1, 3}); }},
        {"the leaf goes under a turned object", [](const Chain& c) { c.leaf->SetParent(c.other, false); }},
        {"the middle becomes a root", [](const Chain& c) { c.mid->SetParent(nullptr, false); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Chain c{&GameObject::Create("root")->transform(), nullptr, nullptr, &GameObject::Create("other")->transform()};
        c.mid = &GameObject::Create("mid", c.root)->transform();
        c.leaf = &GameObject::Create("leaf", c.mid)->transform();
        c.root->SetLocalEulerAngles({0, 10, 0});
        c.mid->SetLocalEulerAngles({20, 0, 0});
        c.mid->SetLocalPosition({1, 0, 0});
        c.leaf->SetLocalEulerAngles({0, 0, 5});
        c.other->SetLocalEulerAngles({0, 90, 0});
        const glm::vec3 point(1, 2, 3);
        // Read once so that both are kept, then change something above.
        (void)c.leaf->rotation();
        (void)c.leaf->InverseTransformPoint(point);
        test.change(c);
        glm::quat expected(1, 0, 0, 0);
        for (const Transform* t = c.leaf; t != nullptr; t = t->parent()) expected = t->localRotation() * expected;
        ExpectSameRotation(c.leaf->rotation(), expected);
        ExpectNear(c.leaf->forward(), expected * glm::vec3(0, 0, 1));
        ExpectNear(c.leaf->InverseTransformPoint(point),
                   glm::vec3(glm::inverse(c.leaf->localToWorldMatrix()) * glm::vec4(point, 1.0f)));
    }
}

TEST_F(TransformTest, LeavingAParentOfManyChildrenKeepsTheOthersInOrder) {
    Transform& holder = GameObject::Create("holder")->transform();
    std::vector<Transform*> children;
    for (int i = 0; i < 9; ++i) children.push_back(&GameObject::Create(std::to_string(i), &holder)->transform());
    // The first, the last, then ones from either half.
    std::vector<Transform*> staying = children;
    for (const std::size_t leaving : {0u, 8u, 3u, 6u}) {
        children[leaving]->SetParent(nullptr, false);
        std::erase(staying, children[leaving]);
        EXPECT_EQ(holder.children(), staying);
        EXPECT_EQ(children[leaving]->parent(), nullptr);
    }
}


// Objects taken from and given back to a holder of many, the way pools hand
// them out, with the holder's order shuffled and another holder used between:
// whatever is remembered of earlier removals, the right child leaves and the
// rest keep their order.
TEST_F(TransformTest, ChildrenTakenAndGivenBackLikeAPoolKeepTheHolderInOrder) {
    Transform& holder = GameObject::Create("holder")->transform();
    Transform& other = GameObject::Create("other")->transform();
    Transform& away = GameObject::Create("away")->transform();
    std::vector<Transform*> model;
    std::vector<Transform*> lists[3];
    for (int i = 0; i < 60; ++i) {
        Transform* child = &GameObject::Create(std::to_string(i), &holder)->transform();
        model.push_back(child);
        lists[i % 3].push_back(child);
    }
    std::vector<Transform*> otherModel;
    for (int i = 0; i < 6; ++i) otherModel.push_back(&GameObject::Create("o" + std::to_string(i), &other)->transform());
    unsigned seed = 7;
    for (int step = 0; step < 300; ++step) {
        seed = seed * 1103515245u + 12345u;
        std::vector<Transform*>& list = lists[(seed >> 8) % 3];
        Transform* taken = list.front();
        list.erase(list.begin());
        taken->SetParent(&away, false);
        std::erase(model, taken);
        ASSERT_EQ(holder.children(), model) << step;
        if (step % 4 == 3) {
            // Given back at the end of the holder, as recycling does.
            taken->SetParent(&holder, false);
            model.push_back(taken);
            list.push_back(taken);
        }
        if (step % 25 == 0 && model.size() > 2) {
            model[1]->SetAsFirstSibling();
            std::swap(model[0], model[1]);
        }
        if (step % 10 == 0 && !otherModel.empty()) {
            otherModel.front()->SetParent(nullptr, false);
            otherModel.erase(otherModel.begin());
            ASSERT_EQ(other.children(), otherModel) << step;
        }
        if (list.empty()) break;
    }
    EXPECT_EQ(holder.children(), model);
}

// Placing a transform where it already is changes nothing to work out again;
// a zero of the other sign is a change, as it reaches the matrix.
TEST_F(TransformTest, SettingTheSameBitsKeepsTheWorldAndAZeroOfTheOtherSignDoesNot) {
    Transform& parent = GameObject::Create("parent")->transform();
    Transform& child = GameObject::Create("child", &parent)->transform();
    parent.SetLocalEulerAngles({0, 30, 0});
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalScale({0.0f, 1.0f, 2.0f});
    const std::uint64_t stamp = child.worldStamp();
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalRotation(glm::quat(1, 0, 0, 0));
    child.SetLocalScale({0.0f, 1.0f, 2.0f});
    EXPECT_EQ(child.worldStamp(), stamp);
    child.SetLocalScale({-0.0f, 1.0f, 2.0f});
    EXPECT_NE(child.worldStamp(), stamp);
    const glm::mat4 local = glm::scale(glm::translate(glm::mat4(1.0f), child.localPosition()) *
                                           glm::mat4_cast(child.localRotation()),
                                       child.localScale());
    const glm::mat4 expected = parent.localToWorldMatrix() * local;
    EXPECT_EQ(std::memcmp(&child.localToWorldMatrix(), &expected, sizeof expected), 0);
    EXPECT_TRUE(std::signbit(child.localToWorldMatrix()[0][1]));
}

// Placed in world space where it already is, a child keeps its world; a
// change in any one of the three gets through.
TEST_F(TransformTest, PlacingAChildInTheWorldWhereItIsKeepsItsWorldAndAnyOtherPlaceDoesNot) {
    Transform& parent = GameObject::Create("parent")->transform();
    Transform& child = GameObject::Create("child", &parent)->transform();
    parent.SetLocalPosition({1, 2, 3});
    child.SetPosition({2, 3, 4});
    struct Case {
        const char* what;
        glm::vec3 world;
        bool moves;
    };
    const std::vector<Case> cases{
        {"the same place", {2, 3, 4}, false}, {"z alone", {2, 3, 5}, true}, {"x alone", {3, 3, 5}, true},
        {"the same again", {3, 3, 5}, false}, {"y alone", {3, 4, 5}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::uint64_t stamp = child.worldStamp();
        child.SetPosition(test.world);
        EXPECT_EQ(child.worldStamp() != stamp, test.moves);
        const glm::mat4 expected = WorldFromScratch(&child);
        EXPECT_EQ(std::memcmp(&child.localToWorldMatrix(), &expected, sizeof expected), 0);
    }
}

// A long list of siblings keeps the places of those that left until it is
// read. Several leave between reads, from the holder and from the scene's
// roots, others come back or move to the front, one is destroyed: every way
// of asking about the list must see the same order as a plain model.
TEST_F(TransformTest, ALongListLeftBetweenReadsAnswersEveryQueryInOrder) {
    Transform& holder = GameObject::Create("holder")->transform();
    std::vector<Transform*> held;
    std::vector<Transform*> roots{&holder};
    for (int i = 0; i < 48; ++i) held.push_back(&GameObject::Create("c" + std::to_string(i), &holder)->transform());
    for (int i = 0; i < 40; ++i) roots.push_back(&GameObject::Create("r" + std::to_string(i))->transform());
    auto check = [](const std::vector<Transform*>& model, const Transform* parent, int step) {
        const std::vector<Transform*>& list = parent ? parent->children() : Scene::Current().roots();
        if (parent != nullptr) {
            ASSERT_EQ(parent->childCount(), static_cast<int>(model.size())) << step;
        }
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(model[i]->GetSiblingIndex(), static_cast<int>(i)) << step;
            if (parent != nullptr) {
                ASSERT_EQ(parent->GetChild(static_cast<int>(i)), model[i]) << step;
            }
        }
        ASSERT_EQ(list, model) << step;
        if (parent != nullptr && !model.empty()) {
            ASSERT_EQ(parent->Find(model.back()->gameObject().name()), model.back()) << step;
        }
    };
    unsigned seed = 3;
    auto next = [&seed](std::size_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 8) % below);
    };
    for (int step = 0; step < 200; ++step) {
        // Leave the holder for the roots, or the roots for the holder.
        const bool fromHolder = held.size() > 4 && (roots.size() < 6 || next(3) != 0);
        std::vector<Transform*>& from = fromHolder ? held : roots;
        std::vector<Transform*>& to = fromHolder ? roots : held;
        const std::size_t at = 1 + next(from.size() - 1);
        Transform* moving = from[at];
        from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
        moving->SetParent(fromHolder ? nullptr : &holder, false);
        to.push_back(moving);
        if (step % 17 == 5) {
            held[held.size() / 2]->SetAsFirstSibling();
            std::rotate(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(held.size() / 2),
                        held.begin() + static_cast<std::ptrdiff_t>(held.size() / 2 + 1));
        }
        if (step % 23 == 11) {
            const std::size_t doomed = next(held.size());
            Object::DestroyImmediate(&held[doomed]->gameObject());
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(doomed));
        }
        // Reads come seldom, so that several places wait empty between them.
        if (step % 6 == 5) {
            check(held, &holder, step);
            check(roots, nullptr, step);
        }
    }
    check(held, &holder, -1);
    check(roots, nullptr, -1);
}

// A move alone reaches a turned matrix's first columns only through zeros
// that take the position's signs: this turn leaves a -0 beside negatives in
// its first column, which turns +0 once y is positive. A scale that changes
// as the signs do must not scale the columns of the old signs.
TEST_F(TransformTest, AMoveAloneGivesTheZerosOfATurnTheSignsOfTheNewPosition) {
    Transform& t = GameObject::Create("turned")->transform();
    t.SetLocalRotation(glm::quat(0.6f, -0.0f, 0.8f, -0.0f));
    struct Step {
        glm::vec3 position;
        glm::vec3 scale;
    };
    const Step steps[] = {
        {glm::vec3(-1.0f), glm::vec3(1.0f)},          {glm::vec3(1.0f), glm::vec3(1.0f)},
        {glm::vec3(-2.0f, 3.0f, -0.0f), glm::vec3(1.0f)}, {glm::vec3(-2.0f, 3.0f, -0.0f), glm::vec3(2.0f, -1.0f, 3.0f)},
        {glm::vec3(-1.0f), glm::vec3(0.5f, 2.0f, -1.0f)}, {glm::vec3(-1.0f), glm::vec3(-0.0f, 4.0f, 1.0f)},
        {glm::vec3(1.0f), glm::vec3(3.0f, 1.0f, 2.0f)},
    };
    for (const Step& step : steps) {
        t.SetLocalPosition(step.position);
        t.SetLocalScale(step.scale);
        const glm::mat4 expected = glm::scale(
            glm::translate(glm::mat4(1.0f), step.position) * glm::mat4_cast(t.localRotation()), step.scale);
        EXPECT_EQ(std::memcmp(&t.localToWorldMatrix(), &expected, sizeof expected), 0)
            << step.position.x << " " << step.position.y << " " << step.position.z << " scaled " << step.scale.x;
    }
}

// A child read as a root between two stays under the same turned parent
// keeps its local placement: its world matrix is the parent's times it
// again, not the root's placement moved.
TEST_F(TransformTest, AChildBackUnderItsParentAfterARootReadTakesTheParentsTurnAgain) {
    Transform& parent = GameObject::Create("parent")->transform();
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalPosition({3, 0, 0});
    Transform& child = GameObject::Create("child", &parent)->transform();
    child.SetLocalPosition({0, 0, 1});
    const glm::mat4 under = child.localToWorldMatrix();
    child.SetParent(nullptr, false);
    ExpectNear(child.position(), {0, 0, 1});
    child.SetParent(&parent, false);
    EXPECT_EQ(std::memcmp(&child.localToWorldMatrix(), &under, sizeof under), 0);
    ExpectNear(child.forward(), {1, 0, 0});
}

// World matrices are kept until something above changes; after random edits
// of a tree each must hold the very bits a computation from scratch gives,
// zeros' signs too, as positions and inverses read them. Values are drawn to
// hit zeros of both signs, right angles, negative and zero scales.
// Children of a moving object mostly wait unread; one read between two moves
// of its parent must still hear the second.
TEST_F(TransformTest, AChildReadBetweenTwoChangesAboveHearsTheSecond) {
    struct Case {
        const char* what;
        void (*change)(Transform&, float);
        // Reads only the rotation, which is kept apart from the matrix.
        bool rotationOnly;
    };
    const std::vector<Case> cases{
        {"moves", [](Transform& t, float v) { t.SetLocalPosition({v, 0, 0}); }, false},
        {"scales", [](Transform& t, float v) { t.SetLocalScale(glm::vec3(v)); }, false},
        {"turns", [](Transform& t, float v) { t.SetLocalEulerAngles({0, 10 * v, 0}); }, false},
        {"turns, rotation read", [](Transform& t, float v) { t.SetLocalEulerAngles({0, 10 * v, 0}); }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Transform& root = GameObject::Create("root")->transform();
        Transform& parent = GameObject::Create("parent", &root)->transform();
        Transform& read = GameObject::Create("read", &parent)->transform();
        Transform& unread = GameObject::Create("unread", &parent)->transform();
        read.SetLocalPosition({0, 0, 1});
        unread.SetLocalPosition({1, 0, 0});
        for (int round = 1; round <= 3; ++round) {
            test.change(parent, static_cast<float>(round));
            if (test.rotationOnly) {
                ExpectSameRotation(read.rotation(), parent.localRotation());
            } else {
                const glm::mat4 expected = parent.localToWorldMatrix() * glm::translate(glm::mat4(1.0f), {0, 0, 1});
                EXPECT_EQ(std::memcmp(&read.localToWorldMatrix(), &expected, sizeof expected), 0) << "round " << round;
            }
        }
        (void)root;
        ExpectNear(unread.position(), parent.TransformPoint({1, 0, 0}));
    }
}

TEST_F(TransformTest, WorldMatricesMatchAComputationFromScratchAfterRandomEdits) {
    Sequence next{11u};
    auto value = [&next] {
        constexpr float picks[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.0f};
        const unsigned kind = next() % 3;
        if (kind == 0) return picks[next() % 6];
        return (static_cast<float>(next()) / 65535.0f - 0.5f) * 8.0f;
    };
    std::vector<Transform*> all;
    for (int i = 0; i < 24; ++i) {
        Transform* parent = i == 0 || next() % 4 == 0 ? nullptr : all[next() % all.size()];
        all.push_back(&GameObject::Create(std::to_string(i), parent)->transform());
    }
    for (int step = 0; step < 400; ++step) {
        Transform* t = all[next() % all.size()];
        switch (next() % 4) {
            case 0: t->SetLocalPosition({value(), value(), value()}); break;
            case 1: t->SetLocalScale({value(), value(), value()}); break;
            case 2:
                if (next() % 2 == 0) {
                    t->SetLocalEulerAngles({90.0f * static_cast<float>(next() % 4), 90.0f * static_cast<float>(next() % 4),
                                            90.0f * static_cast<float>(next() % 4)});
                } else {
                    t->SetLocalRotation(glm::quat(value(), value(), value(), value() + 0.25f));
                }
                break;
            default: t->SetLocalEulerAngles({value() * 40.0f, value() * 40.0f, value() * 40.0f}); break;
        }
        const glm::vec3 probe{value(), value(), value()};
        for (const Transform* each : all) {
            const glm::mat4 expected = WorldFromScratch(each);
            ASSERT_EQ(std::memcmp(&each->localToWorldMatrix(), &expected, sizeof expected), 0)
                << "step " << step << ", " << each->gameObject().name();
            // Points and vectors through it keep glm's bits as well.
            const glm::vec3 mapped[] = {each->TransformPoint(probe), each->TransformVector(probe),
                                        each->InverseTransformPoint(probe)};
            const glm::vec3 sums[] = {glm::vec3(expected * glm::vec4(probe, 1.0f)),
                                      glm::vec3(expected * glm::vec4(probe, 0.0f)),
                                      glm::vec3(glm::inverse(expected) * glm::vec4(probe, 1.0f))};
            ASSERT_EQ(std::memcmp(mapped, sums, sizeof sums), 0) << "step " << step << ", " << each->gameObject().name();
            const glm::mat4 inverse = glm::inverse(expected);
            ASSERT_EQ(std::memcmp(&each->worldToLocalMatrix(), &inverse, sizeof inverse), 0)
                << "step " << step << ", " << each->gameObject().name();
        }
    }
}

// Most transforms wait unread between changes: whatever is read at last
// still matches a working out from scratch.
TEST_F(TransformTest, TransformsReadNowAndThenMatchAComputationFromScratch) {
    Sequence next{5u};
    auto value = [&next] { return (static_cast<float>(next()) / 65535.0f - 0.5f) * 8.0f; };
    std::vector<Transform*> all;
    for (int i = 0; i < 16; ++i) {
        Transform* parent = i == 0 || next() % 5 == 0 ? nullptr : all[next() % all.size()];
        all.push_back(&GameObject::Create(std::to_string(i), parent)->transform());
    }
    for (int step = 0; step < 600; ++step) {
        Transform* t = all[next() % all.size()];
        switch (next() % 3) {
            case 0: t->SetLocalPosition({value(), value(), value()}); break;
            case 1: t->SetLocalScale({value(), value(), value()}); break;
            default: t->SetLocalEulerAngles({value() * 40.0f, value() * 40.0f, value() * 40.0f}); break;
        }
        // A few read, some only for their rotation.
        for (int reads = 0; reads < 3; ++reads) {
            const Transform* each = all[next() % all.size()];
            if (next() % 2 == 0) {
                auto turn = [](const Transform* up, auto& self) -> glm::quat {
                    return up->parent() ? self(up->parent(), self) * up->localRotation() : up->localRotation();
                };
                const glm::quat expected = turn(each, turn);
                const glm::quat kept = each->rotation();
                ASSERT_EQ(std::memcmp(&kept, &expected, sizeof expected), 0) << "step " << step;
            } else {
                const glm::mat4 expected = WorldFromScratch(each);
                ASSERT_EQ(std::memcmp(&each->localToWorldMatrix(), &expected, sizeof expected), 0) << "step " << step;
            }
        }
    }
}

// Moves, scales and turns one at a time under a turned, scaled parent, zeros
// of both signs and an endless position among them: every world matrix keeps
// the full product's bits, however little of it was worked out anew.
TEST_F(TransformTest, EachEditAloneKeepsTheFullProductsBits) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Edit {
        const char* what;
        glm::vec3 position;
        glm::vec3 scale;
        glm::vec3 euler;
    };
    const std::vector<Edit> edits{
        {"start", {1, 2, 3}, {1, 1, 1}, {0, 0, 0}},
        {"moves", {-0.0f, 2, -3}, {1, 1, 1}, {0, 0, 0}},
        {"turns", {-0.0f, 2, -3}, {1, 1, 1}, {0, 30, 0}},
        {"scales", {-0.0f, 2, -3}, {2, -1, 0.5f}, {0, 30, 0}},
        {"scales again", {-0.0f, 2, -3}, {-0.0f, 3, 1}, {0, 30, 0}},
        {"moves to zeros", {0.0f, -0.0f, 0.0f}, {-0.0f, 3, 1}, {0, 30, 0}},
        {"turns again", {0.0f, -0.0f, 0.0f}, {-0.0f, 3, 1}, {10, 0, 80}},
        {"moves far", {inf, 1, -inf}, {-0.0f, 3, 1}, {10, 0, 80}},
        {"scales far away", {inf, 1, -inf}, {2, 3, 1}, {10, 0, 80}},
        {"comes back", {4, -5, 6}, {1, 1, 1}, {10, 0, 80}},
        {"scales alone", {4, -5, 6}, {-0.0f, 2, -1}, {10, 0, 80}},
        {"scales as it crosses", {-4, 5, -0.0f}, {3, 2, -1}, {10, 0, 80}},
        {"scales after a turn", {-4, 5, -0.0f}, {1, 2, 3}, {0, 90, 0}},
        {"scales once more", {-4, 5, -0.0f}, {0.5f, -2, 3}, {0, 90, 0}},
        // A finite move whose world position overflows, and back.
        {"moves out of range", {-4, 3e38f, -0.0f}, {0.5f, -2, 3}, {0, 90, 0}},
        {"moves back in range", {-4, 5, -0.0f}, {0.5f, -2, 3}, {0, 90, 0}},
    };
    Transform& parent = GameObject::Create("parent")->transform();
    parent.SetLocalEulerAngles({0, 0, 45});
    parent.SetLocalScale({1, -2, 1});
    parent.SetLocalPosition({-1, 0, 2});
    Transform& child = GameObject::Create("child", &parent)->transform();
    Transform& leaf = GameObject::Create("leaf", &child)->transform();
    leaf.SetLocalPosition({0.5f, -0.0f, 1});
    // With no parent the local matrix is the world one, its zeros' signs seen.
    Transform& root = GameObject::Create("root")->transform();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        child.SetLocalPosition(edit.position);
        child.SetLocalScale(edit.scale);
        child.SetLocalEulerAngles(edit.euler);
        root.SetLocalPosition(edit.position);
        root.SetLocalScale(edit.scale);
        root.SetLocalEulerAngles(edit.euler);
        const glm::mat4 above = LocalFromScratch(parent);
        const glm::mat4 own = above * LocalFromScratch(child);
        const glm::mat4 below = own * LocalFromScratch(leaf);
        // Asked while dirty, the position without the matrix has its bits too.
        const glm::vec3 positions[] = {child.positionUnkept(), root.positionUnkept(), leaf.positionUnkept()};
        const glm::vec3 expected[] = {own[3], LocalFromScratch(root)[3], below[3]};
        EXPECT_EQ(std::memcmp(positions, expected, sizeof expected), 0);
        EXPECT_EQ(std::memcmp(&child.localToWorldMatrix(), &own, sizeof own), 0);
        EXPECT_EQ(std::memcmp(&leaf.localToWorldMatrix(), &below, sizeof below), 0);
        const glm::mat4 alone = LocalFromScratch(root);
        EXPECT_EQ(std::memcmp(&root.localToWorldMatrix(), &alone, sizeof alone), 0);
    }
}

}  // namespace

// A parent of many children moves, turns and scales while a few of its
// children are read between its changes, some for their rotation alone, and
// children leave for another holder, come back, die and are made anew: every
// child read matches a working out from scratch, however long it waited.
TEST_F(TransformTest, ChildrenReadNowAndThenUnderAParentOfManyFollowEveryChange) {
    Sequence next{23u};
    auto value = [&next] { return (static_cast<float>(next()) / 65535.0f - 0.5f) * 8.0f; };
    Transform& root = GameObject::Create("root")->transform();
    Transform& body = GameObject::Create("body", &root)->transform();
    Transform& aside = GameObject::Create("aside")->transform();
    std::vector<Transform*> children;
    int made = 0;
    auto make = [&](Transform* under) {
        Transform& child = GameObject::Create(std::to_string(made++), under)->transform();
        child.SetLocalPosition({value(), value(), value()});
        GameObject::Create("grandchild", &child)->transform().SetLocalPosition({value(), 0, 0});
        return &child;
    };
    for (int i = 0; i < 10; ++i) children.push_back(make(&body));
    auto check = [](const Transform& t, bool rotationOnly, int step) {
        if (rotationOnly) {
            glm::quat expected(1, 0, 0, 0);
            for (const Transform* up = &t; up != nullptr; up = up->parent()) expected = up->localRotation() * expected;
            const glm::quat kept = t.rotation();
            ASSERT_EQ(std::memcmp(&kept, &expected, sizeof expected), 0) << "step " << step;
        } else {
            const glm::mat4 expected = WorldFromScratch(&t);
            ASSERT_EQ(std::memcmp(&t.localToWorldMatrix(), &expected, sizeof expected), 0) << "step " << step;
        }
    };
    for (int step = 0; step < 800; ++step) {
        switch (next() % 6) {
            case 0: body.SetLocalScale({value(), value(), value()}); break;
            case 1: body.SetLocalEulerAngles({value() * 40.0f, value() * 40.0f, value() * 40.0f}); break;
            case 2: root.SetLocalPosition({value(), value(), value()}); break;
            default: body.SetLocalPosition({value(), value(), value()}); break;
        }
        const unsigned reads = next() % 3;
        for (unsigned r = 0; r < reads; ++r) {
            Transform* child = children[next() % children.size()];
            const bool rotationOnly = next() % 3 == 0;
            check(*child, rotationOnly, step);
            if (next() % 2 == 0) check(*child->GetChild(0), rotationOnly, step);
        }
        // Now and then a child that may have just been read leaves, comes
        // back or dies.
        Transform*& picked = children[next() % children.size()];
        switch (next() % 16) {
            case 0: picked->SetParent(picked->parent() == &body ? &aside : &body, false); break;
            case 1:
                Object::DestroyImmediate(&picked->gameObject());
                picked = make(&body);
                break;
            default: break;
        }
    }
    for (const Transform* child : children) check(*child, false, -1);
}

// Whoever watches a placement hears each change that may move it: a parent
// that moves again and again between reads of some of its children tells the
// children read since its last move, each once, in the order of the children.
TEST_F(TransformTest, AMoveAboveTellsTheWatchersOfTheChildrenReadSinceInTheirOrder) {
    static std::vector<std::uint32_t> heard;
    heard.clear();
    Transform::SetPlacementHook([](std::uint32_t tag) { heard.push_back(tag); });
    Transform& body = GameObject::Create("body")->transform();
    std::vector<Transform*> children;
    for (std::uint32_t tag = 1; tag <= 8; ++tag) {
        children.push_back(&GameObject::Create(std::to_string(tag), &body)->transform());
        children.back()->SetWatchTag(tag);
    }
    struct Case {
        std::vector<int> read;
        std::vector<std::uint32_t> told;
    };
    const std::vector<Case> cases{
        {{}, {}}, {{3}, {4}}, {{3}, {4}}, {{5, 2}, {3, 6}}, {{7, 0, 4}, {1, 5, 8}}, {{6, 6}, {7}}, {{}, {}},
    };
    (void)body.localToWorldMatrix();
    for (Transform* child : children) (void)child->localToWorldMatrix();
    body.SetLocalPosition({0, 0, 1});
    float z = 1.0f;
    for (const Case& test : cases) {
        for (const int i : test.read) (void)children[static_cast<std::size_t>(i)]->localToWorldMatrix();
        heard.clear();
        body.SetLocalPosition({0, 0, z += 1.0f});
        EXPECT_EQ(heard, test.told);
    }
    Transform::SetPlacementHook(nullptr);
}

// A tile slid across again and again while nobody reads it tells the across
// hook of itself and of everything on it each time, and its next move along
// the road still reaches every one of them through the other hook.
TEST_F(TransformTest, SlidesAcrossAreToldDownTheTreeEachTimeAndAMoveAlongAfterThem) {
    static std::vector<std::string> heard;
    heard.clear();
    Transform::SetPlacementHook([](std::uint32_t tag) { heard.push_back("P" + std::to_string(tag)); });
    Transform::SetAcrossHook([](std::uint32_t tag) { heard.push_back("A" + std::to_string(tag)); });
    Transform& road = GameObject::Create("road")->transform();
    Transform& tile = GameObject::Create("tile", &road)->transform();
    Transform& render = GameObject::Create("render", &tile)->transform();
    Transform& note = GameObject::Create("note", &render)->transform();
    Transform& trigger = GameObject::Create("trigger", &tile)->transform();
    Transform* const tagged[] = {&tile, &render, &note, &trigger};
    for (std::uint32_t tag = 1; tag <= 4; ++tag) tagged[tag - 1]->SetWatchTag(tag);
    // Rolled about the road, the road keeps its row along the road.
    road.SetLocalEulerAngles({0, 0, 30});
    road.SetLocalPosition({0, 0, 5});
    for (Transform* t : tagged) (void)t->localToWorldMatrix();
    struct Case {
        const char* what;
        std::vector<Transform*> read;
        glm::vec3 by;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases{
        {"slide", {}, {1, 0, 0}, {"A1", "A2", "A3", "A4"}},
        {"slide again", {}, {0, 1, 0}, {"A1", "A2", "A3", "A4"}},
        {"slide after the note was read", {&note}, {1, 0, 0}, {"A1", "A2", "A3", "A4"}},
        {"slide after the trigger was read", {&trigger}, {1, 0, 0}, {"A1", "A2", "A3", "A4"}},
        {"move along", {}, {0, 0, 1}, {"P1", "P2", "P3", "P4"}},
        // The note was not read since the move: it has nothing more to hear.
        {"slide after the move", {&render}, {1, 0, 0}, {"A1", "A2"}},
        {"slide once more", {}, {-1, 0, 0}, {"A1", "A2"}},
        {"move along after the slides", {}, {0, 0, -1}, {"P1", "P2"}},
        {"slide after the note was read", {&note}, {0, 1, 0}, {"A1", "A2", "A3"}},
        {"move along after that slide", {&trigger}, {0, 0, 1}, {"P1", "P2", "P3", "P4"}},
        // Nothing on it read since the move: each slide tells the tile alone.
        {"slide after the tile alone was read", {&tile}, {1, 0, 0}, {"A1"}},
        {"slide it again unread", {}, {0, 1, 0}, {"A1"}},
        {"slide after the note was read once more", {&note}, {1, 0, 0}, {"A1", "A2", "A3"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (Transform* t : test.read) (void)t->localToWorldMatrix();
        heard.clear();
        tile.SetLocalPosition(tile.localPosition() + test.by);
        EXPECT_EQ(heard, test.told);
    }
    for (Transform* t : tagged) {
        const glm::mat4 expected = WorldFromScratch(t);
        EXPECT_EQ(std::memcmp(&t->localToWorldMatrix(), &expected, sizeof expected), 0);
    }
    Transform::SetPlacementHook(nullptr);
    Transform::SetAcrossHook(nullptr);
}

// A hushed tile's slides go unheard while other objects get new parents,
// and are heard again once it or one above it gets a new parent.
TEST_F(TransformTest, AHushedSlideIsHeardAgainOnlyOnceItOrOneAboveItIsParentedAnew) {
    static int heard = 0;
    heard = 0;
    Transform::SetAcrossHook([](std::uint32_t) { ++heard; });
    Transform& holder = GameObject::Create("holder")->transform();
    Transform& road = GameObject::Create("road", &holder)->transform();
    Transform& tile = GameObject::Create("tile", &road)->transform();
    Transform& crate = GameObject::Create("crate")->transform();
    Transform& spare = GameObject::Create("spare")->transform();
    tile.SetWatchTag(1);
    struct Case {
        const char* what;
        Transform* moved;
        Transform* under;
        int told;
    };
    const std::vector<Case> cases{
        {"nobody parented anew", nullptr, nullptr, 0},
        {"another object parented anew", &crate, &spare, 0},
        {"a child of the other parented anew", &crate, nullptr, 0},
        {"the tile's road parented anew", &road, &spare, 1},
        {"the road back", &road, &holder, 1},
        {"the tile itself parented anew", &tile, &holder, 1},
        {"the road's holder parented anew", &holder, &spare, 1},
    };
    float x = 0.0f;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        tile.HushAcross();
        if (test.moved != nullptr) test.moved->SetParent(test.under, false);
        (void)tile.localToWorldMatrix();
        heard = 0;
        tile.SetLocalPosition({x += 1.0f, 0, 0});
        EXPECT_EQ(heard, test.told);
    }
    Transform::SetAcrossHook(nullptr);
}
