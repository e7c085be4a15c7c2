/*
 * Draws one day of the reward week and reports presses on it. FillData reads the day's status,
 * turns it into a Look and writes the texts, pictures, dot and button from that; the press
 * listener added in OnFirstFrame passes the cell on through OnSelected. The cell grants nothing
 * itself: Claim only hands out its group, and the popup does the rest.
 */
#include "menus/daily/DailyLoginUI.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/LocalizedManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// How a cell looks in one state.
struct Look {
    bool dot;
    bool claimedPicture;
    glm::vec4 tint;
    bool interactable;
};

// The states exclude each other: a claimable day has the dot and takes presses, a claimed one
// swaps its picture for a black check, and a day not yet due keeps its own pictures in plain white
// tint but takes no press.
Look LookOf(RewardStatus status) {
    switch (status) {
        case RewardStatus::IsClaimed: return {false, true, {0.0f, 0.0f, 0.0f, 1.0f}, false};
        case RewardStatus::CanClaim: return {true, false, glm::vec4(1.0f), true};
        case RewardStatus::NotTime: break;
    }
    return {false, false, glm::vec4(1.0f), false};
}

}  // namespace

void DailyLoginUI::OnFirstFrame() {
    if (engine::Button* press = button.Get()) {
        const engine::Handle<DailyLoginUI> self(this);
        press->onClick.Add(*this, [self] {
            if (DailyLoginUI* cell = self.Get()) cell->OnSelected.Invoke(cell);
        });
    }
}

void DailyLoginUI::FillData() {
    // The popup subscribes after every refill, so without this a second refill would make one
    // press count twice.
    OnSelected.Clear();
    // The day is named by its place in the week; the description is a language key of the first reward's amount.
    if (engine::Text* label = title.Get(); label && !data.name.empty())
        label->text = Upper(LocalizedManager::Format("base_Day", {std::to_string(data.index + 1)}));
    const std::string amount = data.list.empty() ? std::string() : std::to_string(data.list.front().value);
    // Day 7 holds 500 coins and a ball, so its text gets 500; the ball's own count is not shown.
    if (engine::Text* label = rewardValue.Get(); label && !data.description.empty())
        label->text = Upper(LocalizedManager::Format(data.description, {amount}));
    const RewardStatus status = data.status();
    const Look look = LookOf(status);
    // Applied once per picture: a cell without pictures keeps its dot and button as they are.
    // A claimed day shows one check in place of all its pictures.
    for (std::size_t at = 0; at < thumbs.size(); ++at) {
        engine::Image* image = thumbs[at].Get();
        if (image == nullptr) continue;
        if (engine::GameObject* dot = noti.Get()) dot->SetActive(look.dot);
        if (look.claimedPicture) {
            image->sprite = spriteIsClaimed;
            if (engine::Text* label = rewardValue.Get()) label->text = LocalizedManager::Key(ClaimedKey);
        } else if (at < pictures.size() && pictures[at]) {
            image->sprite = pictures[at];
        }
        image->gameObject().SetActive(at == 0 || !look.claimedPicture);
        image->color = look.tint;
        SetInteractable(look.interactable);
    }
}

// The status is read again here because it depends on the clock and may have changed since the
// cell was drawn. The pointer leads into this cell's own data, so a caller that keeps the group
// must copy it.
const RewardGroup* DailyLoginUI::Claim() {
    switch (data.status()) {
        case RewardStatus::NotTime: UIToast::ShowNotice(LocalizedManager::Key(NotYetKey)); return nullptr;
        case RewardStatus::CanClaim: return &data;
        case RewardStatus::IsClaimed: return nullptr;
    }
    return nullptr;
}

void DailyLoginUI::SetInteractable(bool interactable) {
    if (engine::Button* press = button.Get()) press->interactable = interactable;
}

void DailyLoginUI::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("button", button);
    v("noti", noti, Need::Optional);
    v("title", title), v("rewardValue", rewardValue);
    v("thumbs", thumbs);
}
