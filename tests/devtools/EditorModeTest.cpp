/*
 * Tests the editor mode, one program-wide value that is None, Preview or Editor. SetEditType
 * announces a change to subscribers, and an EditorMode component reacts to it by storing the value
 * under its object's name and updating its toggle and group. In its first frame the component
 * restores the stored value, but only while developer mode is on. When developer mode goes off, a
 * living component sets the value back to None.
 */
#include "DevtoolsTest.h"

#include "devtools/DebugMode.h"
#include "devtools/EditorMode.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Toggle.h"

namespace {
// Records each announcement in order, so that a test can check both what was announced and what
// was not.
class EditorModeTest : public DevtoolsTest {
protected:
    void SetUp() override {
        DevtoolsTest::SetUp();
        listening = EditorMode::EditorModeChanged.Add([this](EditorModeType type) { heard.push_back(type); });
    }

    std::vector<EditorModeType> heard;
    // Declared after the list, so it is destroyed first and its callback does not outlive the list
    // it writes to.
    engine::Subscription listening;
};

TEST_F(EditorModeTest, AnnouncesOnlyChanges) {
    EditorMode::SetEditType(EditorModeType::None);
    EditorMode::SetEditType(EditorModeType::Preview);
    EditorMode::SetEditType(EditorModeType::Preview);
    EditorMode::SetEditType(EditorModeType::Editor);
    EditorMode::SetEditType(EditorModeType::None);
    // Five calls give three announcements: the opening None equals the starting value, and the
    // second Preview repeats the first.
    EXPECT_EQ(heard, (std::vector<EditorModeType>{EditorModeType::Preview, EditorModeType::Editor,
                                                  EditorModeType::None}));
    EXPECT_EQ(EditorMode::EditType(), EditorModeType::None);
}

TEST_F(EditorModeTest, StoresAnnouncedModeUnderObjectName) {
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    EditorMode::SetEditType(EditorModeType::Preview);
    // Preview is stored as 1; the default of -1 would show that nothing was written.
    EXPECT_EQ(engine::Preferences::GetInt("PreviewSwitch", -1), 1);
}

TEST_F(EditorModeTest, RestoresStoredModeOnFirstFrame) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    // Must come before the component's first frame, since the stored value is ignored while
    // developer mode is off.
    DebugMode::SetOn(true);
    engine::Preferences::SetInt("PreviewSwitch", 1);
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    RunFrames(1);
    EXPECT_EQ(EditorMode::editType, EditorModeType::Preview);
    EXPECT_EQ(heard, (std::vector<EditorModeType>{EditorModeType::Preview}));
}

// A stored preview left over from a developer session must not block a player's steering.
TEST_F(EditorModeTest, StoredPreviewIsIgnoredOutsideDeveloperMode) {
    engine::Preferences::SetInt("PreviewSwitch", 1);
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    RunFrames(1);
    EXPECT_EQ(EditorMode::editType, EditorModeType::None);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EditorModeTest, ToggleAndGroupFollowTheValue) {
    engine::GameObject* object = engine::GameObject::Create("PreviewSwitch");
    auto* mode = object->AddComponent<EditorMode>();
    auto* toggle = engine::GameObject::Create("PreviewModeToggle")->AddComponent<engine::Toggle>();
    engine::GameObject* group = engine::GameObject::Create("PreviewTools");
    mode->PreviewModeToggle = toggle;
    mode->EditModeGroup.emplace_back(group);
    // The first frame brings the group in line with the current value, which is None, and so hides
    // it.
    RunFrames(1);
    EXPECT_FALSE(group->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_EQ(EditorMode::editType, EditorModeType::Preview);
    EXPECT_TRUE(group->activeSelf());
    EditorMode::SetEditType(EditorModeType::Editor);
    // The toggle stands for Preview alone, while the group is shown for Preview and Editor both.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(group->activeSelf());
    EditorMode::SetEditType(EditorModeType::None);
    EXPECT_FALSE(group->activeSelf());
    // Moving to Editor switches the toggle off from code. That must not count as the user leaving
    // Preview, or an extra None would appear before Editor.
    EXPECT_EQ(heard, (std::vector<EditorModeType>{EditorModeType::Preview, EditorModeType::Editor,
                                                  EditorModeType::None}));
}

TEST_F(EditorModeTest, EndedSwitchNoLongerHearsDeveloperMode) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    engine::GameObject* object = engine::GameObject::Create("PreviewSwitch");
    object->AddComponent<EditorMode>();
    DebugMode::SetOn(true);
    EditorMode::SetEditType(EditorModeType::Preview);
    engine::GameObject::Destroy(object);
    // Once this frame has passed the component is gone, and with it the reaction that would set
    // the mode back to None.
    RunFrames(1);
    DebugMode::SetOn(false);
    EXPECT_EQ(EditorMode::editType, EditorModeType::Preview);
}

TEST_F(EditorModeTest, StoredValueOutOfRangeCountsAsNone) {
    engine::Preferences::SetInt("PreviewSwitch", 77);
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    RunFrames(1);
    EXPECT_EQ(EditorMode::editType, EditorModeType::None);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EditorModeTest, DeveloperModeOffFallsBackToNone) {
    if (!DebugMode::developerBuild) GTEST_SKIP() << "developer mode stays shut in a release build";
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    EditorMode::SetEditType(EditorModeType::Preview);
    DebugMode::SetOn(true);
    EXPECT_EQ(EditorMode::editType, EditorModeType::Preview);
    // No frame is run in this test, so the component must hear developer mode from the moment it
    // is added.
    DebugMode::SetOn(false);
    EXPECT_EQ(EditorMode::editType, EditorModeType::None);
    // The fallback is stored too, so the next start does not bring the preview back.
    EXPECT_EQ(engine::Preferences::GetInt("PreviewSwitch", -1), 0);
}
}  // namespace
