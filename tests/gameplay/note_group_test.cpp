/*
 * Exercises a group of notes from its data record to its return to the pool: filling, placing,
 * lane layout, contact search, linking and recycling. The fixture makes an inactive template and a
 * pool for groups and another for notes, and the tests that need live objects spawn them from
 * there. A note gets its lane and type before it is added, because the group places it by that
 * lane. Recycling is checked by asking the pool whether an object is still handed out.
 */
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteGroup.h"
#include "gameplay/NoteGroupComponent.h"
#include "gameplay/ObjectPool.h"
#include "level/LevelMaths.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"

#include <glm/geometric.hpp>

namespace {

class NoteGroupTest : public GameTest {
protected:
    engine::GameObject* groupTemplate = nullptr;
    engine::GameObject* noteTemplate = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        groupTemplate = engine::GameObject::Create("Group");
        groupTemplate->AddComponent<NoteGroupComponent>();
        groupTemplate->SetActive(false);
        noteTemplate = engine::GameObject::Create("Note");
        noteTemplate->AddComponent<NoteComponent>();
        noteTemplate->SetActive(false);
        // Two groups and four notes cover what a single test takes out at once. The false leaves
        // the waiting copies switched off until a spawn.
        ObjectPool::CreatePool(groupTemplate, 2, false);
        ObjectPool::CreatePool(noteTemplate, 4, false);
    }

    NoteGroupComponent* SpawnGroup() {
        return ObjectPool::Spawn(groupTemplate)->GetComponent<NoteGroupComponent>();
    }
    NoteComponent* SpawnNote(int lane, NoteObjectType type) {
        auto* note = ObjectPool::Spawn(noteTemplate)->GetComponent<NoteComponent>();
        // Must be filled before AddNote, which takes no lane of its own.
        note->info = NoteInfo(lane, type);
        return note;
    }
};

TEST_F(NoteGroupTest, GroupRecordKeepsTheNoteAndTakesOneObjectPerFilledLane) {
    NoteObjectData note;
    note.index = 7;
    note.atTime = 3.5f;
    // The place in this list is the lane. Lanes 1, 3 and 4 are filled, so three objects come out
    // in lane order, each keeping its lane number as x: the second object has x 3, not 1.
    note.objectTypes = {NoElement, NoteObjectType::X1D, NoElement, NoteObjectType::O1S, NoteObjectType::X1};
    const NoteGroup group(note);
    EXPECT_EQ(group.index, 7);
    EXPECT_FLOAT_EQ(group.atTime, 3.5f);
    ASSERT_EQ(group.noteObjects.size(), 3u);
    EXPECT_EQ(group.noteObjects[0].spawnPosition, glm::ivec2(1, 0));
    EXPECT_EQ(group.noteObjects[0].type, NoteObjectType::X1D);
    EXPECT_EQ(group.noteObjects[1].spawnPosition, glm::ivec2(3, 0));
    EXPECT_EQ(group.noteObjects[2].type, NoteObjectType::X1);
}

TEST_F(NoteGroupTest, SetInfoPlacesTheGroupHiddenAndDoActionShowsIt) {
    NoteGroupComponent* group = SpawnGroup();
    // Leaves an old contact behind, so that the checks below prove SetInfo clears the list and the
    // height of a group used before.
    group->AddContactPos(1.0f);
    NoteGroup info;
    info.position = glm::vec3(1.0f, 2.0f, 30.0f);
    info.angle = glm::vec3(0.0f, 90.0f, 0.0f);
    // The second argument is added to the record's position: z becomes 30 + 5 = 35, with x and y
    // unchanged.
    group->SetInfo(info, glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_FALSE(group->gameObject().activeSelf());
    EXPECT_TRUE(group->ContactList.empty());
    EXPECT_FLOAT_EQ(group->contactHeight, NoteGroupComponent::NoContact);
    EXPECT_LT(glm::distance(group->transform().position(), glm::vec3(1.0f, 2.0f, 35.0f)), 1e-4f);
    group->SetState(ObjectState::DoAction);
    EXPECT_TRUE(group->gameObject().activeSelf());
}

TEST_F(NoteGroupTest, NotesSitInTheirLanesAndTheFirstContactableOneIsFound) {
    NoteGroupComponent* group = SpawnGroup();
    // An empty group answers with -1 and null instead of failing, so callers have to expect both.
    EXPECT_EQ(group->MainNoteType(), -1);
    EXPECT_EQ(group->GetMainNoteComponent(), nullptr);
    EXPECT_EQ(group->FindContactableColumn(), nullptr);
    NoteComponent* high = SpawnNote(0, static_cast<NoteObjectType>(250));
    NoteComponent* diamond = SpawnNote(3, NoteObjectType::X1D);
    group->AddNote(*high, glm::vec3(0.0f));
    group->AddNote(*diamond, glm::vec3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(diamond->transform().parent(), &group->transform());
    EXPECT_FLOAT_EQ(diamond->transform().localPosition().x, LevelMaths::GetLocalPositionX(3.0f));
    EXPECT_FLOAT_EQ(diamond->transform().localPosition().y, 0.5f);
    // A note that can't be contacted still counts as the main one; only the contact search passes
    // over it.
    EXPECT_EQ(group->MainNoteType(), 250);
    EXPECT_EQ(group->FindContactableColumn(), diamond) << "types above 199 are never contacted";
    EXPECT_TRUE(group->Contactable(1.0f));
    // A recorded contact at 1.0 refuses another at 1.0 but leaves 2.0 open.
    group->AddContactPos(1.0f);
    EXPECT_FALSE(group->Contactable(1.0f));
    EXPECT_TRUE(group->Contactable(2.0f));
}

TEST_F(NoteGroupTest, ClearLinkUnlinksOnlyNeighboursThatPointBack) {
    NoteGroupComponent* middle = SpawnGroup();
    NoteGroupComponent* other = SpawnGroup();
    middle->forwardNoteGroup = other;
    middle->backNoteGroup = other;
    other->backNoteGroup = middle;
    // Both links of the middle group lead to this one, but only its back link leads to the middle.
    // Its forward link points at itself, so clearing it too would show up below.
    other->forwardNoteGroup = other;
    middle->ClearLink();
    EXPECT_EQ(other->backNoteGroup.Get(), nullptr);
    EXPECT_EQ(other->forwardNoteGroup.Get(), other) << "a link elsewhere stays";
    EXPECT_EQ(middle->forwardNoteGroup.Get(), nullptr);
    EXPECT_EQ(middle->backNoteGroup.Get(), nullptr);
}

TEST_F(NoteGroupTest, GCNotesRecyclesNotesThatHaveNotEndedAndTheGroup) {
    NoteGroupComponent* group = SpawnGroup();
    NoteComponent* live = SpawnNote(1, NoteObjectType::X1);
    NoteComponent* passed = SpawnNote(2, NoteObjectType::X1);
    group->AddNote(*live, glm::vec3(0.0f));
    group->AddNote(*passed, glm::vec3(0.0f));
    live->SetState(ObjectState::Init);
    passed->SetState(ObjectState::Done);
    // The ended note stays handed out, yet the group drops it from its list along with the live
    // one and keeps no hold on it.
    group->GCNotes();
    EXPECT_FALSE(ObjectPool::IsSpawned(&live->gameObject()));
    EXPECT_TRUE(ObjectPool::IsSpawned(&passed->gameObject())) << "an ended note recycles itself";
    EXPECT_FALSE(ObjectPool::IsSpawned(&group->gameObject()));
    EXPECT_TRUE(group->notes.empty());
}

TEST_F(NoteGroupTest, UpdateChillStateCopiesTheGroupStateToEveryNote) {
    NoteGroupComponent* group = SpawnGroup();
    NoteComponent* first = SpawnNote(1, NoteObjectType::X1);
    NoteComponent* second = SpawnNote(2, NoteObjectType::X1);
    group->AddNote(*first, glm::vec3(0.0f));
    group->AddNote(*second, glm::vec3(0.0f));
    group->SetState(ObjectState::DoAction);
    // Comes after SetState because it hands on the state the group holds at the time of the call.
    group->UpdateChillState();
    EXPECT_EQ(first->State(), ObjectState::DoAction);
    EXPECT_EQ(second->State(), ObjectState::DoAction);
}

}  // namespace
