#include "EngineTestKit.h"

#include "platform/engine/BackgroundWork.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

class SceneTest : public enginetest::EngineTest {};

struct Marker : Component {
    int value = 0;
};

// Cloneable; remembers what it saw when it was created.
struct Copied : engine::Cloneable<Copied> {
    int value = 0;
    int childrenSeenAtCreation = -1;

protected:
    void OnCreated() override { childrenSeenAtCreation = transform().childCount(); }
};

// Wired to objects and components inside and outside its own tree.
struct Wired : engine::Cloneable<Wired> {
    Handle<GameObject> part;
    Handle<Copied> partValue;
    Handle<Marker> skipped;
    Handle<GameObject> outside;
    std::vector<Handle<Copied>> list;
    int seenAtCreation = 0;
    void Visit(FieldVisitor& v) override {
        v("part", part), v("partValue", partValue), v("skipped", skipped), v("outside", outside), v("list", list);
    }

protected:
    // Already its own by then.
    void OnCreated() override { seenAtCreation = partValue ? partValue->value : -1; }
};

// Runtime state beside a setting: the copy keeps the setting only.
struct Listened : engine::Cloneable<Listened> {
    int setting = 0;
    NotCloned<Event<>> changed;
    NotCloned<bool> heard;
};

// Its copy makes a copy of another template while it is being made itself.
struct CopiesOnClone : engine::Cloneable<CopiesOnClone> {
    Handle<GameObject> part;
    Handle<GameObject> other;
    void Visit(FieldVisitor& v) override { v("part", part); }
    std::unique_ptr<Component> Clone() const override {
        if (other) GameObject::Instantiate(*other);
        return Cloneable<CopiesOnClone>::Clone();
    }
};

// Derived from a cloneable class without naming itself there.
struct Unnamed : Copied {
    int extra = 0;
};

// Destroys a victim component from inside its own update.
struct Killer : Component {
    Component* victim = nullptr;

protected:
    void OnFrame() override { Object::DestroyImmediate(std::exchange(victim, nullptr)); }
};

// Keeps every stage's default; the classes below take some stages over.
struct Quiet : Component {};
struct Ticking : Quiet {
    int frames = 0;

protected:
    void OnFrame() override { ++frames; }
};
struct LateOnlyScript : Component {
    int lates = 0;

protected:
    void OnLateFrame() override { ++lates; }
};

TEST_F(SceneTest, ACallbackLeftAtItsDefaultByOneClassStillReachesOtherClassesAndLaterObjectsThatTakeItOver) {
    UseBackend();
    GameObject::Create("quiet")->AddComponent<Quiet>();
    LateOnlyScript* firstLate = GameObject::Create("late")->AddComponent<LateOnlyScript>();
    Frames(2);
    // Made after their kinds were seen: a subclass that takes over a stage and
    // a second object of a class that keeps others at their default.
    Ticking* ticking = GameObject::Create("ticking")->AddComponent<Ticking>();
    LateOnlyScript* secondLate = GameObject::Create("late2")->AddComponent<LateOnlyScript>();
    GameObject::Create("quiet2")->AddComponent<Quiet>();
    Frames(3);
    EXPECT_EQ(ticking->frames, 3);
    EXPECT_EQ(firstLate->lates, 5);
    EXPECT_EQ(secondLate->lates, 3);
}

// Closing up the registry after objects left it lays every stage's list out
// again in one go: each component still gets exactly its own stages, past
// the first words of the lists too.
TEST_F(SceneTest, AfterTheRegistryClosesUpEachStageReachesExactlyItsOwn) {
    UseBackend();
    std::vector<GameObject*> objects;
    std::vector<Handle<Ticking>> ticking;
    std::vector<Handle<LateOnlyScript>> late;
    for (int i = 0; i < 300; ++i) {
        GameObject* object = GameObject::Create("o");
        objects.push_back(object);
        if (i % 3 == 0) ticking.emplace_back(object->AddComponent<Ticking>());
        else if (i % 3 == 1) late.emplace_back(object->AddComponent<LateOnlyScript>());
        else object->AddComponent<Quiet>();
    }
    Frames(1);
    for (std::size_t i = 0; i < objects.size(); i += 5) Object::DestroyImmediate(objects[i]);
    // The first frame after closes the registry up; the next two are counted.
    Frames(1);
    std::vector<int> frames;
    std::vector<int> lates;
    for (const auto& t : ticking) frames.push_back(t ? t->frames : -1);
    for (const auto& l : late) lates.push_back(l ? l->lates : -1);
    Frames(2);
    for (std::size_t i = 0; i < ticking.size(); ++i) {
        if (ticking[i]) {
            EXPECT_EQ(ticking[i]->frames, frames[i] + 2) << i;
        }
    }
    for (std::size_t i = 0; i < late.size(); ++i) {
        if (late[i]) {
            EXPECT_EQ(late[i]->lates, lates[i] + 2) << i;
        }
    }
}

struct FixedOnly : Component {
    int steps = 0;

protected:
    void OnFixedStep() override { ++steps; }
};

TEST_F(SceneTest, ClassesWithNoStartOfTheirOwnKeepTheStagesTheyTakeOver) {
    UseBackend();
    GameObject::Create("quiet")->AddComponent<Quiet>();
    Ticking* firstTicking = GameObject::Create("ticking")->AddComponent<Ticking>();
    FixedOnly* firstFixed = GameObject::Create("fixed")->AddComponent<FixedOnly>();
    Frames(2);
    // Copies of kinds already seen, waiting switched off and then switched on.
    GameObject* later = GameObject::Create("later");
    later->SetActive(false);
    Ticking* ticking = later->AddComponent<Ticking>();
    FixedOnly* fixed = later->AddComponent<FixedOnly>();
    later->AddComponent<Quiet>();
    Frames(1);
    later->SetActive(true);
    const int stepsBefore = firstFixed->steps;
    Frames(3);
    EXPECT_EQ(firstTicking->frames, 6);
    EXPECT_EQ(ticking->frames, 3);
    EXPECT_GT(fixed->steps, 0);
    EXPECT_EQ(fixed->steps, firstFixed->steps - stepsBefore);
}

// Takes itself off the frame walk and back, as a component with nothing to
// do for a while does.
struct Napper : Component {
    int frames = 0;
    void Nap(bool resting) { RestFrames(resting); }

protected:
    void OnFrame() override { ++frames; }
};

TEST_F(SceneTest, AComponentWokenFromRestGetsFramesOnlyWhileItsObjectIsOn) {
    UseBackend();
    GameObject* object = GameObject::Create("napper");
    Napper* napper = object->AddComponent<Napper>();
    Frames(1);
    // Switched off and woken while resting, then switched on while resting.
    napper->Nap(true);
    object->SetActive(false);
    napper->Nap(false);
    Frames(2);
    EXPECT_EQ(napper->frames, 1);
    napper->Nap(true);
    object->SetActive(true);
    Frames(1);
    EXPECT_EQ(napper->frames, 1);
    napper->Nap(false);
    Frames(2);
    EXPECT_EQ(napper->frames, 3);
}

// Rests its late frames alone, as what has nothing to show while unseen does.
struct LateNapper : Component {
    int frames = 0;
    int lateFrames = 0;
    void NapLate(bool resting) { RestLateFrames(resting); }

protected:
    void OnFrame() override { ++frames; }
    void OnLateFrame() override { ++lateFrames; }
};

TEST_F(SceneTest, LateFramesRestApartFromFramesUntilWokenWithEveryResting) {
    UseBackend();
    GameObject* object = GameObject::Create("late napper");
    LateNapper* napper = object->AddComponent<LateNapper>();
    Frames(1);
    napper->NapLate(true);
    // Switched off and on again, it still rests.
    object->SetActive(false);
    object->SetActive(true);
    Frames(2);
    EXPECT_EQ(napper->frames, 3);
    EXPECT_EQ(napper->lateFrames, 1);
    Scene::Current().WakeResting();
    Frames(1);
    EXPECT_EQ(napper->frames, 4);
    EXPECT_EQ(napper->lateFrames, 2);
}

TEST_F(SceneTest, HandleReadsNullAfterDestroyImmediate) {
    GameObject* object = GameObject::Create("o");
    Handle<GameObject> objectHandle(object);
    Handle<Marker> markerHandle(object->AddComponent<Marker>());
    ASSERT_TRUE(objectHandle);
    Object::DestroyImmediate(object);
    EXPECT_EQ(objectHandle.Get(), nullptr);
    EXPECT_EQ(markerHandle.Get(), nullptr);
    EXPECT_TRUE(objectHandle == nullptr);
}

TEST_F(SceneTest, DeferredDestroyKeepsObjectUntilTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    Handle<GameObject> parentHandle(parent);
    Handle<Probe> childProbe(child->AddComponent<Probe>(journal, "C"));
    Object::Destroy(parent);
    Object::Destroy(parent);
    EXPECT_TRUE(parentHandle);
    EXPECT_TRUE(parent->destroyPending());
    Frames(1);
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "C:destroyed"), 1);
}

TEST_F(SceneTest, StaleHandleStaysNullWhenTheSlotIsReused) {
    GameObject* first = GameObject::Create("first");
    const std::uint32_t slot = first->slot();
    Handle<GameObject> stale(first);
    Object::DestroyImmediate(first);
    GameObject* second = GameObject::Create("second");
    ASSERT_EQ(second->slot(), slot);  // the table hands the freed slot out again
    Handle<GameObject> fresh(second);
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(fresh.Get(), second);
    EXPECT_FALSE(stale == fresh);
}

template <std::size_t Bytes>
struct Sized : Component {
    unsigned char bytes[Bytes]{};
};
struct alignas(64) OverAligned : Sized<8> {};

// Objects' memory is handed out again by size: what a freed one leaves goes
// to the next ones, never under one still alive, small, large or
// over-aligned alike.
TEST_F(SceneTest, ObjectsOfEverySizeKeepTheirOwnMemory) {
    struct Made {
        Handle<Component> part;
        unsigned char* bytes;
        std::size_t size;
        unsigned char mark;
    };
    std::vector<Made> made;
    const auto add = [&made](Component* part, unsigned char* bytes, std::size_t size) {
        const auto mark = static_cast<unsigned char>(made.size() % 251 + 1);
        std::fill_n(bytes, size, mark);
        made.push_back({Handle<Component>(part), bytes, size, mark});
    };
    const auto makeObjects = [&add](std::vector<GameObject*>& objects) {
        for (int i = 0; i < 40; ++i) {
            GameObject* object = GameObject::Create("o");
            objects.push_back(object);
            auto* small = object->AddComponent<Sized<8>>();
            add(small, small->bytes, 8);
            auto* middle = object->AddComponent<Sized<700>>();
            add(middle, middle->bytes, 700);
            auto* large = object->AddComponent<Sized<5000>>();
            add(large, large->bytes, 5000);
            auto* aligned = object->AddComponent<OverAligned>();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % alignof(OverAligned), 0u);
            add(aligned, aligned->bytes, 8);
        }
    };
    std::vector<GameObject*> first;
    makeObjects(first);
    // Every other object goes, and as many come in their place.
    for (std::size_t i = 0; i < first.size(); i += 2) Object::DestroyImmediate(first[i]);
    std::vector<GameObject*> second;
    makeObjects(second);
    std::size_t alive = 0;
    for (const Made& m : made) {
        if (!m.part) continue;
        ++alive;
        EXPECT_TRUE(std::all_of(m.bytes, m.bytes + m.size, [&m](unsigned char b) { return b == m.mark; }))
            << static_cast<int>(m.mark);
    }
    EXPECT_EQ(alive, made.size() - 80);
}

TEST_F(SceneTest, DestroyingAComponentKeepsTheObject) {
    GameObject* object = GameObject::Create("o");
    Marker* marker = object->AddComponent<Marker>();
    Handle<Marker> handle(marker);
    Object::DestroyImmediate(marker);
    EXPECT_FALSE(handle);
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(object->componentCount(), 0u);
    EXPECT_EQ(Scene::Current().objectCount(), 1u);
}

TEST_F(SceneTest, ComponentDestroyedByAnEarlierOneMidStageGetsNoMoreCalls) {
    auto* killer = GameObject::Create("k")->AddComponent<Killer>();
    auto* probe = GameObject::Create("p")->AddComponent<Probe>(journal, "P");
    killer->victim = probe;
    Frames(2);
    const Journal expected = {"P:created", "P:enabled", "P:first", "P:disabled", "P:destroyed"};
    EXPECT_EQ(journal, expected);
}

// In OnDestroyed, destroys a target object at once.
struct Wrecker : Component {
    GameObject* target = nullptr;

protected:
    void OnDestroyed() override { Object::DestroyImmediate(target); }
};

TEST_F(SceneTest, DestroyCallbacksThatDestroyMoreNeverTouchFreedObjects) {
    // A component whose removal takes its own object along.
    GameObject* self = GameObject::Create("self");
    Handle<GameObject> selfHandle(self);
    auto* wrecker = self->AddComponent<Wrecker>();
    wrecker->target = self;
    Object::DestroyImmediate(wrecker);
    EXPECT_FALSE(selfHandle);

    // A child whose destruction takes its parent along.
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    GameObject::Create("grandchild", &child->transform());
    child->AddComponent<Wrecker>()->target = parent;
    Handle<GameObject> parentHandle(parent);
    Object::DestroyImmediate(child);
    EXPECT_FALSE(parentHandle);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
}

// Destroys its own object the moment it is disabled.
struct Quitter : Component {
protected:
    void OnDisabled() override { Object::DestroyImmediate(&gameObject()); }
};

TEST_F(SceneTest, ObjectDestroyedByItsOwnDeactivationIsSafe) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    GameObject::Create("grandchild", &child->transform())->AddComponent<Quitter>();
    child->AddComponent<Quitter>();
    Handle<GameObject> childHandle(child);
    parent->SetActive(false);
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST_F(SceneTest, AComponentWhoseRemovalEndsItsObjectWhenDisabledStopsThere) {
    GameObject* object = GameObject::Create("quitter");
    Handle<GameObject> handle(object);
    Object::DestroyImmediate(object->AddComponent<Quitter>());
    EXPECT_FALSE(handle);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
}

// When its object is switched off, destroys the component after it (and
// may put a fresh one in its place), or the whole object.
struct Saboteur : Component {
    enum class Does { KillNext, KillAndReplaceNext, KillObject };
    Does does = Does::KillNext;
    Component* next = nullptr;
    Journal* journal = nullptr;

protected:
    void OnDisabled() override {
        if (std::exchange(done, true)) return;
        if (does == Does::KillObject) {
            Object::DestroyImmediate(&gameObject());
            return;
        }
        Object::DestroyImmediate(next);
        if (does == Does::KillAndReplaceNext) gameObject().AddComponent<Probe>(*journal, "N");
    }

private:
    bool done = false;
};

TEST_F(SceneTest, ASwitchSkipsWhatItsCallbacksDestroyAndCallsNoComponentTwice) {
    struct Case {
        Saboteur::Does does;
        Journal off;
        Journal onAgain;
    };
    const Case cases[] = {
        {Saboteur::Does::KillNext, {"B:disabled", "B:destroyed", "C:disabled"}, {"C:enabled"}},
        // The fresh one may take the freed one's memory: it is switched once.
        {Saboteur::Does::KillAndReplaceNext,
         {"B:disabled", "B:destroyed", "C:disabled"},
         {"C:enabled", "N:created", "N:enabled"}},
        {Saboteur::Does::KillObject, {"B:disabled", "B:destroyed", "C:disabled", "C:destroyed"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.does));
        Journal journal;
        GameObject* holder = GameObject::Create("holder");
        GameObject* object = GameObject::Create("o", &holder->transform());
        auto* saboteur = object->AddComponent<Saboteur>();
        saboteur->does = c.does;
        saboteur->journal = &journal;
        saboteur->next = object->AddComponent<Probe>(journal, "B");
        object->AddComponent<Probe>(journal, "C");
        const Handle<GameObject> kept(object);
        journal.clear();
        holder->SetActive(false);
        EXPECT_EQ(journal, c.off);
        journal.clear();
        holder->SetActive(true);
        EXPECT_EQ(journal, c.onAgain);
        EXPECT_EQ(static_cast<bool>(kept), c.does != Saboteur::Does::KillObject);
        Object::DestroyImmediate(holder);
    }
}

// On its destruction, hangs something more under an object being torn down
// whose own turn has passed.
struct Grower : Component {
    enum class Adds { Component, NewChild, ObjectFromOutside };
    Adds adds = Adds::Component;
    Journal* journal = nullptr;
    GameObject* target = nullptr;
    GameObject* outsider = nullptr;

protected:
    void OnDestroyed() override {
        switch (adds) {
        case Adds::Component: target->AddComponent<Probe>(*journal, "late"); break;
        case Adds::NewChild:
            GameObject::Create("late", &target->transform())->AddComponent<Probe>(*journal, "late");
            break;
        case Adds::ObjectFromOutside: outsider->transform().SetParent(&target->transform()); break;
        }
    }
};

TEST_F(SceneTest, ATeardownEndsWhatItsCallbacksHangUnderTheDoomedTree) {
    for (const Grower::Adds adds : {Grower::Adds::Component, Grower::Adds::NewChild, Grower::Adds::ObjectFromOutside}) {
        SCOPED_TRACE(static_cast<int>(adds));
        Journal journal;
        GameObject* outsider = GameObject::Create("outsider");
        outsider->AddComponent<Probe>(journal, "late");
        GameObject* doomed = GameObject::Create("doomed");
        auto* grower = GameObject::Create("child", &doomed->transform())->AddComponent<Grower>();
        grower->adds = adds;
        grower->journal = &journal;
        grower->target = doomed;
        grower->outsider = outsider;
        journal.clear();
        Object::DestroyImmediate(doomed);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back(), "late:destroyed");
        // What the callback hung there goes with the tree; the outsider
        // stays unless it was hung there.
        EXPECT_EQ(Scene::Current().objectCount(), adds == Grower::Adds::ObjectFromOutside ? 0u : 1u);
        Scene::Current().Clear();
    }
}

// Looks for an object by name as it is destroyed.
struct Seeker : Component {
    std::string wanted;
    bool* foundOut = nullptr;
    std::size_t* seenOut = nullptr;

protected:
    void OnDestroyed() override {
        *foundOut = GameObject::Find(wanted) != nullptr;
        *seenOut = Scene::Current().objectCount();
    }
};

TEST_F(SceneTest, AClearedScenesLaterCallbacksStillFindWhatIsLeft) {
    GameObject* first = GameObject::Create("first");
    GameObject::Create("firstChild", &first->transform());
    bool found = false;
    std::size_t seen = 0;
    auto* seeker = GameObject::Create("seeker")->AddComponent<Seeker>();
    seeker->wanted = "last";
    seeker->foundOut = &found;
    seeker->seenOut = &seen;
    GameObject::Create("last");
    Scene::Current().Clear();
    // The first root and its child are gone by then; the seeker and the last remain.
    EXPECT_TRUE(found);
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
}

TEST_F(SceneTest, NoObjectOutlivesTheScene) {
    const std::size_t before = Object::LiveCount();
    GameObject* root = GameObject::Create("root");
    GameObject::Create("child", &root->transform())->AddComponent<Marker>();
    root->AddComponent<Marker>();
    Scene::Current().Clear();
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(SceneTest, ComponentQueriesWalkTheTree) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", &root->transform());
    GameObject* grandchild = GameObject::Create("grandchild", &child->transform());
    Marker* rootMarker = root->AddComponent<Marker>();
    Marker* deepMarker = grandchild->AddComponent<Marker>();
    Marker* secondRoot = root->AddComponent<Marker>();

    EXPECT_EQ(root->GetComponent<Marker>(), rootMarker);
    EXPECT_EQ(root->GetComponents<Marker>(), (std::vector<Marker*>{rootMarker, secondRoot}));
    EXPECT_EQ(child->GetComponentInChildren<Marker>(), deepMarker);
    EXPECT_EQ(grandchild->GetComponentInParent<Marker>(), deepMarker);
    EXPECT_EQ(child->GetComponentInParent<Marker>(), rootMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 3u);

    child->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 3u);
    EXPECT_EQ(child->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(child->GetComponentInChildren<Marker>(true), deepMarker);
}

// The searches remember what they found; every change of an object's
// components, and of the scene's, must be seen by the next search.
TEST_F(SceneTest, SearchesSeeComponentsAddedAndDestroyedAfterAnEarlierSearch) {
    GameObject* object = GameObject::Create("o");
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    EXPECT_TRUE(GameObject::FindObjectsOfType<Marker>().empty());

    Marker* first = object->AddComponent<Marker>();
    EXPECT_EQ(object->GetComponent<Marker>(), first);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), first);
    Marker* second = object->AddComponent<Marker>();
    EXPECT_EQ(object->GetComponents<Marker>(), (std::vector<Marker*>{first, second}));
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>(), (std::vector<Marker*>{first, second}));

    Object::DestroyImmediate(first);
    EXPECT_EQ(object->GetComponent<Marker>(), second);
    EXPECT_EQ(object->GetComponents<Marker>(), std::vector<Marker*>{second});
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>(), std::vector<Marker*>{second});

    // A deferred destroy: gone from the searches once the frame ends.
    Object::Destroy(second);
    Scene::Current().FlushDestroyed();
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), nullptr);

    GameObject* other = GameObject::Create("other");
    Marker* third = other->AddComponent<Marker>();
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), third);
    Object::DestroyImmediate(other);
    EXPECT_TRUE(GameObject::FindObjectsOfType<Marker>().empty());
}

// A branch of classes that a search asks for, beside one it does not.
struct TaggedMarker : Marker {};
struct DeepTagged : TaggedMarker {};
struct PlainMarker : Marker {};

// Whether a class converts is remembered per class: the most derived class
// decides, not a base or a sibling seen first.
TEST_F(SceneTest, TypeSearchesFindEachClassOfTheBranch) {
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Marker>();
    TaggedMarker* first = object->AddComponent<TaggedMarker>();
    object->AddComponent<PlainMarker>();
    EXPECT_EQ(GameObject::FindObjectsOfType<TaggedMarker>(), std::vector<TaggedMarker*>{first});
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>().size(), 3u);

    GameObject* later = GameObject::Create("later");
    later->AddComponent<PlainMarker>();
    TaggedMarker* deep = later->AddComponent<DeepTagged>();
    TaggedMarker* second = later->AddComponent<TaggedMarker>();
    EXPECT_EQ(GameObject::FindObjectsOfType<TaggedMarker>(), (std::vector<TaggedMarker*>{first, deep, second}));
    EXPECT_EQ(GameObject::FindObjectsOfType<PlainMarker>().size(), 2u);
    EXPECT_EQ(GameObject::FindObjectsOfType<DeepTagged>().size(), 1u);
}

// After components leave, a search keeps what it found that is still
// registered and looks only past the last component it saw: whatever left,
// at once or at the frame's end, it must answer as a walk of the registry.
TEST_F(SceneTest, TypeSearchAfterRemovalsAnswersAsAWalkOfTheRegistry) {
    const auto walked = [] {
        std::vector<Marker*> found;
        for (Component* component : Scene::Current().components())
            if (auto* marker = dynamic_cast<Marker*>(component)) found.push_back(marker);
        return found;
    };
    std::vector<GameObject*> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(GameObject::Create("o"));
        objects.back()->AddComponent<Marker>();
        objects.back()->AddComponent<Copied>();
    }
    EXPECT_EQ(GameObject::RegisteredOfType<Marker>(), walked());
    const std::vector<std::function<void()>> steps{
        [&] { Object::DestroyImmediate(objects[1]); },
        [&] { objects[0]->AddComponent<TaggedMarker>(); },
        [&] {
            Object::Destroy(objects[3]);
            Scene::Current().FlushDestroyed();
        },
        // The last component the search saw leaves: it starts over.
        [&] { Object::DestroyImmediate(objects[4]->GetComponent<Copied>()); },
        [&] {
            objects[2]->AddComponent<Copied>();
            Object::DestroyImmediate(objects[0]->GetComponent<Marker>());
            objects[4]->AddComponent<Marker>();
        },
        [&] {
            Object::Destroy(objects[2]->GetComponent<Marker>());
            Scene::Current().FlushDestroyed();
            objects[2]->AddComponent<PlainMarker>();
        },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        EXPECT_EQ(GameObject::RegisteredOfType<Marker>(), walked()) << "after step " << i;
    }
}

TEST_F(SceneTest, FindSeesActiveObjectsOnly) {
    GameObject* menu = GameObject::Create("Menu");
    GameObject* button = GameObject::Create("Play", &menu->transform());
    button->SetTag("Button");
    button->AddComponent<Marker>()->value = 7;
    // The default tag reads and is found as any other.
    EXPECT_EQ(menu->tag(), "Untagged");
    EXPECT_EQ(GameObject::FindWithTag("Untagged"), menu);
    EXPECT_EQ(GameObject::Find("Menu"), menu);
    EXPECT_EQ(GameObject::Find("Menu/Play"), button);
    EXPECT_EQ(GameObject::FindWithTag("Button"), button);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>()->value, 7);
    menu->SetActive(false);
    EXPECT_EQ(GameObject::Find("Menu"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Button"), nullptr);
    EXPECT_TRUE(GameObject::FindObjectsOfType<Marker>().empty());
}

TEST_F(SceneTest, InstantiateClonesTheTreeAndSkipsUncloneableComponents) {
    enginetest::LogCapture log;
    GameObject* original = GameObject::Create("Tile");
    original->transform().SetLocalPosition({1, 2, 3});
    original->SetTag("Tile");
    original->AddComponent<Copied>()->value = 5;
    original->AddComponent<Marker>();
    GameObject* part = GameObject::Create("Part", &original->transform());
    part->SetActive(false);
    part->AddComponent<Copied>()->value = 9;

    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetPosition({10, 0, 0});
    GameObject* copy = GameObject::Instantiate(*original, &holder->transform());

    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->name(), "Tile");
    EXPECT_EQ(copy->tag(), "Tile");
    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->transform().position(), glm::vec3(11, 2, 3));
    auto* clone = copy->GetComponent<Copied>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->value, 5);
    EXPECT_EQ(clone->childrenSeenAtCreation, 1);
    EXPECT_EQ(copy->GetComponent<Marker>(), nullptr);
    EXPECT_TRUE(log.Contains("[Scene] Instantiate skipped a component of 'Tile'"));

    Transform* copiedPart = copy->transform().Find("Part");
    ASSERT_NE(copiedPart, nullptr);
    EXPECT_FALSE(copiedPart->gameObject().activeSelf());
    EXPECT_EQ(copiedPart->gameObject().GetComponent<Copied>()->value, 9);
}

// Errors in a component's callbacks are logged under its object's name.
TEST_F(SceneTest, ACopysComponentsGoByTheCopysName) {
    GameObject* original = GameObject::Create("Tile");
    original->AddComponent<Copied>();
    original->SetName("Wall");
    GameObject* copy = GameObject::Instantiate(*original);
    EXPECT_EQ(copy->GetComponent<Copied>()->name(), "Wall");
}

TEST_F(SceneTest, InstantiatePointsTheCopysReferencesAtItsOwnTree) {
    GameObject* outside = GameObject::Create("Elsewhere");
    GameObject* original = GameObject::Create("Row");
    GameObject* part = GameObject::Create("Part", &original->transform());
    auto* value = part->AddComponent<Copied>();
    value->value = 3;
    auto* marker = part->AddComponent<Marker>();
    auto* wired = original->AddComponent<Wired>();
    wired->part = part;
    wired->partValue = value;
    wired->skipped = marker;
    wired->outside = outside;
    wired->list = {value, value};

    GameObject* copy = GameObject::Instantiate(*original);
    auto* copied = copy->GetComponent<Wired>();
    ASSERT_NE(copied, nullptr);
    GameObject* copiedPart = &copy->transform().Find("Part")->gameObject();
    EXPECT_EQ(copied->part.Get(), copiedPart);
    EXPECT_EQ(copied->partValue.Get(), copiedPart->GetComponent<Copied>());
    EXPECT_EQ(copied->seenAtCreation, 3);
    for (const Handle<Copied>& entry : copied->list) EXPECT_EQ(entry.Get(), copied->partValue.Get());
    // Not cloned: no counterpart, and never the template's.
    EXPECT_EQ(copied->skipped.Get(), nullptr);
    EXPECT_EQ(copied->outside.Get(), outside);

    // Writing through the copy leaves the template alone.
    copied->partValue->value = 7;
    copied->part->SetActive(false);
    EXPECT_EQ(value->value, 3);
    EXPECT_TRUE(part->activeSelf());
    EXPECT_EQ(wired->partValue.Get(), value);
}

TEST_F(SceneTest, ACopyMadeWhileAnotherIsBeingMadeLeavesItsWiringAlone) {
    GameObject* other = GameObject::Create("Other");
    auto* otherWired = other->AddComponent<Wired>();
    GameObject* otherPart = GameObject::Create("OtherPart", &other->transform());
    otherWired->part = otherPart;
    GameObject* original = GameObject::Create("Maker");
    GameObject* part = GameObject::Create("Part", &original->transform());
    auto* maker = part->AddComponent<CopiesOnClone>();
    maker->part = part;
    maker->other = other;
    auto* wired = original->AddComponent<Wired>();
    wired->part = part;

    GameObject* copy = GameObject::Instantiate(*original);
    GameObject* copiedPart = &copy->transform().Find("Part")->gameObject();
    EXPECT_EQ(copy->GetComponent<Wired>()->part.Get(), copiedPart);
    EXPECT_EQ(copiedPart->GetComponent<CopiesOnClone>()->part.Get(), copiedPart);
    // The copy made on the way is wired into its own tree as well.
    int others = 0;
    for (Wired* found : GameObject::FindObjectsOfType<Wired>()) {
        if (found == otherWired || found->gameObject().name() != "Other") continue;
        ++others;
        EXPECT_EQ(found->part.Get(), &found->transform().Find("OtherPart")->gameObject());
    }
    EXPECT_EQ(others, 1);
}

TEST_F(SceneTest, AnObjectMadeUnderAParentTakesItsPlaceAndItsState) {
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    on->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    GameObject* first = GameObject::Create("First", &on->transform());
    GameObject* second = GameObject::Create("Second", &on->transform());
    GameObject* hidden = GameObject::Create("Hidden", &off->transform());
    EXPECT_EQ(on->transform().GetChild(0), &first->transform());
    EXPECT_EQ(on->transform().GetChild(1), &second->transform());
    EXPECT_EQ(second->transform().parent(), &on->transform());
    EXPECT_EQ(second->transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_FALSE(hidden->activeInHierarchy());
    for (const Transform* root : Scene::Current().roots()) EXPECT_NE(root, &second->transform()) << "not left among the roots";
    off->SetActive(true);
    EXPECT_TRUE(hidden->activeInHierarchy());
}

TEST_F(SceneTest, ACopyStartsWithoutWhatIsNotClonedAndKeepsTheRest) {
    GameObject* original = GameObject::Create("Watched");
    auto* listened = original->AddComponent<Listened>();
    listened->setting = 4;
    listened->changed.AddForever([] {});
    listened->heard = true;

    auto* copied = GameObject::Instantiate(*original)->GetComponent<Listened>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->setting, 4);
    EXPECT_TRUE(copied->changed.empty());
    EXPECT_FALSE(copied->heard);
    EXPECT_EQ(listened->changed.size(), 1u);
    EXPECT_TRUE(listened->heard);
}

TEST_F(SceneTest, ASubclassThatDoesNotNameItselfAsCloneableIsLeftOutOfTheCopy) {
    enginetest::LogCapture log;
    GameObject* original = GameObject::Create("Sliced");
    original->AddComponent<Unnamed>()->extra = 2;
    GameObject* copy = GameObject::Instantiate(*original);
    EXPECT_EQ(copy->GetComponent<Copied>(), nullptr) << "never a copy cut down to its base";
    EXPECT_TRUE(log.Contains("[Scene] Instantiate skipped a component of 'Sliced'"));
}

}  // namespace

// g++ names an address-sanitized build by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_TEST_CLANG_ASAN 1
#endif
#endif
#ifndef GAME_TEST_CLANG_ASAN
#define GAME_TEST_CLANG_ASAN 0
#endif

namespace {

// Its teardown ends the process with a code of its own, so that the exit
// code tells whether the scene was freed.
struct ExitsWhenFreed : Component {
    ~ExitsWhenFreed() override { std::_Exit(3); }
};

[[noreturn]] void ExitWithObjectsLeft(bool working) {
    GameObject::Create("Kept")->AddComponent<ExitsWhenFreed>();
    std::optional<BackgroundWork::Scope> busy;
    if (working) busy.emplace();
    Scene::SkipFreeingAtExit();
    std::exit(0);
}

}  // namespace

// Once the program says all is saved, its exit leaves the scene to the
// system; work still running keeps the teardown that stops it.
TEST_F(SceneTest, AnExitAfterTheLastSaveFreesTheSceneOnlyWhileWorkRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithObjectsLeft(true), ::testing::ExitedWithCode(3), "");
#if defined(__SANITIZE_ADDRESS__) || GAME_TEST_CLANG_ASAN
    GTEST_SKIP() << "sanitizer builds always free the scene";
#else
    EXPECT_EXIT(ExitWithObjectsLeft(false), ::testing::ExitedWithCode(0), "");
#endif
}
