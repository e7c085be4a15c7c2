#pragma once
#include "core/TrackData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "services/AdEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Image;
struct Sprite;
class Text;
class Toggle;
}  // namespace engine

// One mode of the level-mode selector: a toggle showing its track's best
// stars and, while the track is locked, its unlock terms. The toggle takes a
// press only when the mode can be chosen or paid for now.
class LevelModeUI : public engine::Component {
public:
    using Track = std::shared_ptr<Velora::Data::TrackData>;

    static constexpr const char* NotEnoughKey = "base_NotEnough";
    static constexpr const char* Placement = "LevelMode";

    engine::Handle<engine::Image> starImage;
    // Pictures by star count, 0 first.
    std::vector<std::shared_ptr<engine::Sprite>> starSprites;
    engine::Handle<engine::Toggle> toggle;
    // The mode's name, written when the screen is built.
    engine::Handle<engine::Text> nameMode;
    engine::Handle<engine::Text> desciptionMode;
    engine::Handle<engine::GameObject> adIcon;
    engine::Handle<engine::GameObject> diamondIcon;
    Track trackData;
    bool hideIfDataNullOrEmpty = false;

    // False without a toggle.
    bool isOn() const;
    void SetActive(bool active);
    void FillData(Track track);
    // Pays for or earns the track when its toggle was turned on.
    void ValidateUnlock(bool isOn);

    // The terms of a locked track, by what it asks for.
    static std::string CoinTerms(int price);
    static std::string StarTerms(int price);
    static constexpr const char* AdsTerms = "WATCH AD";

    void Visit(engine::FieldVisitor& v) override;

protected:
    // While shown, a video that becomes ready (or stops being) is reflected
    // at once: a track that takes several videos is otherwise stuck after
    // the first, whose answer comes before the next one has loaded.
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetDescription(const std::string& text);
    void SetInteractable(bool interactable);
    // Whether the player can choose or pay for the locked track now.
    bool CanPayNow(const Velora::Data::TrackData& track) const;
    void UnlockWithCoins(Velora::Data::TrackData& track);
    void UnlockWithStars(Velora::Data::TrackData& track);
    void UnlockWithAds();
    static void OnVideoResult(const engine::Handle<LevelModeUI>& self, const Track& track, AdEvent result);
    void OnVideoReadyChanged();

    engine::Subscription videoReady;
};
