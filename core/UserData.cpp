/*
 * Changes the coin, diamond and star totals and keeps running sums of what was earned and spent. A
 * setter lets Book compare the old total with the new one, stores the new one and then invokes its
 * event, so listeners that read the profile see the new total. Dates are held as text and
 * converted on each access.
 */
#include "core/UserData.h"

#include "core/DataManager.h"
#include "core/SaturatingAdd.h"
#include "core/StageDatas.h"
#include "platform/engine/StaticReset.h"
#include "services/AppServicesHelper.h"
#include "services/LocalizedManager.h"
#include "ui/DateTimeConverter.h"
#include "ui/UIToast.h"

#include <numeric>

UserAnalysic::MoneyChangedDelegate UserData::OnCoinChanged;
UserAnalysic::MoneyChangedDelegate UserData::OnDiamondChanged;
UserAnalysic::MoneyChangedDelegate UserData::OnStarChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&UserData::ResetStatics};

// Books a change into earn or spend; answers the size of the change, or
// nothing happens for an equal value.
bool Book(std::int32_t old, std::int32_t value, std::int32_t& earn, std::int32_t& spend, int& change) {
    if (value == old) return false;
    // From 500 to 300 delta is -200: spend grows by 200 and change is 200, without a sign. The
    // total itself is not stored here, so the caller has to do it.
    const long long delta = static_cast<long long>(value) - old;
    std::int32_t& book = delta < 0 ? spend : earn;
    book = SaturatingAdd(book, delta < 0 ? -delta : delta);
    change = static_cast<int>(delta < 0 ? -delta : delta);
    return true;
}

}  // namespace

void UserData::ResetStatics() {
    OnCoinChanged.Clear();
    OnDiamondChanged.Clear();
    OnStarChanged.Clear();
}

// A new profile takes the fallback date as its last update and the current time as its first
// opening.
UserData::UserData()
    : _lastTimeUpdate(DateTimeConverter::ToText(DateTimeConverter::Fallback())),
      _fistTimeOpen(DateTimeConverter::ToText(engine::WallClock::Now())) {
    SetWinStart(50);
}

UserData::TimePoint UserData::lastTimeUpdate() const { return DateTimeConverter::ToDateTime(_lastTimeUpdate); }
void UserData::SetLastTimeUpdate(TimePoint value) { _lastTimeUpdate = DateTimeConverter::ToText(value); }
UserData::TimePoint UserData::fistTimeOpen() const { return DateTimeConverter::ToDateTime(_fistTimeOpen); }
void UserData::SetFistTimeOpen(TimePoint value) { _fistTimeOpen = DateTimeConverter::ToText(value); }

void UserData::SetTotalCoin(std::int32_t value) {
    // Tests the stored total, not value: a change from 99990 to 100050 is stored as asked, and the
    // next call leaves 100 whatever value it brings.
    if (_totalCoin >= coinCap) {
        UIToast::ShowError(LocalizedManager::Key("base_DontDoThat"));
        _totalCoin = 100;
        totalCoinEarn = 0;
        totalCoinSpend = 0;
        return;
    }
    int change = 0;
    if (!Book(_totalCoin, value, totalCoinEarn, totalCoinSpend, change)) return;
    AppServicesHelper::SetUser("Total_Coin", AnalyticsValue(value));
    _totalCoin = value;
    OnCoinChanged.Invoke(change, value);
}

void UserData::SetTotalDiamond(std::int32_t value) {
    int change = 0;
    if (!Book(_totalDiamond, value, totalDiamondEarn, totalDiamondSpend, change)) return;
    _totalDiamond = value;
    OnDiamondChanged.Invoke(change, value);
}

std::int32_t UserData::SumOfStars(const StageDatas& stages) {
    // Null entries add nothing, and an empty list gives 0.
    return std::accumulate(stages.list.begin(), stages.list.end(), std::int32_t{0},
                           [](std::int32_t sum, const auto& stage) { return stage ? SaturatingAdd(sum, stage->star) : sum; });
}

std::int32_t UserData::totalStar() {
    // Zero stands for "not summed yet", so a profile without stars walks the catalogue on each
    // call. Filling the cache books nothing and invokes no event.
    if (star != 0) return star;
    if (const StageDatas* stages = DataManager::StageDatas().get()) star = SumOfStars(*stages);
    return star;
}

void UserData::SetTotalStar(std::int32_t value) {
    int change = 0;
    if (!Book(star, value, totalStarEarn, totalStarSpend, change)) return;
    star = value;
    OnStarChanged.Invoke(change, value);
}

std::int32_t UserData::totalStageUnlocked() {
    const StageDatas* stages = DataManager::StageDatas().get();
    if (stages == nullptr) return 1;
    const auto unlocked = static_cast<std::int32_t>(stages->unlockedList().size());
    // The count is taken afresh on each call; the stored one is compared so that the property is
    // sent only on a change.
    if (unlocked != _totalStageUnlocked) {
        _totalStageUnlocked = unlocked;
        AppServicesHelper::SetUser("Total_Stage_Unlocked", AnalyticsValue(unlocked));
    }
    return unlocked;
}
