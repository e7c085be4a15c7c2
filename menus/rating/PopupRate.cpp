/*
 * Runs the star prompt, from the choice of stars to the store. Show preselects a count, UpdateStar
 * records and lights each new choice, and Rate either closes the prompt or starts DORate. That
 * routine tries the in-app review or the store page and, only when one of them succeeded, sets the
 * shared mark through PopupNewRate and hides with the rate action. Close, which the back handler
 * also reaches through Hide, hides with the other action and leaves the mark alone.
 */
#include "menus/rating/PopupRate.h"

#include "menus/rating/PopupNewRate.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/InAppReview.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "services/AnalyticsManager.h"
#include "services/LocalizedManager.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <fmt/format.h>

#include <utility>

namespace {
constexpr std::string_view Tag = "Rate";
const engine::StaticReset::Entry resetStatics{&PopupRate::ResetStatics};

std::string Describe(std::string_view step, const sdk::ReviewOperation& operation) {
    return fmt::format("{}: {} IsSuccessful: {} IsDone: {}", step, sdk::ToString(operation.error), operation.isSuccessful,
                       operation.isDone);
}

// All three must hold: an operation that is done but carries an error or is not marked successful
// counts as failed.
bool Succeeded(const sdk::ReviewOperation& operation) {
    return operation.error == sdk::ReviewErrorCode::NoError && operation.isSuccessful && operation.isDone;
}
}  // namespace

void PopupRate::ResetStatics() { IsShowed = false; }

bool PopupRate::IsRated() { return PopupNewRate::IsRated(); }

void PopupRate::OnCreated() {
    SetInstance(this);
    engine::UiSystem::AddBackHandler(*this, [] {
        if (status() != UIAnimStatus::IsShow) return false;
        Hide();
        return true;
    });
}

void PopupRate::OnFirstFrame() {
    if (engine::Button* rate = rateButton.Get()) rate->onClick.Add(*this, [this] { Rate(); });
    if (engine::Button* close = closeButton.Get()) close->onClick.Add(*this, [this] { Close(); });
    // Buttons count from 0 and stars from 1, so the button at index 2 picks 3. The count is
    // captured by value because i changes as the loop goes on.
    for (std::size_t i = 0; i < starButtons.size(); ++i)
        if (engine::Button* star = starButtons[i].Get())
            star->onClick.Add(*this, [this, count = static_cast<int>(i) + 1] { UpdateStar(count); });
}

bool PopupRate::Show(Action onRate, Action onHide) {
    PopupRate* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation == nullptr) {
        engine::Log::Warning(Tag, "No star rating prompt to show");
        return false;
    }
    self->actionOnRate = std::move(onRate);
    self->actionOnHide = std::move(onHide);
    IsShowed = true;
    // Sets the count and the lit stars before the object is activated, so the last showing's
    // choice is not seen. It logs as well: with starsOnShow at 5, each showing records
    // "rate_select_5" before the player has touched a star.
    self->UpdateStar(self->starsOnShow);
    self->gameObject().SetActive(true);
    animation->Show(true);
    return true;
}

// Lights the stars whose index is below the value: 3 turns on indexes 0, 1 and 2 and turns off 3
// and 4.
void PopupRate::UpdateStar(int value) {
    rateByUser = value;
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::GameObject* star = stars[i].Get()) star->SetActive(static_cast<int>(i) < value);
    AnalyticsManager::LastAction("rate_select_" + std::to_string(value));
}

// With the default minimum of 3, two stars end in Close, with its event and the hide action, while
// three go on to the review.
void PopupRate::Rate() {
    if (rateByUser < rateMinToSubmit) {
        Close();
        return;
    }
    // A further press while the routine is still waiting is ignored, so two review flows never run
    // side by side from this prompt.
    if (rating.IsRunning()) return;
    rating = StartRoutine(DORate());
}

void PopupRate::Close() {
    AnalyticsManager::LastAction("rate_close");
    UIAnimation* animation = anim.Get();
    if (animation == nullptr) return;
    animation->Hide([action = actionOnHide] {
        if (action) action();
    });
}

bool PopupRate::OpenStorePage() {
    std::string error;
    if (sdk::UrlOpener::Open(UIManager::shareUrl, &error)) return true;
    engine::Log::ErrorF(Tag, "The store page could not be opened: {}", error);
    return false;
}

// Both review steps wait alike: give up a frame, pump the review, look again. The steps cannot be
// swapped or merged, because the launch needs the reviewInfo that the finished request delivers. A
// failure in either one falls back to the store page.
engine::Routine PopupRate::DORate() {
    bool reached = false;
    if (!inappReview) {
        reached = OpenStorePage();
    } else {
        const sdk::InAppReview::Operation request = sdk::InAppReview::RequestReviewFlow();
        while (!request->isDone) {
            co_await engine::NextFrame();
            sdk::InAppReview::Pump();
        }
        engine::Log::Info(Tag, Describe("RequestReviewFlow", *request));
        if (Succeeded(*request)) {
            engine::Log::Info(Tag, "RequestReviewFlow: GetResult: " + request->reviewInfo);
            const sdk::InAppReview::Operation launch = sdk::InAppReview::LaunchReviewFlow(request->reviewInfo);
            while (!launch->isDone) {
                co_await engine::NextFrame();
                sdk::InAppReview::Pump();
            }
            engine::Log::Info(Tag, Describe("LaunchReviewFlow", *launch));
            // The store page opens only when the launch did not succeed, since || stops at the
            // first true.
            reached = Succeeded(*launch) || OpenStorePage();
        } else {
            reached = OpenStorePage();
        }
    }
    // Every route passes here and gives up a frame, the direct one to the store page included.
    co_await engine::NextFrame();
    if (!reached) {
        // Not rated: neither the review nor the store page reached the player.
        UIToast::ShowError(LocalizedManager::Key("base_StoreNotOpened"));
        // Leaves the prompt open and the mark unset, and since the routine ends here, the player
        // can press "rate" again.
        co_return;
    }
    AnalyticsManager::LastAction("rate_submit_" + std::to_string(rateByUser));
    // Set before the hide and independent of it, so the mark holds even without an animation; only
    // the action then goes unrun.
    PopupNewRate::SetIsRated(1);
    if (UIAnimation* animation = anim.Get()) {
        animation->Hide([action = actionOnRate] {
            if (action) action();
        });
    }
}

// Goes through Close and not straight to the animation, so that the event is logged and the hide
// action runs.
void PopupRate::Hide() {
    if (PopupRate* self = instance(); self && status() == UIAnimStatus::IsShow) self->Close();
}

// Without a prompt or its animation the answer is IsHide, which makes Hide and the back handler do
// nothing.
UIAnimStatus PopupRate::status() {
    const PopupRate* self = instance();
    const UIAnimation* animation = self ? self->anim.Get() : nullptr;
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

void PopupRate::ForceShowToTest() {
    Show([] { UIToast::ShowNotice(LocalizedManager::Key(PopupNewRate::RatedKey)); }, [] { UIToast::ShowNotice("Action on close!"); });
}

void PopupRate::Visit(engine::FieldVisitor& v) {
    v("anim", anim);
    v("stars", stars);
    v("starButtons", starButtons);
    v("rateButton", rateButton), v("closeButton", closeButton);
}
