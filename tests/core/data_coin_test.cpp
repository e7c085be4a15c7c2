/*
 * Checks that CoinManager books a change of the wallet at once and decides how the counter shows
 * it: straight away for spending and for zero, or by counting up while coins fly for earnings. The
 * total itself lives in the user record of DataManager; the counter text and the particles follow
 * it.
 */
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "gameplay/ParticleLockAt.h"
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
        // The expected totals start from this 100: 50 after spending 50, 110 after earning 10.
        DataManager::UserData().SetTotalCoin(100);
    }
    // An emitter whose coins fly to an anchor of their own.
    void WithParticles(float lifetime) {
        engine::GameObject* emitter = engine::GameObject::Create("Coins");
        auto* system = emitter->AddComponent<engine::ParticleSystem>();
        // Keeps the system from emitting on its own, so particles counted later come from Add.
        system->playOnAwake = false;
        system->startLifetime = lifetime;
        lock = emitter->AddComponent<ParticleLockAt>();
        // A target other than the icon, so a test can tell that Add redirects the coins to the
        // default one.
        lock->target = engine::GameObject::Create("CoinTarget");
        coins->particle = lock;
    }
    int Emitted() const { return lock ? lock->NumParticlesAlive : 0; }

    UITextNumber* number = nullptr;
    CoinManager* coins = nullptr;
    engine::GameObject* icon = nullptr;
    ParticleLockAt* lock = nullptr;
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
    EXPECT_EQ(Emitted(), 0);
}

TEST_F(DataCoin, EarnedCoinsFlyToTheCounterWhileItCountsUp) {
    WithParticles(2.0f);
    engine::GameObject* button = engine::GameObject::Create("RewardButton");
    button->transform().SetPosition({-3.0f, 1.0f, 0.0f});
    icon->transform().SetPosition({5.0f, 8.0f, 0.0f});
    CoinManager::Add(10, &button->transform());
    EXPECT_EQ(Emitted(), 11);
    EXPECT_EQ(lock->transform().position(), button->transform().position()) << "from where they were earned";
    EXPECT_EQ(lock->TargetPosition(), icon->transform().position()) << "to the default target";
    // A lifetime of 2 seconds gives a count of 1 second: unfinished at 0.5, done at 1.1.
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
    // The total is replaced by 100, not raised to 100005, and the counter reaches that value
    // within its usual half second.
    DataManager::UserData().SetTotalCoin(100000);
    CoinManager::Add(5);
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(UIToast::CurrentText(), "Don't do that!");
    RunSeconds(0.6);
    EXPECT_EQ(number->text(), "100");
}

TEST_F(DataCoin, TheCounterShowsTheLoadedTotal) {
    DataManager* manager = BuildScene();
    // Loading a new profile replaces the 100 from SetUp, and the counter follows without a call to
    // Add.
    ASSERT_GT(Load(*manager), 0);
    EXPECT_EQ(number->text(), "0") << "a new profile";
}

TEST_F(DataCoin, WithoutACounterTheTotalStillChanges) {
    // The display is optional and booking does not need it: 100 + 25 = 125.
    coins->number = nullptr;
    CoinManager::Add(25);
    EXPECT_EQ(CoinManager::totalCoin(), 125);
}
