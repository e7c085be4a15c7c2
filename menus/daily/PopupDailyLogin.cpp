/*
 * Runs the daily reward: decides which day is due, grants it and shows the gifts. The whole state
 * is one record, the last claimed index and its time, and every day's status is computed from it
 * and the clock. FillData redraws everything from that record; a press or a button leads to
 * ClaimXValue, which records the claim, grants the rewards, saves once and then plays the gifts in
 * a routine. Record must come before the grant and the save before the old keys are dropped. While
 * the popup is up the game state is None, and OnHidden restores a state afterwards.
 */
#include "menus/daily/PopupDailyLogin.h"

#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "menus/gift/PopupReward.h"
#include "menus/songs/PopupStage.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/LocalizedManager.h"
#include "ui/DateTimeConverter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace {

constexpr std::string_view Tag = "Daily";
// Registers the reset of the static flags, which outlive any single popup.
const engine::StaticReset::Entry resetStatics{&PopupDailyLogin::ResetStatics};

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Unlocks and selects a random locked entry of a catalogue; none
// when the catalogue has too few locked entries to give one away.
template <class Catalogue>
auto UnlockRandom(Catalogue* catalogue) -> decltype(catalogue->GetRandom(false)) {
    // A missing catalogue counts as having nothing to give, so the caller needs just one null
    // check.
    if (catalogue == nullptr) return nullptr;
    auto entry = catalogue->GetRandom(false);
    if (!entry) return nullptr;
    entry->isUnlocked = true;
    catalogue->SetCurrent(entry);
    return entry;
}

// Grants one reward n times over and answers what to show for it.
std::vector<PopupDailyLogin::Gift> GrantReward(const RewardData& reward, int n) {
    using Gift = PopupDailyLogin::Gift;
    std::vector<Gift> gifts;
    const std::string kind = Lower(ToString(reward.type));
    switch (reward.type) {
        case RewardType::Coin:
            // For coins n is the full amount, so the whole sum is added at once and shown as a
            // single gift. The other types below read n as a number of items and make one gift for
            // each.
            CoinManager::Add(n, PopupReward::GiftTransform());
            gifts.push_back({"daily_Diamond", LocalizedManager::Format("base_GiftDiamonds", {std::to_string(n)}),
                             LocalizedManager::Key("base_ThankYou"), nullptr, nullptr, 1.0f});
            break;
        case RewardType::Skin:
            for (int i = 0; i < n; ++i) {
                const auto ball = UnlockRandom(DataManager::BallDatas().get());
                // A round that finds nothing adds no gift: with one ball left to give, n = 2
                // yields one gift.
                if (!ball) continue;
                gifts.push_back({"daily_" + kind, ball->name, ball->description, nullptr, reward.thumb, 1.0f});
            }
            break;
        case RewardType::Stage:
            for (int i = 0; i < n; ++i) {
                const auto stage = UnlockRandom(DataManager::StageDatas().get());
                if (!stage) continue;
                gifts.push_back({"daily_" + kind, stage->name, stage->description, PopupStage::SongThumb(stage->idThumb),
                                 reward.thumb, 0.65f});
            }
            break;
        // Such a reward is only logged. The day still counts as claimed, because the claim was
        // recorded before.
        default:
            engine::Log::InfoF(Tag, "A {} reward is not granted", ToString(reward.type));
            break;
    }
    return gifts;
}

// Both animation phases count as shown; only a completed hide does not.
bool IsShown(UIAnimStatus status) { return status != UIAnimStatus::IsHide; }

// Waits here, stopped, for the test's kill when it named this point.
void StopIfAsked(std::string_view point) {
    // Outside developer builds the environment variable is not even read.
    if (!DebugMode::developerBuild) return;
    const char* asked = std::getenv(PopupDailyLogin::StopVariable);
    if (asked == nullptr || point != asked) return;
    engine::Log::InfoF(Tag, "Stopped inside the claim: {}", point);
    std::raise(SIGSTOP);
}

}  // namespace

// Without this, startChecked would stay set and the next start would never open the popup by
// itself.
void PopupDailyLogin::ResetStatics() {
    showOnStart = false;
    startChecked = false;
}

// Gives the current time shifted by the local UTC offset, so that cutting it to whole days cuts at
// local midnight. At 23:30 UTC with an offset of two hours it answers 01:30 of the next day. If
// the conversion fails, the unshifted time is used. Compare the result only with other local
// times, such as the stored claim time.
PopupDailyLogin::TimePoint PopupDailyLogin::LocalNow() {
    const TimePoint now = engine::WallClock::Now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return now;
    return now + std::chrono::seconds(local.tm_gmtoff);
}

// Any claim on one local day gets the same stamp: 09:10 and 21:00 both become that day's
// ClaimHour. The next day therefore opens at a fixed hour, however late the player claimed.
PopupDailyLogin::TimePoint PopupDailyLogin::ClaimStamp(TimePoint localNow) {
    return std::chrono::floor<std::chrono::days>(localNow) + std::chrono::hours(ClaimHour);
}

// The profile takes precedence; the preferences are read only while the profile has no claim time.
// The first StoreClaim ends that for good, as it never leaves the time empty.
PopupDailyLogin::ClaimRecord PopupDailyLogin::StoredClaim() {
    const UserData& user = DataManager::UserData();
    ClaimRecord claim = user.lastClaimTime.empty()
                            ? ClaimRecord{engine::Preferences::GetString(LastClaimTimeKey, ""),
                                          engine::Preferences::GetInt(LastClaimIndexKey, -1)}
                            : ClaimRecord{user.lastClaimTime, user.lastClaimIndex};
    // Below -1 no day could become due: with -5 the next index would be -4, which no cell has.
    claim.index = std::max(claim.index, -1);
    return claim;
}

// Changes the profile in memory only; writing it to disk is up to the caller.
void PopupDailyLogin::StoreClaim(const ClaimRecord& claim) {
    UserData& user = DataManager::UserData();
    // An empty time would read as no claim in the profile at all.
    user.lastClaimTime = claim.time.empty() ? DateTimeConverter::ToText(DateTimeConverter::Fallback()) : claim.time;
    user.lastClaimIndex = claim.index;
}

// Days are claimed strictly in order. With a last index of 2, days 0 to 2 are claimed, day 3 can
// be claimed once the wait is over, and day 4 onwards must wait. An index of -1 makes day 0 the
// next one.
RewardStatus PopupDailyLogin::StatusOf(int dayIndex) {
    const int claimed = StoredClaim().index;
    if (dayIndex <= claimed) return RewardStatus::IsClaimed;
    if (dayIndex == claimed + 1 && IsCanClaim()) return RewardStatus::CanClaim;
    return RewardStatus::NotTime;
}

PopupDailyLogin::TimePoint PopupDailyLogin::StoredClaimTime() {
    const std::string text = StoredClaim().time;
    const TimePoint stored = DateTimeConverter::ToDateTime(text);
    const std::string fallback = DateTimeConverter::ToText(DateTimeConverter::Fallback());
    // The warning is for damaged text only: an empty time means no claim yet, and the fallback's
    // own text may have been written by StoreClaim.
    if (stored == DateTimeConverter::Fallback() && !text.empty() && text != fallback)
        engine::Log::WarningF(Tag, "The last claim time '{}' is unreadable: read as {}", text, fallback);
    return stored;
}

// Both sides are local times; comparing with the plain wall clock would move the opening by the
// UTC offset.
bool PopupDailyLogin::IsCanClaim() { return StoredClaimTime() + std::chrono::hours(24) < LocalNow(); }

PopupDailyLogin::TimePoint PopupDailyLogin::NextClaimTime() {
    const TimePoint now = engine::WallClock::Now();
    // Subtracting the offset turns the local time back into wall clock time for the count-down.
    // With an offset of two hours, a local 10:00 becomes 08:00.
    return StoredClaimTime() + std::chrono::hours(24) - (LocalNow() - now);
}

void PopupDailyLogin::RefreshNextClaim() {
    UITimeCountDown* countDown = nextClaim.Get();
    if (countDown == nullptr) return;
    countDown->countDownStatusOnTime = LocalizedManager::Key(GetRewardKey);
    // A moment is taken only while none is set.
    countDown->ResetTime();
    // While a day can be claimed no moment is set, so there is nothing to count down to.
    if (!IsCanClaim()) countDown->SetPointTime(NextClaimTime());
}

void PopupDailyLogin::OnCreated() {
    SetInstance(this);
    // Takes the back key only when fully shown; during a fade or while hidden it answers false.
    engine::UiSystem::AddBackHandler(*this, [] {
        if (Status() != UIAnimStatus::IsShow) return false;
        Hide();
        return true;
    });
    GameStateManager::Listen(StatePhase::Screens, *this, [this](GameState state, GameState) {
        if (state != GameState::Idle || startChecked) return;
        // Set before anything is decided, so only the first Idle of a run counts, even when the
        // popup then stays closed.
        startChecked = true;
        // After the state's listeners have all heard Idle.
        const engine::Handle<PopupDailyLogin> self(this);
        engine::TweenManager::DelayedCall(0.0f, [self] {
            if (PopupDailyLogin* popup = self.Get()) popup->OpenOnStart();
        }, true);
    });
}

void PopupDailyLogin::OpenOnStart() {
    // Everything is checked here and not when the call was queued, because another listener may
    // have changed the state in between.
    if (!showOnStart || GameStateManager::CurrentState() != GameState::Idle || !IsCanClaim()) return;
    engine::Log::Info(Tag, "A day is due: the daily reward opens");
    Show();
}

void PopupDailyLogin::OnFirstFrame() {
    if (engine::Button* x2 = claimX2Button.Get()) x2->onClick.Add(*this, [this] { ClaimXValue(2); });
    if (engine::Button* plain = claimButton.Get()) plain->onClick.Add(*this, [this] { Claim(); });
    if (engine::Button* close = closeButton.Get()) close->onClick.Add(*this, [] { Hide(); });
    // The next day opening while the popup is up fills it again.
    if (UITimeCountDown* countDown = nextClaim.Get()) countDown->OnTime.Add(*this, [this](TimePoint) { FillData(); });
}

void PopupDailyLogin::OnEnabled() {
    // The token lives from enable to disable, so coin changes do not refill a disabled popup.
    coinToken = UserData::OnCoinChanged.Add([this](int, int) { FillData(); });
}

void PopupDailyLogin::OnDisabled() { coinToken.Reset(); }

// Starting and killing the delayed call both use this name, so the object must not be renamed
// while one is pending.
std::string PopupDailyLogin::DelayId() const { return gameObject().name(); }

void PopupDailyLogin::RefreshX2Title() {
    if (engine::Text* title = claimX2ButtonTitle.Get())
        title->text = LocalizedManager::Format("base_ClaimTimes", {std::to_string(claimScale)});
    // The doubled claim needs no video.
    if (engine::GameObject* icon = claimX2ButtonIcon.Get()) icon->SetActive(false);
}

void PopupDailyLogin::SetNotices(bool shown) {
    for (const engine::Handle<engine::GameObject>& notice : notices)
        if (engine::GameObject* object = notice.Get()) object->SetActive(shown);
}

void PopupDailyLogin::SetButtonShown(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

// Must follow the cell's own FillData, which clears its listeners.
void PopupDailyLogin::Subscribe(DailyLoginUI& cell) {
    const engine::Handle<PopupDailyLogin> self(this);
    cell.OnSelected.Add(*this, [self](DailyLoginUI* selected) {
        if (PopupDailyLogin* popup = self.Get()) popup->UIOnSelected(selected, true);
    });
}

// Rebuilds the whole view from the stored claim and the clock, so it can be called at any time and
// repeatedly. Showing, a coin change, the count-down's end, a claim and the end of the gifts all
// come through here.
void PopupDailyLogin::FillData() {
    RefreshX2Title();
    RefreshNextClaim();
    SetButtonShown(claimButton, false);
    // Cleared first, so that when nothing is due a late press on a claim button finds no cell to
    // claim.
    current.Reset();
    std::vector<DailyLoginUI*> cells;
    for (const engine::Handle<DailyLoginUI>& handle : list)
        if (DailyLoginUI* cell = handle.Get()) cells.push_back(cell);
    // A new cycle only once every day is claimed: a last day that is due
    // but not yet claimed must not be wiped by the restart.
    const bool allDone = !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const DailyLoginUI* cell) {
        return cell->data.status() == RewardStatus::IsClaimed;
    });
    // After Day 7 the index is 6 and every cell reads as claimed; it goes back to -1 but the time
    // stays. Day 1 is thus next, yet still has to wait its day. An empty list never restarts the
    // cycle.
    if (allDone) {
        engine::Log::Info(Tag, "Every day is claimed: the cycle starts again");
        StoreClaim({StoredClaim().time, -1});
    }
    // Runs after the possible restart, so the cells already draw the new cycle.
    for (DailyLoginUI* cell : cells) {
        cell->FillData();
        Subscribe(*cell);
    }
    if (!IsCanClaim()) {
        SetNotices(false);
        UIOnSelected(nullptr, false);
        return;
    }
    const auto withStatus = [&cells](RewardStatus wanted) {
        const auto found = std::find_if(cells.begin(), cells.end(), [wanted](const DailyLoginUI* cell) {
            return cell->data.status() == wanted;
        });
        return found == cells.end() ? nullptr : *found;
    };
    // At most one day can be due, since only the index after the last claimed one qualifies.
    DailyLoginUI* due = withStatus(RewardStatus::CanClaim);
    current = due;
    UIOnSelected(due, false);
}

// Starts from the state with nothing to claim and adds the claim controls only for a day that is
// due. FillData calls it with claim false to offer the day, a press on a cell with true to take it
// at once. The claim works on current, which is the same cell, as no other can be due.
void PopupDailyLogin::UIOnSelected(DailyLoginUI* cell, bool claim) {
    if (engine::Text* line = status.Get()) line->text = LocalizedManager::Key(ComebackKey);
    // A reveal still pending from an earlier call would otherwise bring the plain button back
    // after it was hidden here.
    engine::TweenManager::Kill(DelayId());
    RefreshX2Title();
    SetButtonShown(claimX2Button, false);
    SetButtonShown(claimButton, false);
    SetNotices(false);
    if (cell == nullptr || cell->data.status() != RewardStatus::CanClaim) return;
    // The x2 button appears at once, the plain one only after the delay below. A scale of zero or
    // less keeps x2 hidden.
    SetButtonShown(claimX2Button, claimScale > 0);
    if (claim) {
        Claim();
        return;
    }
    const engine::Handle<PopupDailyLogin> self(this);
    engine::TweenManager::DelayedCall(ClaimButtonDelay, [self] {
        PopupDailyLogin* popup = self.Get();
        if (popup == nullptr) return;
        popup->SetButtonShown(popup->claimButton, true);
        if (engine::Text* line = popup->status.Get()) line->text = LocalizedManager::Key(GetRewardKey);
        popup->SetNotices(true);
    }).SetId(DelayId());
}

void PopupDailyLogin::Claim() { ClaimXValue(1); }

// The only way into a grant, for both buttons and for a cell press. The refill at the end runs
// even when nothing was claimed, so the view is right again after a refusal.
void PopupDailyLogin::ClaimXValue(int scaleValue) {
    DailyLoginUI* cell = current.Get();
    if (cell != nullptr) {
        // Blocks a second press during the grant; the refill sets the button again from the day's
        // new status.
        cell->SetInteractable(false);
        if (const RewardGroup* group = cell->Claim()) {
            // A copy, so the grant does not depend on the cell, which may be refilled while it
            // runs.
            data = *group;
            DOClaimXValue(scaleValue);
        }
    }
    FillData();
}

void PopupDailyLogin::Record(const RewardGroup& group) {
    // Done before the rewards are granted: adding coins can trigger a refill, and that must
    // already see this day as claimed.
    StoreClaim({DateTimeConverter::ToText(ClaimStamp(LocalNow())), group.index});
}

// The profile holds the claim from now on; what older builds kept is dropped.
void PopupDailyLogin::ForgetOldClaim() {
    std::vector<std::string> keys{LastClaimTimeKey, LastClaimIndexKey};
    // Older builds kept each day's status under its name.
    for (const engine::Handle<DailyLoginUI>& handle : list)
        if (const DailyLoginUI* cell = handle.Get()) keys.push_back(cell->data.name);
    bool dropped = false;
    for (const std::string& key : keys) {
        if (!engine::Preferences::HasKey(key)) continue;
        engine::Preferences::DeleteKey(key);
        dropped = true;
    }
    // Nothing is written when there were no old keys, which is the usual case after the first
    // claim.
    if (dropped) engine::Preferences::Save();
}

// Carries out the claim held in data. The scale multiplies each reward's value: Day 7 with 2 gives
// 1000 coins in one gift and tries for two balls.
void PopupDailyLogin::DOClaimXValue(int scaleValue) {
    if (!data) return;
    SetButtonShown(claimX2Button, false);
    SetButtonShown(claimButton, false);
    // The claim and its rewards go into the profile and the catalogues, and
    // the one save below writes them together: the gifts only show them, so
    // a gift that cannot show loses nothing.
    Record(*data);
    std::vector<Gift> gifts;
    for (const RewardData& reward : data->list) {
        std::vector<Gift> more = GrantReward(reward, reward.value * scaleValue);
        gifts.insert(gifts.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    StopIfAsked("granted");
    DataManager::Save(true);
    StopIfAsked("saved");
    // Only after the save: until then the old keys may be the sole claim on disk, and losing them
    // first could make the day claimable again.
    ForgetOldClaim();
    if (grant.IsRunning()) engine::Log::Warning(Tag, "A claim came while gifts were still showing");
    // An inactive popup just skips the show; the rewards are already saved.
    if (gameObject().activeInHierarchy()) grant = StartRoutine(ShowGifts(std::move(gifts)));
}

// Shows the gifts one after another, then closes the popup. The list is taken by value because the
// routine pauses across frames, long after its caller has returned. An empty list closes the popup
// straight away.
engine::Routine PopupDailyLogin::ShowGifts(std::vector<Gift> gifts) {
    for (const Gift& gift : gifts) {
        // The gift's show would be dropped while this popup still animates in.
        while (Status() == UIAnimStatus::IsAnimationShow) co_await engine::NextFrame();
        Velora::Data::ItemData item;
        item.id = gift.id;
        PopupReward::Show(&item, nullptr, nullptr, gift.title, gift.description, gift.picture, gift.box, true, gift.scale);
        // Looks at the status a frame later: if the gift popup still read as hidden right after
        // Show, the wait would end at once and the next gift would follow too early.
        co_await engine::NextFrame();
        while (IsShown(PopupReward::animStatus())) co_await engine::NextFrame();
    }
    Hide();
    FillData();
}

// Starts the week again but keeps the time, so a wait already running goes on. It does not save.
void PopupDailyLogin::ResetData() { StoreClaim({StoredClaim().time, -1}); }

void PopupDailyLogin::Show() {
    PopupDailyLogin* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation == nullptr) {
        engine::Log::Warning(Tag, "No daily reward popup to show");
        return;
    }
    // A popup that is open or still fading is left as it is, so the callbacks are not set up
    // twice.
    if (IsShown(animation->Status())) return;
    self->gameObject().SetActive(true);
    // Filled before the animation starts, so the fade already shows today's state.
    self->FillData();
    const engine::Handle<PopupDailyLogin> handle(self);
    // The hide callback runs after any completed hide, whoever asked for it.
    animation->Show([handle] {
        if (PopupDailyLogin* popup = handle.Get()) popup->OnShowStarted();
    }, nullptr, [handle] {
        if (PopupDailyLogin* popup = handle.Get()) popup->OnHidden();
    }, true);
}

void PopupDailyLogin::Hide() {
    PopupDailyLogin* self = instance();
    if (UIAnimation* animation = self ? self->anim.Get() : nullptr) animation->Hide();
}

// A missing popup or animation reads as hidden, so callers need no check of their own.
UIAnimStatus PopupDailyLogin::Status() {
    const PopupDailyLogin* self = instance();
    const UIAnimation* animation = self ? self->anim.Get() : nullptr;
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

void PopupDailyLogin::OnShowStarted() {
    // Keeps the first state found: if the popup opens again before a hide has completed, the
    // current state may be None, which would be useless to return to.
    if (!foundState) foundState = GameStateManager::CurrentState();
    GameStateManager::None();
}

// However the popup was closed (a grant, its close button, the back key),
// the state it found comes back, so the list underneath wakes up again.
void PopupDailyLogin::OnHidden() {
    // Taken and cleared in one step, so the next opening records its own state.
    const std::optional<GameState> found = std::exchange(foundState, std::nullopt);
    // Something else has already chosen a state, and it must not be overruled.
    if (GameStateManager::CurrentState() != GameState::None) return;
    const ::GameConfig* config = DataManager::GameConfig();
    const bool oneLevel = config != nullptr && config->gameFlow() == GameMode::HyperCasual;
    // Opened from the shop, it goes back to the shop. With no usable state it picks Ready for the
    // HyperCasual flow and Idle otherwise, also when there is no config.
    const GameState back = found && *found != GameState::None ? *found : (oneLevel ? GameState::Ready : GameState::Idle);
    switch (back) {
        case GameState::Ready: GameStateManager::Ready(); break;
        case GameState::Shop: GameStateManager::Shop(); break;
        // Any found state other than Ready and Shop ends up as Idle.
        default: GameStateManager::Idle(false); break;
    }
}

// The current cell, the claimed data, the found state and the coin token are not listed: they are
// set while the popup runs.
void PopupDailyLogin::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("anim", anim);
    v("status", status);
    v("notices", notices, Need::Optional);
    v("list", list);
    v("claimX2Button", claimX2Button), v("claimX2ButtonTitle", claimX2ButtonTitle);
    v("claimX2ButtonSub", claimX2ButtonSub, Need::Optional), v("claimX2ButtonIcon", claimX2ButtonIcon, Need::Optional);
    v("claimButton", claimButton);
    v("closeButton", closeButton, Need::Optional);
    v("nextClaim", nextClaim, Need::Optional);
}
