#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "tests/core/data_test_kit.h"
#include "ui/UIToast.h"

#include <gtest/gtest.h>

namespace {

class DataCoin : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        engine::GameObject* counter = engine::GameObject::Create("CoinCounter");
        number = counter->AddComponent<UITextNumber>();
        coins = counter->AddComponent<CoinManager>();
        coins->number = number;
        icon = engine::GameObject::Create("CoinIcon");
        coins->defaultTarget = icon;
        engine::GameObject::Create("Toast")->AddComponent<UIToast>();
        DataManager::UserData().SetTotalCoin(100);
    }
    void WithParticles(float lifetime) {
        CoinManager::Particles particles;
        particles.startLifetime = lifetime;
        particles.emit = [this](int count, engine::Transform& from, engine::Transform* to) {
            emitted = count;
            emittedFrom = &from;
            emittedTo = to;
        };
        coins->particle = particles;
    }

    UITextNumber* number = nullptr;
    CoinManager* coins = nullptr;
    engine::GameObject* icon = nullptr;
    int emitted = 0;
    engine::Transform* emittedFrom = nullptr;
    engine::Transform* emittedTo = nullptr;
};

}  // namespace

TEST_F(DataCoin, AddingNothingShowsTheTotalAtOnce) {
    CoinManager::Add(0);
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(number->text(), "100");
}

TEST_F(DataCoin, SpendingIsBookedAndShownAtOnceWithoutParticles) {
    WithParticles(2.0f);
    CoinManager::Add(-50, &icon->transform());
    EXPECT_EQ(CoinManager::totalCoin(), 50);
    EXPECT_EQ(DataManager::UserData().totalCoinSpend, 50);
    EXPECT_EQ(number->text(), "50");
    EXPECT_EQ(emitted, 0);
}

TEST_F(DataCoin, EarnedCoinsFlyToTheCounterWhileItCountsUp) {
    WithParticles(2.0f);
    engine::GameObject* button = engine::GameObject::Create("RewardButton");
    CoinManager::Add(10, &button->transform());
    EXPECT_EQ(emitted, 11);
    EXPECT_EQ(emittedFrom, &button->transform());
    EXPECT_EQ(emittedTo, &icon->transform()) << "the default target";
    RunSeconds(0.5);
    EXPECT_NE(number->text(), "110") << "counting over half the particle lifetime";
    RunSeconds(0.6);
    EXPECT_EQ(number->text(), "110");
}

TEST_F(DataCoin, WithoutParticlesTheCountTakesHalfASecond) {
    CoinManager::Add(10, &icon->transform());
    RunSeconds(0.3);
    EXPECT_NE(number->text(), "110");
    RunSeconds(0.3);
    EXPECT_EQ(number->text(), "110");
}

TEST_F(DataCoin, ATamperedWalletCountsTowardAHundred) {
    DataManager::UserData().SetTotalCoin(100000);
    CoinManager::Add(5);
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(UIToast::CurrentText(), "Don't do that!");
    RunSeconds(0.6);
    EXPECT_EQ(number->text(), "100");
}

TEST_F(DataCoin, TheCounterShowsTheLoadedTotal) {
    DataManager* manager = BuildScene();
    ASSERT_GT(Load(*manager), 0);
    EXPECT_EQ(number->text(), "0") << "a new profile";
}

TEST_F(DataCoin, WithoutACounterTheTotalStillChanges) {
    coins->number = nullptr;
    CoinManager::Add(25);
    EXPECT_EQ(CoinManager::totalCoin(), 125);
}
