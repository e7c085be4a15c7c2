/*
 * Guards the profile's counters and texts and copies the ones analytics follows into user
 * properties. The mirrored setters drop a value that would change nothing, then store it and send
 * it, so a repeated call sends no second property. SetAbTesting is the exception and sends any
 * non-empty group again. A new win total also logs a level-up and reaches the OnWinChanged
 * listeners.
 */
#include "core/UserAnalysic.h"

#include "platform/engine/Random.h"
#include "platform/engine/StaticReset.h"
#include "services/AppServicesHelper.h"

#include <array>

UserAnalysic::MoneyChangedDelegate UserAnalysic::OnWinChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&UserAnalysic::ResetStatics};

// Stores a positive changed counter and mirrors it into its property.
template <class V>
void SetCounter(V& field, V value, const char* property) {
    // Beside the sign only equality is tested, so a lower positive value still replaces a higher
    // one: 3 over a stored 5 is kept and sent.
    if (value <= 0 || value == field) return;
    field = value;
    AppServicesHelper::SetUser(property, AnalyticsValue(value));
}

// Stores without sending, so the country and the IP address set no user property here.
void SetText(std::string& field, const std::string& value) {
    if (!value.empty() && value != field) field = value;
}

}  // namespace

void UserAnalysic::ResetStatics() {
    OnWinChanged.Clear();
}

void UserAnalysic::SetVersionInstall(std::int32_t value) {
    // Unlike in SetCounter, zero and negative values pass; only an unchanged one is dropped.
    if (value == _versionInstall) return;
    _versionInstall = value;
    AppServicesHelper::SetUser("Version_Install", AnalyticsValue(value));
}

void UserAnalysic::SetVersionCurrent(std::int32_t value) {
    if (value == _versionCurrent) return;
    _versionCurrent = value;
    AppServicesHelper::SetUser("Version_Current", AnalyticsValue(value));
}

void UserAnalysic::SetSession(std::int32_t value) { SetCounter(_session, value, "Session"); }
void UserAnalysic::SetTotalPlay(std::int64_t value) { SetCounter(_totalPlay, value, "Total_Play"); }
void UserAnalysic::SetTotalTimePlay(std::int64_t value) { SetCounter(_totalTimePlay, value, "Total_TimePlay"); }
void UserAnalysic::SetTotalAdInterstitial(std::int64_t value) {
    SetCounter(_totalAdInterstitial, value, "Ad_Interstitial");
}
void UserAnalysic::SetTotalAdRewarded(std::int64_t value) { SetCounter(_totalAdRewarded, value, "Ad_Rewarded"); }
void UserAnalysic::SetTotalAdBanner(std::int64_t value) { SetCounter(_totalAdBanner, value, "Ad_Banner"); }

void UserAnalysic::SetTotalWin(std::int32_t value) {
    if (value <= 0 || value == _totalWin) return;
    const std::int32_t old = _totalWin;
    _totalWin = value;
    AppServicesHelper::SetUser("Total_Win", AnalyticsValue(value));
    AppServicesHelper::LogLevelUp(value);
    // The change is signed: from 5 wins to 3 it is -2. The total is already stored, so a listener
    // that reads totalWin() gets the new one.
    OnWinChanged.Invoke(static_cast<int>(static_cast<long long>(value) - old), value);
}

std::int32_t UserAnalysic::winStart() {
    if (_winStart <= 0) _winStart = 50;
    return _winStart;
}

// Clamps to 1, not to the 50 that winStart() falls back on, so 0 is stored as 1.
void UserAnalysic::SetWinStart(std::int32_t value) { _winStart = value < 1 ? 1 : value; }

const std::string& UserAnalysic::abTesting() {
    static constexpr std::array<const char*, 3> groups = {"A", "B", "C"};
    // The drawn group is stored and sent once; later calls return it until SetAbTesting replaces
    // it.
    if (_abTesting.empty()) {
        _abTesting = groups[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(groups.size())))];
        AppServicesHelper::SetUser("AB_Testing", AnalyticsValue(_abTesting));
    }
    return _abTesting;
}

void UserAnalysic::SetAbTesting(const std::string& value) {
    // The remote group is the one the tests are booked under, so it replaces
    // a group drawn here before it arrived; it is stated again even when the
    // same, since a drawn group may have been pushed before analytics could take it.
    if (value.empty()) return;
    _abTesting = value;
    AppServicesHelper::SetUser("AB_Testing", AnalyticsValue(_abTesting));
}

void UserAnalysic::SetSource(const std::string& value) {
    if (value.empty() || value == _source) return;
    _source = value;
    AppServicesHelper::SetUser("User_Source", AnalyticsValue(_source));
}

void UserAnalysic::SetCountry(const std::string& value) { SetText(_country, value); }
void UserAnalysic::SetIpAddress(const std::string& value) { SetText(_ipAddress, value); }
