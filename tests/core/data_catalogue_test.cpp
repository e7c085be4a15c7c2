/*
 * Pins down how a BallDatas list answers questions and changes itself: which entry is current,
 * which ones pass a lock, price or use filter, what goes into a save and comes back from it, and
 * how indexes, ids and prices are recomputed. A test fills the list through the fixture, adjusts
 * the shared entries directly, calls BallDatas and reads the same entries back. Some calls leave
 * state behind that the next call in the same test depends on.
 */
#include "core/BallDatas.h"
#include "tests/support/GameTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Velora::Data::BallData;
using Velora::Data::ItemSave;

namespace {

class DataCatalogue : public GameTest {
protected:
    // The index is the list size before the push, so entries get 0, 1, 2 in the order they are
    // added. The returned pointer shares the object held by the list, which lets a test change an
    // entry after adding it and compare results by identity.
    std::shared_ptr<BallData> Add(const std::string& id, UnlockType type = UnlockType::Coin, bool unlocked = false,
                                  int price = 0) {
        auto ball = std::make_shared<BallData>(static_cast<int>(balls.list.size()), id, "Ball " + id, "", false,
                                               unlocked, false, price, type);
        balls.list.push_back(ball);
        return ball;
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& b : balls.list) ids.push_back(b->id);
        return ids;
    }

    BallDatas balls;
};

ItemSave Saved(const std::string& id, bool unlocked, bool selected, int count = 0, int pay = 0) {
    ItemSave item;
    item.id = id;
    item.isUnlocked = unlocked;
    item.isSelected = selected;
    item.count = count;
    item.unlockPay = pay;
    return item;
}

}  // namespace

TEST_F(DataCatalogue, CurrentWithoutASelectionTakesAndMarksTheFirstEntry) {
    const auto a = Add("a");
    Add("b");
    EXPECT_EQ(balls.Current(), a);
    EXPECT_TRUE(a->isUnlocked);
    EXPECT_TRUE(a->isSelected);
}

TEST_F(DataCatalogue, CurrentPrefersTheFirstSelectedUnlockedEntry) {
    Add("a");
    const auto b = Add("b", UnlockType::Coin, true);
    const auto c = Add("c", UnlockType::Coin, false);
    c->isSelected = true;  // locked: not a selection
    b->isSelected = true;
    EXPECT_EQ(balls.Current(), b);
    // An empty list has no first entry to fall back on, so the answer is null.
    EXPECT_EQ(BallDatas().Current(), nullptr);
}

TEST_F(DataCatalogue, SettingCurrentMovesTheFlagAndAnnouncesOnlyARealChange) {
    const auto a = Add("a", UnlockType::Default, true);
    const auto b = Add("b", UnlockType::Default, true);
    int announced = 0;
    std::shared_ptr<BallData> heard;
    std::size_t unlockedHeard = 0;
    auto sub = BallDatas::OnChanged.Add([&](const auto& current, const auto& unlocked) {
        ++announced;
        heard = current;
        unlockedHeard = unlocked.size();
    });
    balls.SetCurrent(a);
    // Entry a is already current here, so the count stays at 1.
    balls.SetCurrent(a);
    EXPECT_EQ(announced, 1);
    balls.SetCurrent(b);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(heard, b);
    EXPECT_EQ(unlockedHeard, 2u);
    EXPECT_FALSE(a->isSelected);
    EXPECT_TRUE(b->isSelected);
    balls.SetCurrent(nullptr);
    EXPECT_EQ(announced, 2) << "clearing the selection is not announced";
    EXPECT_FALSE(b->isSelected);
}

TEST_F(DataCatalogue, QueriesFilterByLockAndUse) {
    const auto a = Add("a", UnlockType::Default, true);
    a->count = 3;
    const auto b = Add("b", UnlockType::Coin, true);
    b->unlockPrice = -1;  // a negative price hides an entry from the unlocked list
    const auto c = Add("c", UnlockType::Coin, false, 150);
    const auto d = Add("d", UnlockType::Coin, false, 250);
    Add("e", UnlockType::Ads, false, 1);
    // Entry a passes with price 0 and b is dropped for its price of -1, yet b still counts as a
    // new unlock below because its count is 0.
    EXPECT_EQ(balls.unlockedList(), BallDatas::List({a}));
    EXPECT_EQ(balls.newUnlockedList(), BallDatas::List({b}));
    EXPECT_TRUE(balls.hasNewUnlock());
    EXPECT_EQ(balls.favoriteId(), "a");
    EXPECT_EQ(balls.GetNotUnlockedList(UnlockType::Coin), BallDatas::List({c, d}));
    // Of the coin entries, the 150 one fits a budget of 200 and the 250 one does not. With 300
    // below both fit, and the earlier, cheaper c is returned.
    EXPECT_EQ(balls.GetNewUnlockList(UnlockType::Coin, 200), BallDatas::List({c}));
    EXPECT_EQ(balls.GetNewUnlock(UnlockType::Coin, 300, false), c);
    EXPECT_EQ(balls.GetNewUnlock(UnlockType::Ads, 0, false), nullptr);
    EXPECT_EQ(balls.NextUnlock(0), b);
    EXPECT_EQ(balls.NextUnlock(1), nullptr);
    EXPECT_EQ(balls.Find("d"), d);
    EXPECT_EQ(balls.Find("D"), nullptr) << "ids match exactly";
}

TEST_F(DataCatalogue, RandomPicksNeedTwoCandidates) {
    Add("a", UnlockType::Default, true)->isSelected = true;
    Add("b", UnlockType::Default, true);
    Add("c", UnlockType::Coin, false);
    // The selected entry a is left out, which leaves b alone, and a single candidate is not enough
    // for a draw.
    EXPECT_EQ(balls.GetRandom(true), nullptr) << "one unlocked, unselected entry";
    Add("d", UnlockType::Coin, false);
    // Entries c and d make two locked candidates. The result is random, so the checks test a
    // property of the pick and not which one it is.
    const auto picked = balls.GetRandom(false);
    ASSERT_NE(picked, nullptr);
    EXPECT_FALSE(picked->isUnlocked);
    const auto other = balls.GetRandom(*balls.list[0]);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->id, "a");
    EXPECT_EQ(balls.GetUnlockedRandom(), BallDatas::List({balls.list[0]})) << "without useRandom: the current one";
    balls.useRandom = true;
    ASSERT_EQ(balls.GetUnlockedRandom().size(), 1u);
    EXPECT_TRUE(balls.GetUnlockedRandom().front()->isUnlocked);
}

// The order of the calls is part of the test, because a successful pick is remembered: a makes way
// for b, and c for d.
TEST_F(DataCatalogue, SuggestionsRememberTheLastCheck) {
    Add("a", UnlockType::Default, true);
    Add("b", UnlockType::Default, true);
    const auto c = Add("c", UnlockType::Coin, false, 100);
    const auto d = Add("d", UnlockType::Coin, false, 100);
    EXPECT_EQ(balls.GetSuggestionByCount(false)->id, "a") << "first unlocked unused entry";
    EXPECT_EQ(balls.GetSuggestionByCount(true)->id, "b");
    EXPECT_EQ(balls.GetCanUnlock(UnlockType::Coin, 100, false, false), c);
    EXPECT_EQ(balls.GetCanUnlock(UnlockType::Coin, 100, false, true), d) << "another than the last, still locked";
    EXPECT_EQ(balls.GetCanUnlock(UnlockType::Coin, 50, false, false), nullptr);
    // The failed lookup at 50 must leave d as the remembered pick; then c is the sole candidate
    // left and the random result can be predicted.
    EXPECT_EQ(balls.GetCanUnlock(UnlockType::Coin, 100, true, false), c) << "random excludes the last check";
}

TEST_F(DataCatalogue, SaveListKeepsUnlockedAndPartlyPaidEntries) {
    const auto a = Add("a", UnlockType::Default, true);
    a->isSelected = true;
    a->count = 4;
    // Still locked, but one payment has been made, so the entry has progress to lose; c has
    // neither and is skipped.
    Add("b", UnlockType::Ads, false)->unlockPay = 1;
    Add("c", UnlockType::Coin, false);
    const auto saved = balls.itemSaveList();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, "a");
    EXPECT_TRUE(saved[0].isSelected);
    EXPECT_EQ(saved[0].count, 4);
    EXPECT_EQ(saved[1].id, "b");
    EXPECT_FALSE(saved[1].isUnlocked);
    EXPECT_EQ(saved[1].unlockPay, 1);
    EXPECT_EQ(saved[1].name, "") << "only the saved part travels";
}

TEST_F(DataCatalogue, MergingSavedItemsNeverClearsAFlag) {
    const auto a = Add("a", UnlockType::Default, true);
    a->isSelected = true;
    const auto b = Add("b");
    // The records for a and b carry false flags, which must not undo what the catalogue already
    // grants, while the values 7 and 2 are taken over. The record "gone" is marked selected, yet
    // it matches no entry and so cannot take the selection from a.
    balls.ConvertToData({Saved("a", false, false, 7, 0), Saved("b", false, false, 0, 2), Saved("gone", true, true)});
    EXPECT_TRUE(a->isSelected);
    EXPECT_TRUE(a->isUnlocked);
    EXPECT_EQ(a->count, 7);
    EXPECT_EQ(b->unlockPay, 2);
    EXPECT_EQ(balls.list.size(), 2u) << "unknown ids are dropped";
}

TEST_F(DataCatalogue, ThePlayersSavedSelectionWinsOverAPreset) {
    const auto preset = Add("preset", UnlockType::Default, true);
    preset->isSelected = true;
    const auto chosen = Add("chosen", UnlockType::Coin, false, 100);
    EXPECT_EQ(balls.Current(), preset);
    balls.ConvertToData({Saved("chosen", true, true)});
    // The preset stands earlier in the list, so if its flag stayed set, the first-selected rule
    // would return it in place of chosen.
    EXPECT_EQ(balls.Current(), chosen);
    EXPECT_FALSE(preset->isSelected);
}

TEST_F(DataCatalogue, UpdateIndexIsStableAndDense) {
    Add("five")->index = 5;
    Add("first2")->index = 2;
    Add("second2")->index = 2;
    Add("five")->index = 9;
    // Sorting the indexes 5, 2, 2, 9 puts the two equal ones first in their added order, then the
    // entries are renumbered 0 to 3. Both entries with the id "five" stay in the list, and the
    // shared id is reported in two error lines.
    balls.UpdateIndex();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"first2", "second2", "five", "five"}));
    for (std::size_t i = 0; i < balls.list.size(); ++i) EXPECT_EQ(balls.list[i]->index, static_cast<int>(i));
    EXPECT_TRUE(std::count_if(errorLines.begin(), errorLines.end(),
                              [](const std::string& l) { return l.find("five is Duplicated") != std::string::npos; }) == 2);
}

TEST_F(DataCatalogue, UpdateIdByNameMakesIdsFromNames) {
    Add("x")->name = "Rock 'n' Roll";
    balls.UpdateIdByName();
    EXPECT_EQ(balls.list[0]->id, "Rock_n_Roll");
    EXPECT_TRUE(HasLog("Update Id By Name"));
}

TEST_F(DataCatalogue, UnlockAllTwiceLeavesOnlyTheFirstOpen) {
    Add("a");
    Add("b", UnlockType::Coin, true);
    Add("c");
    balls.UnlockAll();
    for (const auto& b : balls.list) EXPECT_TRUE(b->isUnlocked);
    // When nothing is locked any more, the call works the other way round. Entry b began unlocked
    // and still ends up locked, so the earlier state is not remembered.
    balls.UnlockAll();
    EXPECT_TRUE(balls.list[0]->isUnlocked);
    EXPECT_FALSE(balls.list[1]->isUnlocked);
    EXPECT_FALSE(balls.list[2]->isUnlocked);
}

TEST_F(DataCatalogue, PriceCurves) {
    const struct {
        UnlockType type;
        int price;
    } expected[] = {
        {UnlockType::Default, 0}, {UnlockType::Star, 1},  {UnlockType::Coin, 100}, {UnlockType::Star, 5},
        {UnlockType::Coin, 200},  {UnlockType::Coin, 300}, {UnlockType::Coin, 300}, {UnlockType::Ads, 3},
        {UnlockType::Ads, 5},     {UnlockType::Ads, 5},
    };
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "x" + text.
    for (const auto& e : expected) Add(std::string("x").append(std::to_string(balls.list.size())), e.type, true, 77);
    // The entries come in unlocked at a price of 77, so a correct result shows that both values
    // were rewritten. A star price does not follow from the position alone: position 3 costs 5
    // here and 6 in the all-star list of the next test.
    balls.UpdateCost(0);
    for (std::size_t i = 0; i < balls.list.size(); ++i) {
        EXPECT_EQ(balls.list[i]->unlockPrice, expected[i].price) << "position " << i;
        EXPECT_EQ(balls.list[i]->isUnlocked, expected[i].type == UnlockType::Default) << "position " << i;
    }
    EXPECT_TRUE(HasLog("UPDATE COST BallData"));
    // The final x2 is the id of the entry at position 2, not a multiplier.
    EXPECT_TRUE(HasLog("2 Coin 100 x2"));
}

TEST_F(DataCatalogue, StarPricesOnlyPastTheFreePositions) {
    for (int i = 0; i < 4; ++i) Add("s" + std::to_string(i), UnlockType::Star);
    balls.UpdateCost(0);
    EXPECT_EQ(balls.list[0]->unlockPrice, 0);
    EXPECT_EQ(balls.list[1]->unlockPrice, 1);
    EXPECT_EQ(balls.list[2]->unlockPrice, 3);
    EXPECT_EQ(balls.list[3]->unlockPrice, 6);
    // The prices are computed afresh, and the position equal to the argument is still free. With 2
    // free as well, position 3 drops from 6 to 4.
    balls.UpdateCost(2);
    EXPECT_EQ(balls.list[2]->unlockPrice, 0);
    EXPECT_EQ(balls.list[3]->unlockPrice, 4);
}

TEST_F(DataCatalogue, ResetDropsOwnSongsAndClearsProgress) {
    const auto a = Add("a", UnlockType::Default, true);
    a->isSelected = true;
    a->count = 3;
    a->countHit = 2;
    a->unlockPay = 1;
    a->isSuggestion = true;
    Add("mine", UnlockType::Local, true);
    EXPECT_EQ(balls.Current(), a);
    balls.ResetData();
    // The Local entry is removed from the list, while the other stays with its progress cleared; a
    // is locked again even though its type is Default.
    EXPECT_EQ(Ids(), std::vector<std::string>{"a"});
    EXPECT_EQ(a->count + a->countHit + a->unlockPay, 0);
    EXPECT_FALSE(a->isSelected || a->isUnlocked || a->isSuggestion);
}
