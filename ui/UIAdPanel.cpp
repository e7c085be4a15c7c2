/*
 * Shows the state of the local ad network on a panel. Each late frame it reads what is showing,
 * switches the content on or off and rewrites the labels. With no ad it puts its late frames to
 * rest, and the network's Busy event wakes it again. The close button only tells the network; the
 * panel goes when Showing() comes back empty.
 */
#include "ui/UIAdPanel.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/LocalizedManager.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// Assigns only on a difference, as it is called every frame while the text changes about once a
// second.
void Write(const engine::Handle<engine::Text>& label, std::string text) {
    if (engine::Text* shown = label.Get(); shown != nullptr && shown->text != text) shown->text = std::move(text);
}

}  // namespace

void UIAdPanel::Visit(engine::FieldVisitor& v) {
    v("content", content), v("title", title), v("countDown", countDown), v("message", message);
    v("closeButton", closeButton);
}

void UIAdPanel::OnFirstFrame() {
    if (engine::Button* close = closeButton.Get()) close->onClick.Add(*this, [] { sdk::AdNetwork::Close(); });
    sdk::AdNetwork::Busy().Add(*this, [this] { RestLateFrames(false); });
}

void UIAdPanel::OnLateFrame() {
    const std::optional<sdk::LocalAdView> shown = sdk::AdNetwork::Showing();
    engine::GameObject* panel = content.Get();
    if (panel == nullptr) return;
    if (panel->activeSelf() != shown.has_value()) panel->SetActive(shown.has_value());
    // Hidden, it rests until the network is busy: only then can an ad show.
    if (!shown) {
        RestLateFrames(true);
        return;
    }
    const bool rewarded = shown->kind == sdk::AdKind::Rewarded;
    Write(title, LocalizedManager::Key(rewarded ? "base_RewardedVideo" : "base_Advertisement"));
    // Rounded up, so 4.2 seconds left reads 5, and 0 appears only when the time has run out.
    const int seconds = static_cast<int>(std::ceil(shown->secondsLeft));
    Write(countDown, seconds > 0 ? std::to_string(seconds) : "0");
    const std::string left = std::to_string(seconds);
    if (seconds > 0) Write(message, LocalizedManager::Format(rewarded ? "base_RewardIn" : "base_SecondsLeft", {left}));
    else Write(message, LocalizedManager::Key(shown->rewardEarned ? "base_RewardEarned" : "base_Done"));
}
