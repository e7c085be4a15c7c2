#pragma once
#include "content/FileStatus.h"
#include "core/StageData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIAnimation;

// One suggested song on the result screen: picture, name, description,
// star badges, a play badge and a preview with its progress ring. A tap
// fades the music out and hands over to the action the screen gave it.
class UINewUnlock : public engine::Cloneable<UINewUnlock> {
public:
    using Action = std::function<void()>;
    using StagePtr = std::shared_ptr<Velora::Data::StageData>;
    static constexpr const char* CheckingKey = "base_CheckingData";

    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::Image> icon;
    std::shared_ptr<engine::Sprite> defaultIcon;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Image> starImage;
    engine::Handle<engine::Image> starImageHard;
    // Badge pictures for 0, 1, 2 and 3 stars.
    std::vector<std::shared_ptr<engine::Sprite>> starSpites;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::GameObject> watchAd;
    engine::Handle<engine::GameObject> letsPlay;
    engine::Handle<engine::Button> buttonPreviewPlay;
    // A fill of 0: no preview is loading.
    engine::Handle<engine::Image> buttonPreviewProcess;
    StagePtr data = std::make_shared<Velora::Data::StageData>(LevelMode::Easy);
    bool inUse = false;

    void Visit(engine::FieldVisitor& v) override;

    void Show(StagePtr stageData, std::shared_ptr<engine::Sprite> sprite, const std::string& titleText,
              const std::string& descriptionText, bool canPlayWithoutAds, Action actionOnClick,
              const std::string& soundFx, float timeDelay);
    void Hide();
    // The download progress while a preview loads.
    void UpdateProcess(float process);
    // The preview button.
    void Preview();

protected:
    void OnFirstFrame() override;
    void OnDisabled() override;

private:
    void ShowBadges();
    void OnPreviewLoaded(FileStatus status, const std::string& error);
    // Back to idle: ring empty, no listener, no loading toast.
    void EndPreview();
    void SetDescription(const std::string& text);

    engine::NotCloned<engine::Subscription> processToken;
};
