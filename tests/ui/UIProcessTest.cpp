#include "UiTest.h"

#include "core/GameStatistics.h"
#include "platform/engine/GameObject.h"
#include "ui/UIProcess.h"

namespace {
class UIProcessTest : public UiTest {
protected:
    UIProcess& AddBar(int marks) {
        auto* bar = engine::GameObject::Create("Process")->AddComponent<UIProcess>();
        for (int i = 0; i < marks; ++i) {
            engine::GameObject* mark = engine::GameObject::Create("Complete" + std::to_string(i));
            mark->SetActive(false);
            bar->checkPointComplete.emplace_back(mark);
        }
        return *bar;
    }
    static bool Shown(const UIProcess& bar, std::size_t i) { return bar.checkPointComplete[i]->activeSelf(); }
};

TEST_F(UIProcessTest, SetStarWithoutBarDoesNothing) {
    UIProcess::SetStar(0);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UIProcessTest, SetStarShowsMarkInsideTheList) {
    UIProcess& bar = AddBar(3);
    bar.isUpdateStars = false;
    UIProcess::SetStar(1);
    UIProcess::SetStar(3);
    UIProcess::SetStar(-1);
    EXPECT_FALSE(Shown(bar, 0));
    EXPECT_TRUE(Shown(bar, 1));
    EXPECT_FALSE(Shown(bar, 2));
}

TEST_F(UIProcessTest, SetStarIsIgnoredWhileMarksFollowTheStarCount) {
    UIProcess& bar = AddBar(3);
    UIProcess::SetStar(0);
    EXPECT_FALSE(Shown(bar, 0));
}

TEST_F(UIProcessTest, StarCountShowsMarksUpToIt) {
    UIProcess& bar = AddBar(3);
    GameStatistics::SetStars(2);
    EXPECT_TRUE(Shown(bar, 0));
    EXPECT_TRUE(Shown(bar, 1));
    EXPECT_FALSE(Shown(bar, 2));
    GameStatistics::SetTotalProcess(1.0f);
    EXPECT_FALSE(Shown(bar, 0));
    EXPECT_EQ(UIProcess::currentCheckPoint, -1);
}
}  // namespace
