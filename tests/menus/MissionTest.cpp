// Mission rows and loot-box records: the progress a row shows and the
// completion of box contents from the item database.
#include "menus/missions/LootBoxesDatas.h"
#include "menus/missions/MissionUI.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "tests/ui/UiTest.h"
#include "ui/Theme.h"

namespace {

// Checks two things that share no state: what a mission row shows for given counts, and how a
// loot-box catalogue completes its items from its database. Row builds a bare row under the root
// and wires its widgets by hand; the test then fills it, lets the figure count up and reads the
// result. The loot-box test works on plain records and builds no scene.
class MissionTest : public UiRootTest {
protected:
    MissionUI& Row() {
        auto* rect = engine::UiBuilder::Node(*root, "Mission");
        auto* row = rect->gameObject().AddComponent<MissionUI>();
        row->description = engine::UiBuilder::Label(*engine::UiBuilder::Node(*rect, "Description"), Theme::Text(Theme::Type::Body));
        row->processStatus = engine::UiBuilder::Label(*engine::UiBuilder::Node(*rect, "Status"), Theme::Text(Theme::Type::Body));
        row->processSlider = engine::UiBuilder::Bar(*engine::UiBuilder::Node(*rect, "Bar"), Theme::Bar(Theme::Color::accent));
        row->clampButton = engine::UiBuilder::TextButton(*rect, "Claim", Theme::Button(Theme::Color::accent)).button;
        row->skipButton = engine::UiBuilder::TextButton(*rect, "Skip", Theme::Button(Theme::Color::quiet)).button;
        return *row;
    }
};

TEST_F(MissionTest, ProgressCountsWholeStepsWithinNoughtAndAHundred) {
    struct Case {
        int count, stepValue, currentStep;
        bool canSkip;
        const char* shown;
        bool claim, skip;
    };
    // The figure is whole steps times currentStep, held between 0 and 100 %: 4 / 5 gives 0, -10 /
    // 5 gives -2 and shows 0 %, and 12 / 5 gives 2, times 3 is 6 and shows 100 %. Claim goes with
    // 100 %, skip with an unfinished mission that allows it.
    const Case cases[] = {
        {7, 5, 1, false, "100%", true, false},  // 7 / 5 is one whole step
        {4, 5, 1, true, "0%", false, true},
        {4, 5, 1, false, "0%", false, false},
        {12, 5, 3, false, "100%", true, false},  // 2 x 3 would be 600 %
        {-10, 5, 1, true, "0%", false, true},    // a broken count never shows below nought
        {9, 0, 1, false, "0%", false, false},    // no step size, no progress
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " / " << c.stepValue << " x " << c.currentStep);
        // A new row for each case, so no text or button state carries over from the one before.
        MissionUI& row = Row();
        MissionData mission;
        mission.description = "Play songs";
        mission.count = c.count;
        mission.stepValue = c.stepValue;
        mission.currentStep = c.currentStep;
        mission.canSkip = c.canSkip;
        row.FillData(mission);
        // The shown figure runs up to its value over CountSeconds and is final only after that.
        RunSeconds(MissionUI::CountSeconds + 0.1);
        EXPECT_EQ(row.processStatus->text, c.shown);
        EXPECT_GE(row.processSlider->value(), 0.0f);
        EXPECT_LE(row.processSlider->value(), 1.0f);
        EXPECT_EQ(row.clampButton->gameObject().activeSelf(), c.claim);
        EXPECT_EQ(row.skipButton->gameObject().activeSelf(), c.skip);
        EXPECT_EQ(row.description->text, "Play songs");
    }
}

TEST(LootBoxes, ItemsAreCompletedFromTheDatabaseByTheirIds) {
    LootBoxesDatas catalogue;
    EXPECT_FALSE(catalogue.AutoFill()) << "no database";
    // The record with an empty id must not serve items whose id is not found: "lost" ends with no
    // description, not with "no id".
    catalogue.database = {{"gem_pack", LootBoxesItemID::Diamond, nullptr, "A pack of diamonds"},
                          {"", LootBoxesItemID::Song, nullptr, "no id"}};
    auto known = std::make_shared<LootBoxesItem>();
    known->id = "gem_pack";
    auto unknown = std::make_shared<LootBoxesItem>();
    unknown->id = "lost";
    unknown->type = LootBoxesItemID::Song;
    unknown->description = "old text";
    auto box = std::make_shared<LootBoxes>();
    box->rewardItems = {known, unknown};
    box->type = LootBoxesType::BaseOnRate;
    box->animateDuration = 3.0f;
    catalogue.list = {box};
    // True although one of the two items has no record; that item loses its old description.
    EXPECT_TRUE(catalogue.AutoFill());
    EXPECT_EQ(known->type, LootBoxesItemID::Diamond);
    EXPECT_EQ(known->description, "A pack of diamonds");
    EXPECT_EQ(unknown->description, "");
    EXPECT_EQ(unknown->type, LootBoxesItemID::Song) << "an unknown id keeps its type";
    const auto copy = box->Copy();
    EXPECT_EQ(copy->type, LootBoxesType::BaseOnRate);
    // The items are shared pointers, so equal lists mean that the copy holds the same item
    // objects. The duration is not carried over: 3.0 in the box, 1.0 in the copy.
    EXPECT_EQ(copy->rewardItems, box->rewardItems);
    EXPECT_EQ(copy->animateDuration, 1.0f);
}

}  // namespace
