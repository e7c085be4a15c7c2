#pragma once
#include "core/UserAnalysic.h"
#include "platform/engine/WallClock.h"

#include <cstdint>
#include <string>

class StageDatas;

// The player's profile: wallet (shown as diamonds), stars, dates and
// counters. Totals change through their setters, which book earnings and
// spendings and announce the change.
class UserData : public UserAnalysic {
public:
    using TimePoint = engine::WallClock::TimePoint;

    // A stored wallet at or above this is reset to 100 by its next change.
    static constexpr std::int32_t coinCap = 100000;

    static MoneyChangedDelegate OnCoinChanged;
    static MoneyChangedDelegate OnDiamondChanged;
    static MoneyChangedDelegate OnStarChanged;

    // Carried in the save; nothing reads them.
    std::int32_t live = 15;
    std::int32_t liveCountDown = 0;
    float latencyUser = 0.0f;
    // The total stars after the last finished run.
    std::int32_t level = 1;
    std::int32_t totalCoinEarn = 0;
    std::int32_t totalCoinSpend = 0;
    std::int32_t totalDiamondEarn = 0;
    std::int32_t totalDiamondSpend = 0;
    // Cache behind totalStar.
    std::int32_t star = 0;
    std::int32_t totalStarEarn = 0;
    std::int32_t totalStarSpend = 0;
    // The daily reward's last claim, saved in the same write as the wallet it
    // paid into: the claim's day stamp (empty while the save holds no claim)
    // and the last day claimed in the running cycle (-1: none yet).
    std::string lastClaimTime;
    std::int32_t lastClaimIndex = -1;

    UserData();

    // Stamped by every save; unreadable text reads as 1 January 1999.
    TimePoint lastTimeUpdate() const;
    void SetLastTimeUpdate(TimePoint value);
    // When the profile was created.
    TimePoint fistTimeOpen() const;
    void SetFistTimeOpen(TimePoint value);

    std::int32_t totalCoin() const { return _totalCoin; }
    // A stored wallet of coinCap or more is a tampered one: any change then
    // leaves 100 coins with the bookkeeping cleared and an error toast.
    void SetTotalCoin(std::int32_t value);
    std::int32_t totalDiamond() const { return _totalDiamond; }
    void SetTotalDiamond(std::int32_t value);
    // The cache, or, while it is 0, the sum over the live song catalogue.
    std::int32_t totalStar();
    void SetTotalStar(std::int32_t value);
    // The one meaning of totalStar: the sum of every stage's star.
    static std::int32_t SumOfStars(const StageDatas& stages);
    // The live song catalogue's unlocked count (1 without one).
    std::int32_t totalStageUnlocked();

    static void ResetStatics();

private:
    friend class SaveSerializer;

    std::string _lastTimeUpdate;
    std::string _fistTimeOpen;
    std::int32_t _totalCoin = 0;
    std::int32_t _totalDiamond = 0;
    std::int32_t _totalStageUnlocked = 1;
};
