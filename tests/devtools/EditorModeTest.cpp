#include "DevtoolsTest.h"

#include "devtools/DebugMode.h"
#include "devtools/EditorMode.h"
#include "platform/engine/GameObject.h"

namespace {
class EditorModeTest : public DevtoolsTest {
protected:
    void SetUp() override {
        DevtoolsTest::SetUp();
        listening = EditorMode::EditorModeChanged.Add([this](EditorModeType type) { heard.push_back(type); });
    }

    std::vector<EditorModeType> heard;
    engine::Subscription listening;
};

TEST_F(EditorModeTest, AnnouncesOnlyChanges) {
    EditorMode::SetEditType(EditorModeType::None);
    EditorMode::SetEditType(EditorModeType::Preview);
    EditorMode::SetEditType(EditorModeType::Preview);
    EditorMode::SetEditType(EditorModeType::Editor);
    EditorMode::SetEditType(EditorModeType::None);
    EXPECT_EQ(heard, (std::vector<EditorModeType>{EditorModeType::Preview, EditorModeType::Editor,
                                                  EditorModeType::None}));
    EXPECT_EQ(EditorMode::EditType(), EditorModeType::None);
}

TEST_F(EditorModeTest, StoresAnnouncedModeUnderObjectName) {
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    EditorMode::SetEditType(EditorModeType::Preview);
    EXPECT_EQ(engine::Preferences::GetInt("PreviewSwitch", -1), 1);
}

TEST_F(EditorModeTest, RestoresStoredModeOnFirstFrame) {
    engine::Preferences::SetInt("PreviewSwitch", 1);
    engine::GameObject::Create("PreviewSwitch")->AddComponent<EditorMode>();
    RunFrames(1);
    EXPECT_EQ(EditorMode::editType, EditorModeType::Preview);
    EXPECT_EQ(heard, (std::vector<EditorModeType>{EditorModeType::Preview}));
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
    DebugMode::SetOn(false);
    EXPECT_EQ(EditorMode::editType, EditorModeType::None);
    EXPECT_EQ(engine::Preferences::GetInt("PreviewSwitch", -1), 0);
}
}  // namespace
