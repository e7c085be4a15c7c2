#pragma once
#include "menus/daily/RewardGroup.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <memory>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

// One day cell of the daily reward: its title, what it gives, its pictures
// and a dot while it can be claimed. A press of the cell is announced
// through OnSelected; only a claimable cell takes presses.
class DailyLoginUI : public engine::Component {
public:
    engine::Handle<engine::Button> button;
    engine::Handle<engine::GameObject> noti;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> rewardValue;
    std::vector<engine::Handle<engine::Image>> thumbs;
    // What each reward of the day shows in its picture until it is claimed.
    std::vector<std::shared_ptr<engine::Sprite>> pictures;
    std::shared_ptr<engine::Sprite> spriteIsClaimed;
    RewardGroup data;
    engine::Event<DailyLoginUI*> OnSelected;

    // Forgets every OnSelected listener (the popup subscribes again), then
    // shows the day's texts and state.
    void FillData();
    // The group when the day can be claimed; a day not yet due says so.
    const RewardGroup* Claim();
    void SetInteractable(bool interactable);

    void Visit(engine::FieldVisitor& v) override;

    static constexpr const char* NotYetKey = "base_SeeYouTomorrow";
    static constexpr const char* ClaimedKey = "base_Claimed";

protected:
    void OnFirstFrame() override;
};
