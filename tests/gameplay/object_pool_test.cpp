/*
 * Takes objects out of the pool, gives them back and drops whole pools, reading the results from
 * the pool's lists and counts. A template with a pool has a free list: a spawn takes the front
 * object, a recycle switches the object off and puts it at the back, and an empty list leads to a
 * new copy. An object that is not handed out at the moment is destroyed when recycled. Destruction
 * and removal by name need time to take effect, so tests run frames before they look.
 */
#include "devtools/DebugMode.h"
#include "gameplay/ObjectPool.h"
#include "platform/engine/GameObject.h"
#include "tests/gameplay/SwitchCount.h"
#include "tests/support/GameTest.h"

#include <memory>
#include <vector>

namespace {

class ObjectPoolTest : public GameTest {
protected:
    engine::GameObject* templ = nullptr;
    engine::GameObject* other = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* holder = engine::GameObject::Create("templates");
        // The templates' own switch stays on, but under a holder that is off they don't wake
        // themselves.
        holder->SetActive(false);
        templ = engine::GameObject::Create("Tile", &holder->transform());
        other = engine::GameObject::Create("Note", &holder->transform());
    }
};

// The left values are put on the object before it is given back, the asked ones go into the next
// spawn. No scale is asked for, since one is expected whatever was left.
struct ReplaceCase {
    const char* what;
    glm::vec3 leftAt;
    glm::quat leftTurned;
    glm::vec3 leftScaled;
    glm::vec3 askedAt;
    glm::quat askedTurn;
};

// An object comes out of the pool placed as asked, whatever it was left with,
// and one asked for the placement it already holds keeps it.
TEST_F(ObjectPoolTest, SpawnedObjectTakesTheAskedPlacementWhateverItWasLeftWith) {
    // glm::quat takes w first, so this is no turn at all.
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat turned = engine::Transform::EulerToQuat(glm::vec3(10.0f, 20.0f, 30.0f));
    const glm::vec3 one(1.0f);
    const std::vector<ReplaceCase> cases{
        {"left plain, asked plain", glm::vec3(0.0f), none, one, glm::vec3(0.0f), none},
        {"left moved, turned and scaled", glm::vec3(4.0f, -2.0f, 9.0f), turned, glm::vec3(3.0f), glm::vec3(0.0f), none},
        {"left plain, asked moved and turned", glm::vec3(0.0f), none, one, glm::vec3(1.0f, 2.0f, 3.0f), turned},
        {"left as asked", glm::vec3(1.0f, 2.0f, 3.0f), turned, one, glm::vec3(1.0f, 2.0f, 3.0f), turned},
    };
    // With a single object in the pool, the second spawn has to return the very one that was left
    // out of place.
    ObjectPool::CreatePool(templ, 1, false);
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    // Moved away from the origin so that local and world places differ: asked for (1, 2, 3), the
    // object must stand at (6, 2, 8) in the world.
    parent->transform().SetPosition(glm::vec3(5.0f, 0.0f, 5.0f));
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* obj = ObjectPool::Spawn(templ);
        obj->transform().SetLocalPosition(c.leftAt);
        obj->transform().SetLocalRotation(c.leftTurned);
        obj->transform().SetLocalScale(c.leftScaled);
        ObjectPool::Recycle(obj);
        engine::GameObject* again = ObjectPool::Spawn(templ, &parent->transform(), c.askedAt, c.askedTurn);
        ASSERT_EQ(again, obj);
        const engine::Transform& placed = again->transform();
        EXPECT_EQ(placed.parent(), &parent->transform());
        EXPECT_EQ(placed.localPosition(), c.askedAt);
        // The transform holds a normalised turn, so the asked one is normalised too before the
        // exact comparison.
        EXPECT_EQ(placed.localRotation(), glm::normalize(c.askedTurn));
        EXPECT_EQ(placed.localScale(), one);
        EXPECT_EQ(placed.position(), parent->transform().TransformPoint(c.askedAt));
        ObjectPool::Recycle(again);
    }
}

TEST_F(ObjectPoolTest, ExistingPoolIsNeverEnlarged) {
    ObjectPool::CreatePool(templ, 2, false);
    ObjectPool::CreatePool(templ, 5, false);
    EXPECT_EQ(ObjectPool::CountPooled(templ), 2);
    // Still 2, so the second call did not even make copies and throw them away.
    EXPECT_EQ(ObjectPool::instantiateCount, 2);
}

TEST_F(ObjectPoolTest, FreeListIsFirstInFirstOutAndSpawnsHaveUnitScale) {
    ObjectPool::CreatePool(templ, 2, false);
    // Taken before the first spawn, because spawning removes objects from the pool's own list.
    const std::vector<engine::GameObject*> free = ObjectPool::GetPooled(templ);
    engine::GameObject* a = ObjectPool::Spawn(templ);
    EXPECT_EQ(a, free[0]);
    EXPECT_TRUE(a->activeSelf());
    a->transform().SetLocalScale(glm::vec3(3.0f));
    // The list is now the second object followed by this one, so the next two spawns return them
    // in that order.
    ObjectPool::Recycle(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(ObjectPool::Spawn(templ), free[1]);
    engine::GameObject* again = ObjectPool::Spawn(templ);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->transform().localScale(), glm::vec3(1.0f));
}

// Objects given back after some were taken wrap round the free list; one
// more made then lengthens it with the order kept.
TEST_F(ObjectPoolTest, FreeListKeepsItsOrderWhenItGrowsWrappedRound) {
    ObjectPool::CreatePool(templ, 16, false);
    std::vector<engine::GameObject*> expected = ObjectPool::GetPooled(templ);
    ASSERT_EQ(expected.size(), 16u);
    std::vector<engine::GameObject*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(ObjectPool::Spawn(templ));
    for (engine::GameObject* obj : taken) ObjectPool::Recycle(obj);
    // The number is the total wanted in the free list and not an addition: 16 are free, so one is
    // made.
    ObjectPool::Reserve(templ, 17);
    expected.erase(expected.begin(), expected.begin() + 4);
    // Objects 0 to 3 were taken and given back, so the order is now 4 to 15 and then 0 to 3.
    expected.insert(expected.end(), taken.begin(), taken.end());
    const std::vector<engine::GameObject*> now = ObjectPool::GetPooled(templ);
    ASSERT_EQ(now.size(), 17u);
    // The last entry is the new copy, unknown beforehand, so it is left out of the comparison.
    EXPECT_EQ(std::vector<engine::GameObject*>(now.begin(), now.end() - 1), expected);
    EXPECT_EQ(ObjectPool::Spawn(templ), expected.front());
}

TEST_F(ObjectPoolTest, EmptyFreeListInstantiatesARecordedCopyWithAWarningOnlyInDeveloperMode) {
    // Registered but empty, which differs from having no pool: the copy made on demand is recorded
    // and can come back.
    ObjectPool::CreatePool(templ, 0, false);
    engine::GameObject* plain = ObjectPool::Spawn(templ);
    EXPECT_TRUE(ObjectPool::IsSpawned(plain));
    EXPECT_TRUE(warningLines.empty());
    DebugMode::isDebugMode = true;
    ObjectPool::Spawn(templ);
    EXPECT_TRUE(HasLog("[ObjectPool] Instantiate: Tile"));
    ObjectPool::Recycle(plain);
    // The recycled copy joins the free list although the pool began with none; the second copy is
    // still out.
    EXPECT_EQ(ObjectPool::CountPooled(templ), 1);
}

TEST_F(ObjectPoolTest, UnregisteredTemplateGivesFreshCopiesThatRecyclingDestroys) {
    engine::GameObject* first = ObjectPool::Spawn(other);
    engine::GameObject* second = ObjectPool::Spawn(other);
    EXPECT_NE(first, second);
    EXPECT_FALSE(ObjectPool::IsSpawned(first));
    // A handle turns false once its object is destroyed, whereas the bare pointer could no longer
    // be used to ask.
    const engine::Handle<engine::GameObject> kept(first);
    ObjectPool::Recycle(first);
    RunFrames(1);
    EXPECT_FALSE(kept);
}

TEST_F(ObjectPoolTest, RecyclingTwiceDestroysAndTheStaleEntryIsSkipped) {
    ObjectPool::CreatePool(templ, 1, false);
    engine::GameObject* obj = ObjectPool::Spawn(templ);
    ObjectPool::Recycle(obj);
    // The first call put the object into the free list, so the second finds it no longer handed
    // out and destroys it. Its entry stays in the list, and the spawn below has to pass over it
    // and make a new copy.
    ObjectPool::Recycle(obj);
    EXPECT_TRUE(obj->destroyPending());
    engine::GameObject* next = ObjectPool::Spawn(templ);
    EXPECT_NE(next, obj);
    EXPECT_FALSE(next->destroyPending());
}

TEST_F(ObjectPoolTest, RecycleAllByTemplateLeavesOtherTemplatesOut) {
    ObjectPool::CreatePool(templ, 2, false);
    ObjectPool::CreatePool(other, 1, false);
    ObjectPool::Spawn(templ);
    ObjectPool::Spawn(templ);
    engine::GameObject* note = ObjectPool::Spawn(other);
    ObjectPool::RecycleAll(templ);
    EXPECT_EQ(ObjectPool::CountSpawned(templ), 0);
    EXPECT_TRUE(ObjectPool::IsSpawned(note));
    // Without a template it takes back what is handed out from every pool, the note included.
    ObjectPool::RecycleAll();
    EXPECT_EQ(ObjectPool::CountSpawned(other), 0);
}

TEST_F(ObjectPoolTest, HeldSpawnKeepsThePoolsSwitchAndIsSwitchedOnOnceUnderAParentThatIsOff) {
    // Added before the pool is made, so that each copy carries its own counter.
    templ->AddComponent<SwitchCount>();
    for (const bool poolActive : {false, true}) {
        SCOPED_TRACE(poolActive);
        // CreatePool does not rebuild a pool that exists, so the one from the first pass has to go
        // before the other setting is tried. In the first pass there is none to remove.
        ObjectPool::RemovePool(templ);
        ObjectPool::CreatePool(templ, 1, poolActive);
        engine::GameObject* parent = engine::GameObject::Create("Parent");
        parent->transform().SetLocalScale(glm::vec3(2.0f));
        parent->SetActive(false);
        // Unlike Spawn, this leaves the object's switch as the pool had it, so the caller can
        // finish setting it up first.
        engine::GameObject* held = ObjectPool::SpawnHeld(templ, &parent->transform());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held, ObjectPool::GetSpawned(templ).front());
        EXPECT_EQ(held->activeSelf(), poolActive);
        EXPECT_EQ(held->transform().parent(), &parent->transform());
        EXPECT_EQ(held->transform().localScale(), glm::vec3(1.0f));
        SwitchCount* count = held->GetComponent<SwitchCount>();
        // Read after the spawn, because a copy from an active pool may have been switched on
        // before.
        const int onBefore = count->on;
        // Under a parent that is off this only sets the object's own switch. It becomes active
        // with the parent on the next line, so the counter rises by one and not by two.
        held->SetActive(true);
        parent->SetActive(true);
        EXPECT_TRUE(held->activeInHierarchy());
        EXPECT_EQ(count->on - onBefore, 1);
        EXPECT_EQ(count->on - count->off, 1);
        ObjectPool::Recycle(held);
        // Holds for both settings: even in a pool made active, a recycled object waits switched
        // off.
        EXPECT_FALSE(held->activeSelf());
        EXPECT_EQ(count->on - count->off, 0);
    }
}

TEST_F(ObjectPoolTest, HandedOutRecordsNameTheirObjectAndTemplateAfterOthersWereGivenBack) {
    ObjectPool::CreatePool(templ, 2, false);
    ObjectPool::CreatePool(other, 1, false);
    engine::GameObject* a = ObjectPool::Spawn(templ);
    engine::GameObject* b = ObjectPool::Spawn(templ);
    // The first record goes while a later one remains, and the note is then added. Whatever takes
    // the freed place, each object must still be listed under its own template.
    ObjectPool::Recycle(a);
    engine::GameObject* note = ObjectPool::Spawn(other);
    EXPECT_FALSE(ObjectPool::IsSpawned(a));
    EXPECT_EQ(ObjectPool::GetSpawned(templ), std::vector<engine::GameObject*>{b});
    EXPECT_EQ(ObjectPool::GetSpawned(other), std::vector<engine::GameObject*>{note});
    ObjectPool::Recycle(b);
    ObjectPool::Recycle(note);
    EXPECT_EQ(ObjectPool::CountPooled(templ), 2);
    EXPECT_EQ(ObjectPool::CountPooled(other), 1);
    // It was given back before the other copy, so it is at the front again.
    EXPECT_EQ(ObjectPool::Spawn(templ), a);
    EXPECT_EQ(ObjectPool::GetSpawned(templ), std::vector<engine::GameObject*>{a});
}

TEST_F(ObjectPoolTest, ActivePoolKeepsItsFreeObjectsActive) {
    // True leaves the new copies switched on while they wait; the other pools of fixed setting
    // here pass false.
    ObjectPool::CreatePool(templ, 2, true);
    for (engine::GameObject* obj : ObjectPool::GetPooled(templ)) EXPECT_TRUE(obj->activeSelf());
}

TEST_F(ObjectPoolTest, RemovePoolDestroysFreeAndHandedOutCopies) {
    ObjectPool::CreatePool(templ, 2, false);
    const engine::Handle<engine::GameObject> out(ObjectPool::Spawn(templ));
    // Of the two copies one is out and this one is still free, so both ways of being held by the
    // pool are covered.
    const engine::Handle<engine::GameObject> free(ObjectPool::GetPooled(templ).front());
    ObjectPool::RemovePool(templ);
    RunFrames(1);
    EXPECT_FALSE(out);
    EXPECT_FALSE(free);
    EXPECT_FALSE(ObjectPool::IsRegistered(templ));
}

TEST_F(ObjectPoolTest, RemovePooledByNameRemovesMatchingChildrenAndTemplatesLater) {
    ObjectPool::CreatePool(templ, 2, false);
    ObjectPool::RemovePooledByName("Tile");
    // The removal is put off, so right after the call the template is still registered.
    EXPECT_TRUE(ObjectPool::IsRegistered(templ));
    RunSeconds(0.1);
    EXPECT_FALSE(ObjectPool::IsRegistered(templ));
    // The 2 are the free copies and the 1 is their template.
    EXPECT_TRUE(HasLog("[ObjectPool] --RemovePooledByName 'Tile' realObj: 2   poolObj: 1"));
}

// A copy out while its pool is dropped by name and made again comes back to
// the new pool, not to the one it was taken from.
TEST_F(ObjectPoolTest, ACopyOutWhileItsPoolIsDroppedByNameReturnsToThePoolMadeAgain) {
    ObjectPool::CreatePool(templ, 1, false);
    engine::GameObject* out = ObjectPool::Spawn(templ);
    ObjectPool::RemovePooledByName("Tile");
    RunSeconds(0.1);
    ASSERT_FALSE(ObjectPool::IsRegistered(templ));
    // Another pool made first may take the dropped one's room.
    ObjectPool::CreatePool(other, 0, false);
    // Made empty, so the returned copy must be the only entry in the list.
    ObjectPool::CreatePool(templ, 0, false);
    // The pool it was taken from is gone, so the way back must lead through its template: it lands
    // in that template's new list, and the other list stays empty.
    ObjectPool::Recycle(out);
    EXPECT_EQ(ObjectPool::GetPooled(templ), std::vector<engine::GameObject*>{out});
    EXPECT_TRUE(ObjectPool::GetPooled(other).empty());
    EXPECT_FALSE(ObjectPool::IsSpawned(out));
    EXPECT_EQ(ObjectPool::Spawn(templ), out);
}

// A handed-out copy destroyed leaves its slot to the next object made; the
// pool does not take that object for its own.
TEST_F(ObjectPoolTest, AnObjectInTheSlotOfADestroyedCopyIsNotTakenForIt) {
    ObjectPool::CreatePool(templ, 1, false);
    engine::GameObject* out = ObjectPool::Spawn(templ);
    // Noted now, since the object can't be asked once it is destroyed.
    const std::uint32_t slot = out->slot();
    engine::Object::Destroy(out);
    RunFrames(1);
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    // The checks below mean something only if the slot was really used again, so the test stops
    // here if it was not.
    ASSERT_EQ(loose->slot(), slot);
    EXPECT_FALSE(ObjectPool::IsSpawned(loose));
    EXPECT_EQ(ObjectPool::CountSpawned(templ), 0);
    EXPECT_TRUE(ObjectPool::GetSpawned(templ).empty());
    const engine::Handle<engine::GameObject> handle(loose);
    ObjectPool::Recycle(loose);
    RunFrames(1);
    EXPECT_FALSE(handle) << "an object the pool did not hand out is destroyed";
    // The copy was the pool's only one, so a count of 1 would mean that the foreign object had
    // been taken in.
    EXPECT_EQ(ObjectPool::CountPooled(templ), 0);
}

}  // namespace
