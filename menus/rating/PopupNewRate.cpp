/*
 * Runs the rating prompt and keeps the lasting mark that the player has rated. Show stores two
 * actions and plays the animation; Submit opens the store page and, once that worked, sets the
 * mark and hides with the rate action, while Close hides with the close action. The back handler
 * goes through Hide into Close, so it counts as pressing "close". The mark is static and backed by
 * a preference, and PopupRate reads and writes it through this class.
 */
#include "menus/rating/PopupNewRate.h"

#include "core/DataManager.h"
#include "menus/rating/PopupFeedback.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/UrlEscape.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "services/AnalyticsManager.h"
#include "services/LocalizedManager.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <utility>

namespace {
constexpr std::string_view Tag = "Rate";
const engine::StaticReset::Entry resetStatics{&PopupNewRate::ResetStatics};

std::string CurrentStageId() {
    const auto stage = DataManager::CurrentStage();
    return stage ? stage->id : std::string();
}
}  // namespace

void PopupNewRate::ResetStatics() {
    IsShowed = false;
    isRated = 0;
    // Has to match the initial value in the header, so that a reset equals a fresh start.
    storeHost = "https://android-store.example.com";
}

// The static serves as the default for the read: with nothing stored yet, its initial 0 comes back
// and the answer is false. A stored value replaces it.
bool PopupNewRate::IsRated() {
    isRated = engine::Preferences::GetInt(IsRatedKey, isRated);
    return isRated > 0;
}

// The static is set before the preference, and a failed save is only logged, so this run still has
// the new value in memory.
void PopupNewRate::SetIsRated(int value) {
    isRated = value;
    engine::Preferences::SetInt(IsRatedKey, value);
    if (!engine::Preferences::Save()) engine::Log::Error(Tag, "The rating could not be saved to the preferences");
}

void PopupNewRate::OnCreated() {
    SetInstance(this);
    engine::UiSystem::AddBackHandler(*this, [] {
        if (status() != UIAnimStatus::IsShow) return false;
        Hide();
        return true;
    });
}

// The buttons are wired here and not in Show, so showing the prompt again adds no second listener.
void PopupNewRate::OnFirstFrame() {
    if (engine::Button* submit = submitButton.Get()) submit->onClick.Add(*this, [this] { Submit(); });
    if (engine::Button* close = closeButton.Get()) close->onClick.Add(*this, [this] { Close(); });
}

bool PopupNewRate::Show(Action onRate, Action onHide) {
    PopupNewRate* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation == nullptr) {
        engine::Log::Warning(Tag, "No rating prompt to show");
        return false;
    }
    self->actionOnRate = std::move(onRate);
    self->actionOnClose = std::move(onHide);
    // Says that the prompt has been shown, not that it is open: hiding leaves it true, and within
    // this class only ResetStatics clears it.
    IsShowed = true;
    self->gameObject().SetActive(true);
    // The caller's loading toast goes once the prompt is up.
    animation->Show(nullptr, [] { UIToast::Hide(); }, true);
    return true;
}

std::string PopupNewRate::StoreHost() {
    std::string stored = engine::Preferences::GetString(StoreHostPreference, "");
    return stored.empty() ? storeHost : stored;
}

// Trailing slashes of the host are dropped because the path starts with one, and the id is escaped
// because it becomes a query value.
std::string PopupNewRate::StoreUrl() const {
    const std::string& id = androidAppId.empty() ? UIManager::AppId() : androidAppId;
    std::string host = StoreHost();
    while (host.ends_with('/')) host.pop_back();
    return host + "/store/apps/details?id=" + sdk::UrlEscape::Escape(id);
}

void PopupNewRate::Submit() {
    std::string error;
    if (!sdk::UrlOpener::Open(StoreUrl(), &error)) {
        // Not rated: the player never reached the store.
        engine::Log::ErrorF(Tag, "The store page could not be opened: {}", error);
        UIToast::ShowError(LocalizedManager::Key("base_StoreNotOpened"));
        return;
    }
    // From here on the store has opened. The mark is set before the animation is looked up, so it
    // is kept even when there is none; the rate action is then dropped without being run.
    AnalyticsManager::LastAction("rate_submit", CurrentStageId());
    SetIsRated(1);
    UIAnimation* animation = anim.Get();
    Action onRate = std::move(actionOnRate);
    if (animation == nullptr) return;
    animation->Hide([onRate = std::move(onRate)] {
        if (onRate) onRate();
    });
}

void PopupNewRate::Close() {
    AnalyticsManager::LastAction("rate_close", CurrentStageId());
    UIAnimation* animation = anim.Get();
    if (animation == nullptr) return;
    // The callback takes a copy of the action, so it does not read the member when the hide
    // animation calls it.
    animation->Hide([action = actionOnClose] {
        if (action) action();
    });
}

void PopupNewRate::Hide() {
    if (PopupNewRate* self = instance(); self && status() == UIAnimStatus::IsShow) self->Close();
}

UIAnimStatus PopupNewRate::status() {
    const PopupNewRate* self = instance();
    const UIAnimation* animation = self ? self->anim.Get() : nullptr;
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

void PopupNewRate::ForceShowToTest() {
    // Star 0 makes the feedback form send no star at all.
    Show([] { UIToast::ShowNotice(LocalizedManager::Key(RatedKey)); }, [] { PopupFeedback::ShowFeedback(0); });
}

void PopupNewRate::Visit(engine::FieldVisitor& v) {
    v("anim", anim);
    v("submitButton", submitButton), v("closeButton", closeButton);
}
