#include "core/GameScene.h"

#include "content/FileExtend.h"
#include "content/LoadGameContent.h"
#include "content/MidiHelper.h"
#include "content/MusicManager.h"
#include "content/SoundManager.h"
#include "content/VibrationsController.h"
#include "core/ActionQueueManager.h"
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameUIManager.h"
#include "core/UpdateManager.h"
#include "gameplay/InputFactory.h"
#include "gameplay/PlayerFactory.h"
#include "gameplay/QualityManager.h"
#include "gameplay/RoadFactory.h"
#include "gameplay/VisualFactory.h"
#include "level/LevelGenerate.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "services/CorvantaLogListener.h"
#include "platform/ui/RectTransform.h"
#include "devtools/DebugMode.h"
#include "devtools/PopupStageEditor.h"
#include "services/LocalizedManager.h"
#include "ui/AdScreen.h"
#include "menus/daily/DailyScreen.h"
#include "devtools/DeveloperPanel.h"
#include "menus/rating/FeedbackScreen.h"
#include "menus/gift/GiftScreen.h"
#include "ui/InGameScreen.h"
#include "ui/InterfaceRoot.h"
#include "ui/LoadGameScreen.h"
#include "ui/MessageBoxScreen.h"
#include "menus/result/ResultScreen.h"
#include "ui/SceneEffects.h"
#include "menus/result/UIGameOver.h"
#include "ui/SplashScreen.h"
#include "devtools/StageEditorScreen.h"
#include "ui/ToastScreen.h"
#include "ui/UIAdPanel.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/PopupMes.h"
#include "menus/settings/SettingsScreen.h"
#include "menus/shop/PopupBall.h"
#include "menus/shop/ShopScreen.h"
#include "menus/rating/RateScreen.h"
#include "menus/rating/StarRateScreen.h"
#include "menus/songs/SongListScreen.h"
#include "menus/daily/PopupDailyLogin.h"
#include "menus/rating/PopupFeedback.h"
#include "menus/rating/PopupNewRate.h"
#include "menus/rating/PopupRate.h"
#include "menus/gift/PopupReward.h"
#include "menus/songs/PopupStage.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

std::span<const ScreenBuild> GameScene::Screens() {
    // The developer panel over the screens it reports on; the popups and the
    // stage editor (some of which it opens), the message box and the toast
    // over it; a playing ad over all.
    static constexpr ScreenBuild screens[] = {
        {"SongList", &ScreenBuild::Of<&SongListScreen::Build>},
        {"Setting", &ScreenBuild::Of<&SettingsScreen::Build>},
        {"Shop", &ScreenBuild::Of<&ShopScreen::Build>},
        {"LoadGame", &ScreenBuild::Of<&LoadGameScreen::Build>},
        {"InGame", &ScreenBuild::Of<&InGameScreen::Build>},
        {"Result", &ScreenBuild::Of<&ResultScreen::Build>},
        {"Splash", &ScreenBuild::Of<&SplashScreen::Build>},
        {"DeveloperPanel", &ScreenBuild::Of<&DeveloperPanel::Build>},
        {"Daily", &ScreenBuild::Of<&DailyScreen::Build>},
        {"Gift", &ScreenBuild::Of<&GiftScreen::Build>},
        {"Rate", &ScreenBuild::Of<&RateScreen::Build>},
        {"StarRate", &ScreenBuild::Of<&StarRateScreen::Build>},
        {"Feedback", &ScreenBuild::Of<&FeedbackScreen::Build>},
        {"StageEditor", &ScreenBuild::Of<&StageEditorScreen::Build>},
        {"MessageBox", &ScreenBuild::Of<&MessageBoxScreen::Build>},
        {"Toast", &ScreenBuild::Of<&ToastScreen::Build>},
        {"AdPanel", &ScreenBuild::Of<&AdScreen::Build>},
    };
    return screens;
}

void GameScene::Build() {
    // The level tuning, read once from the game's resources; when the file
    // is missing or broken the error is logged and no stage loads.
    LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
    // Who hears a change of state first is set by the listeners' phases
    // (see StatePhase). Creation order still rules the other callbacks: the
    // data manager goes first, so that on going to the background it saves
    // before the state manager marks the game busy.
    engine::GameObject* root = engine::GameObject::Create("GameManager");
    root->AddComponent<DataManager>();
    root->AddComponent<GameStateManager>();
    // A run keeps a picture of its best streak for the result screen to share.
    root->AddComponent<GameStatistics>()->takeScreenShotInGame = true;
    root->AddComponent<UpdateManager>();
    root->AddComponent<ActionQueueManager>();
    root->AddComponent<GameCoreManager>();
    root->AddComponent<GameUIManager>();

    engine::GameObject* services = engine::GameObject::Create("Services");
    services->AddComponent<FileExtend>();
    services->AddComponent<MidiHelper>();
    services->AddComponent<LevelGenerate>();
    services->AddComponent<LoadGameContent>();
    // Chooses the graphics level on its first frame, before any level is built.
    engine::GameObject::Create("QualityManager")->AddComponent<QualityManager>();
    engine::GameObject::Create("Music")->AddComponent<MusicManager>();
    engine::GameObject* sound = engine::GameObject::Create("Sound");
    sound->AddComponent<SoundManager>();
    sound->AddComponent<VibrationsController>();

    // The interface root and its screens; the score readout owns the streak
    // bonus, so it is here in a headless run too.
    UIManager* ui = InterfaceRoot::Build();
    engine::RectTransform& interfaceRoot = *engine::RectTransform::Of(&ui->gameObject());
    for (const ScreenBuild& screen : Screens()) screen.build(interfaceRoot);

    // The interface texts (loaded on the first frame) and the publisher's start-up steps.
    engine::GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
    services->AddComponent<CorvantaLogListener>();

    // Pools and road before the running level: its set-up sizes the pools
    // and builds the first road on them.
    RoadFactory::Create();
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    PlaceSoundWalletAndServices();
    // The ball after the running level, so the level's hit handler scores a
    // contact before the ball's own effects read the streak.
    engine::GameObject* player = PlayerFactory::Create();
    InputFactory::Create();
    // What the player sees: camera rig, sun, themes, scenery.
    VisualFactory::Create(player);
    SceneEffects::Place(player);
    // Every screen is built: the icons measured for them are kept for the next start.
    Theme::KeepIconSizes();
}
