#pragma once
#include "core/GameState.h"
#include "menus/daily/DailyLoginUI.h"
#include "menus/daily/RewardGroup.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/Subscription.h"
#include "platform/engine/WallClock.h"
#include "ui/UIAnimation.h"
#include "ui/UITimeCountDown.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Text;
struct Sprite;
}  // namespace engine

// The daily reward: a row of days claimed one per calendar day, in order.
// A claim records the day in the player's profile and grants its rewards,
// and one write of the save keeps both, so a kill keeps the claim with its
// rewards or neither; then each shows through the gift popup in turn. The x2
// button doubles them without a video. Once every day is claimed the row
// starts again.
class PopupDailyLogin : public engine::Component, public engine::StaticInstance<PopupDailyLogin> {
public:
    using TimePoint = engine::WallClock::TimePoint;

    // Where older builds kept the claim, in the preferences: read while the
    // save holds no claim, and dropped once it does.
    static constexpr const char* LastClaimTimeKey = "lastClaimTime";
    static constexpr const char* LastClaimIndexKey = "lastClaimIndex";
    // A developer build stops itself inside a claim at the point this
    // variable names ("granted": the rewards are in memory, "saved": the save
    // holds them), so that a test can kill it there.
    static constexpr const char* StopVariable = "VELORA_STOP_IN_CLAIM";
    // A claim on day D opens the next day from D+1 at this hour.
    static constexpr int ClaimHour = 7;
    static constexpr float ClaimButtonDelay = 1.5f;
    static constexpr const char* ComebackKey = "base_ComeBackDaily";
    static constexpr const char* GetRewardKey = "base_GetReward";

    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::Text> status;
    std::vector<engine::Handle<engine::GameObject>> notices;
    std::vector<engine::Handle<DailyLoginUI>> list;
    engine::Handle<DailyLoginUI> current;
    // The day being granted.
    std::optional<RewardGroup> data;
    int claimScale = 2;
    engine::Handle<engine::Button> claimX2Button;
    engine::Handle<engine::Text> claimX2ButtonTitle;
    engine::Handle<engine::Text> claimX2ButtonSub;
    engine::Handle<engine::GameObject> claimX2ButtonIcon;
    engine::Handle<engine::Button> claimButton;
    // Counts down to the moment the next day opens.
    engine::Handle<UITimeCountDown> nextClaim;
    engine::Handle<engine::Button> closeButton;

    // Whether the main screen opens the popup when a day is due, once per
    // app run; the program turns it on for a player's session.
    static inline bool showOnStart = false;

    // The last claim: its day stamp as text (empty: never claimed) and the
    // last day claimed in the running cycle (-1: none).
    struct ClaimRecord {
        std::string time;
        int index = -1;
    };
    // The profile's, or the preferences' from an older build while the profile holds none.
    static ClaimRecord StoredClaim();
    // Into the profile; the next save writes it.
    static void StoreClaim(const ClaimRecord& claim);
    // Claimed up to the stored index, the next one claimable once due, later ones not yet due.
    static RewardStatus StatusOf(int dayIndex);

    // The stored claim time plus a day is earlier than now (local time).
    static bool IsCanClaim();
    // The stored claim time; 1 January 1999 when missing or unreadable.
    static TimePoint StoredClaimTime();
    // Now on the local wall clock, as a time point read as if it were UTC.
    static TimePoint LocalNow();
    // ClaimHour on the local day of that moment.
    static TimePoint ClaimStamp(TimePoint localNow);
    // When the next day opens, on the wall clock.
    static TimePoint NextClaimTime();

    void FillData();
    void UIOnSelected(DailyLoginUI* cell, bool claim);
    void Claim();
    void ClaimXValue(int scaleValue);
    void ResetData();

    // Fills and shows the popup; nothing without one.
    static void Show();
    // Hides it; the game state it found comes back once it is down.
    static void Hide();
    static UIAnimStatus Status();

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void RefreshX2Title();
    void RefreshNextClaim();
    void SetNotices(bool shown);
    void SetButtonShown(const engine::Handle<engine::Button>& button, bool shown);
    void Subscribe(DailyLoginUI& cell);
    void Record(const RewardGroup& group);
    void ForgetOldClaim();
    void DOClaimXValue(int scaleValue);
public:
    // One gift to show for a reward already granted.
    struct Gift {
        std::string id;
        std::string title;
        std::string description;
        std::shared_ptr<engine::Sprite> picture;
        std::shared_ptr<engine::Sprite> box;
        float scale = 1.0f;
    };

private:
    engine::Routine ShowGifts(std::vector<Gift> gifts);
    void OnShowStarted();
    void OnHidden();
    void OpenOnStart();
    std::string DelayId() const;

    engine::RoutineHandle grant;
    engine::Subscription coinToken;
    // The state the popup found when it opened, given back when it closes.
    std::optional<GameState> foundState;
    static inline bool startChecked = false;
};
