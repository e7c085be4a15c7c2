#pragma once
#include "core/UserBase.h"
#include "platform/engine/Event.h"

#include <cstdint>
#include <string>

// The profile's counters that are mirrored into analytics user properties.
// Setters ignore changes that mean nothing (zero, negative or unchanged).
class UserAnalysic : public UserBase {
public:
    // (size of the change, new value); shared by every change event of the profile.
    using MoneyChangedDelegate = engine::Event<int, int>;

    static MoneyChangedDelegate OnWinChanged;

    // True for a first install, false for an update (set at start-up).
    bool isNew = false;
    std::string user_id;
    std::string advertising_id;
    std::string attribution_id;
    std::string mediation_id;

    std::int32_t versionInstall() const { return _versionInstall; }
    void SetVersionInstall(std::int32_t value);
    std::int32_t versionCurrent() const { return _versionCurrent; }
    void SetVersionCurrent(std::int32_t value);
    std::int32_t session() const { return _session; }
    void SetSession(std::int32_t value);
    std::int64_t totalPlay() const { return _totalPlay; }
    void SetTotalPlay(std::int64_t value);
    std::int32_t totalWin() const { return _totalWin; }
    // Also sends the level-up event and announces the change.
    void SetTotalWin(std::int32_t value);
    std::int64_t totalTimePlay() const { return _totalTimePlay; }
    void SetTotalTimePlay(std::int64_t value);
    // A stored value of 0 or less reads as 50 (and is stored so).
    std::int32_t winStart();
    // At least 1 is stored.
    void SetWinStart(std::int32_t value);
    std::int64_t totalAdInterstitial() const { return _totalAdInterstitial; }
    void SetTotalAdInterstitial(std::int64_t value);
    std::int64_t totalAdRewarded() const { return _totalAdRewarded; }
    void SetTotalAdRewarded(std::int64_t value);
    std::int64_t totalAdBanner() const { return _totalAdBanner; }
    void SetTotalAdBanner(std::int64_t value);
    // Drawn from "A", "B", "C" when no group is stored yet.
    const std::string& abTesting();
    // The remote group: any non-empty value applies, over a drawn one too.
    void SetAbTesting(const std::string& value);
    const std::string& source() const { return _source; }
    void SetSource(const std::string& value);
    const std::string& country() const { return _country; }
    void SetCountry(const std::string& value);
    const std::string& ipAddress() const { return _ipAddress; }
    void SetIpAddress(const std::string& value);

    static void ResetStatics();

private:
    friend class SaveSerializer;

    std::int32_t _versionInstall = 0;
    std::int32_t _versionCurrent = 0;
    std::int32_t _session = 0;
    std::int64_t _totalPlay = 0;
    std::int32_t _totalWin = 0;
    std::int64_t _totalTimePlay = 0;
    std::int32_t _winStart = 50;
    std::int64_t _totalAdInterstitial = 0;
    std::int64_t _totalAdRewarded = 0;
    std::int64_t _totalAdBanner = 0;
    std::string _abTesting;
    std::string _source;
    std::string _country;
    std::string _ipAddress;
};
