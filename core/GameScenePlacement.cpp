#include "core/GameScene.h"

#include "content/MidiCreator.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "content/SoundFxRoad.h"
#include "content/SpectrumExtend.h"
#include "core/FeedbackBindings.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadController.h"
#include "platform/engine/GameObject.h"
#include "services/ABTestManagerBase.h"
#include "platform/ui/Selectable.h"
#include "services/AdsManager.h"
#include "services/AlternateAdsHelper.h"
#include "services/MediationAdsHelper.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "services/AttributionHelper.h"
#include "services/GameService.h"
#include "services/NotifiManager.h"
#include "services/PickerHelper.h"
#include "services/ReferrerHelper.h"
#include "ui/UIManager.h"

#include <string_view>
#include <vector>

namespace {

// The developer panel's buttons, hidden until it opens; every button of the
// interface when there is no panel.
std::vector<engine::Button*> InterfaceButtons() {
    const UIManager* ui = UIManager::instance();
    if (ui == nullptr) return {};
    const engine::Transform* panel = ui->gameObject().transform().Find("DebugPanel");
    const engine::GameObject& searched = panel != nullptr ? panel->gameObject() : ui->gameObject();
    return searched.GetComponentsInChildren<engine::Button>(true);
}

engine::Button* PanelButton(const std::vector<engine::Button*>& buttons, std::string_view name) {
    for (engine::Button* button : buttons)
        if (button->gameObject().name() == name) return button;
    return nullptr;
}

}  // namespace

void GameScene::PlaceSoundWalletAndServices() {
    // The menus pulse with the song the music source plays.
    if (MusicManager* music = MusicManager::instance()) {
        auto* beats = music->gameObject().AddComponent<SpectrumExtend>();
        beats->audioSource = music->audioSourceReal;
        // The packaged songs' spectrum peaks stay under a tenth: at the
        // detector's own gain none of them ever reached a beat.
        beats->sensibility = SpectrumExtend::SongSensibility;
    }
    // The road's effects, pre-rolled, on the note templates that sound.
    SoundFxManager* roadSounds = engine::GameObject::Create("SoundFx")->AddComponent<SoundFxManager>();
    SoundFxRoad::BuildPools(*roadSounds);
    if (PoolManager* pools = PoolManager::Instance()) SoundFxRoad::Attach(*pools);
    if (RoadController* road = RoadController::Instance())
        if (engine::GameObject* flat = road->endFlat.Get()) SoundFxRoad::AttachEnd(*flat, *roadSounds);
    // Gameplay moments and game states to the effects and sounds they trigger.
    FeedbackBindings::Place();
    // The player's own songs are analysed into notes here.
    engine::GameObject::Create("MidiCreator")->AddComponent<MidiCreator>();
    // The stand-ins of the platform services; they record what they would send.
    engine::GameObject* services = engine::GameObject::Create("PlatformServices");
    services->AddComponent<AppServicesHelper>();
    services->AddComponent<AnalyticsManager>();
    AdsManager* ads = services->AddComponent<AdsManager>();
    services->AddComponent<MediationAdsHelper>();
    services->AddComponent<AlternateAdsHelper>();
    const std::vector<engine::Button*> buttons = InterfaceButtons();
    ads->interstitialButton = PanelButton(buttons, "TestInterstitial");
    ads->videoRewarded = PanelButton(buttons, "TestVideoReward");
    services->AddComponent<NotifiManager>();
    services->AddComponent<GameService>();
    services->AddComponent<ABTestManagerBase>();
    // Its own object: the attribution log lines carry the object's name.
    engine::GameObject::Create("AttributionHelper")->AddComponent<AttributionHelper>();
    // The file picker answers the own-song import and the editor; the referrer is read on demand.
    services->AddComponent<PickerHelper>();
    services->AddComponent<ReferrerHelper>();
}
