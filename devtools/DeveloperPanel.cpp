#include "devtools/DeveloperPanel.h"

#include "content/MidiHelper.h"
#include "core/DataManager.h"
#include "core/GameUIManager.h"
#include "devtools/AdminGameDiffcult.h"
#include "devtools/CameraTakeScreenShot.h"
#include "devtools/ContentValidation.h"
#include "devtools/DebugMode.h"
#include "devtools/EditorMode.h"
#include "devtools/FPSCounter.h"
#include "devtools/FPSDisplay.h"
#include "devtools/DebugModeListener.h"
#include "devtools/LevelPreviewControls.h"
#include "devtools/MidiTest.h"
#include "devtools/PopupStageEditor.h"
#include "devtools/ScreenshotMovie.h"
#include "menus/rating/PopupNewRate.h"
#include "menus/rating/PopupRate.h"
#include "menus/songs/PopupStage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "services/AppServicesHelper.h"
#include "devtools/DevControls.h"
#include "ui/PopupMes.h"
#include "ui/Theme.h"
#include "ui/UILocalizedText.h"
#include "ui/UIManager.h"
#include "ui/SilderOnValueChangeSetText.h"
#include "ui/UISlider.h"
#include "platform/engine/Time.h"
#include "ui/UIToggle.h"

#include <fmt/format.h>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The version text stops no press itself: a clear rectangle over its own
// takes the taps.
engine::Button* TapsOnVersion(RectTransform& root) {
    const UIManager* manager = root.gameObject().GetComponent<UIManager>();
    engine::Text* version = nullptr;
    if (manager != nullptr && !manager->versionBuildTexts.empty()) version = manager->versionBuildTexts.front().Get();
    if (version == nullptr) {
        engine::Log::Warning("DeveloperPanel", "No version label to tap: developer mode opens only from its flag");
        return nullptr;
    }
    // Over the screens built before it (the song list covers the whole screen), or no tap reaches it.
    version->transform().SetAsLastSibling();
    RectTransform* area = UiBuilder::Node(*RectTransform::Of(&version->gameObject()), "ShowDebugMode");
    area->transform().SetAsFirstSibling();
    auto* taps = area->gameObject().AddComponent<engine::Button>();
    taps->targetGraphic = UiBuilder::Panel(*area, Theme::Plain(Theme::Color::clear, true));
    return taps;
}

// A mark over the version text on every screen while developer mode is on.
void BuildBadge(RectTransform& root) {
    const UIManager* manager = root.gameObject().GetComponent<UIManager>();
    engine::Text* version = nullptr;
    if (manager != nullptr && !manager->versionBuildTexts.empty()) version = manager->versionBuildTexts.front().Get();
    if (version == nullptr) return;
    RectTransform* badge = UiBuilder::Node(*RectTransform::Of(&version->gameObject()), "DevBadge",
                                           {Anchor::TopRight, {90.0f, 44.0f}, {-45.0f, 30.0f}});
    UiBuilder::Panel(*badge, Theme::Panel(Theme::Color::accent, false));
    UiBuilder::Label(*badge, Theme::Text(Type::Caption), "DEV");
    // On the version text, which stays active: the badge itself comes and goes.
    auto* listener = version->gameObject().AddComponent<DebugModeListener>();
    const engine::Handle<engine::GameObject> shown(&badge->gameObject());
    listener->isOnEvent.Add(*listener, [shown] {
        if (engine::GameObject* live = shown.Get()) live->SetActive(true);
    });
    listener->isOffEvent.Add(*listener, [shown] {
        if (engine::GameObject* live = shown.Get()) live->SetActive(false);
    });
    badge->gameObject().SetActive(DebugMode::isDebugMode);
}

// A MIDI file from disk read as the game reads a song's notes, to try the
// conversion on it; the count and the tempo go to the log.
void BuildMidiTest(RectTransform& row, DebugMode& mode) {
    auto* test = mode.gameObject().AddComponent<MidiTest>();
    engine::InputField* path = DevControls::Field(row, "MidiFile", "MIDI file path");
    DevControls::Button(row, "MidiTest", "Read MIDI", Theme::Color::quiet)->onClick.Add(mode, [test, path] {
        test->filePath = path->text();
        const NoteList& notes = test->GetNotes(test->filePath, test->skipMinDeltaTime, test->skipStartTime);
        test->IsMultiNotes(notes);
        if (notes.empty()) DebugMode::LogError("MidiTest: no notes in '" + test->filePath + "'");
        else DebugMode::Log(fmt::format("MidiTest: {} notes, {} BPM, multi notes {}", notes.size(), test->BPM, test->isMultiNotes));
    });
}

engine::Button* LocalButton(RectTransform& row, const char* name, const char* key, glm::vec4 color) {
    const UiBuilder::LabelledButton made = UiBuilder::TextButton(row, name, Theme::Button(color));
    made.label->gameObject().AddComponent<UILocalizedText>()->SetKey(key);
    return made.button;
}

// The preview switch with the running level's segment jump beside it, and
// the slider that moves the ball through the song while the preview is on.
void BuildPreview(RectTransform& panel, RectTransform& row, RectTransform& slider) {
    engine::GameObject* object = engine::GameObject::Create("EditorMode", &panel.transform());
    auto* mode = object->AddComponent<EditorMode>();
    mode->PreviewModeToggle = DevControls::Toggle(row, "PreviewMode", "Preview Mode");
    auto* controls = object->AddComponent<LevelPreviewControls>();
    controls->goIndexInputField = DevControls::Field(row, "GoIndex", "Segment");
    controls->playIndexButton = DevControls::Button(row, "PlayIndex", "Play index", Theme::Color::second);
    UiBuilder::Bar(slider, Theme::Bar(Theme::Color::second));
    auto* bar = slider.gameObject().GetComponent<engine::Slider>();
    bar->interactable = true;
    auto* preview = slider.gameObject().AddComponent<UISlider>();
    preview->autoSaveLoad = false;
    controls->previewProcess = preview;
    mode->EditModeGroup.emplace_back(&slider.gameObject());
    slider.gameObject().SetActive(false);
}

// The content checks; each reports through its toasts and the log.
void BuildChecks(RectTransform& row, DebugMode& mode) {
    DevControls::Button(row, "ValidateAll", "Check all", Theme::Color::quiet)->onClick.Add(mode, [] { ContentValidation::ValidateAll(); });
    DevControls::Button(row, "ValidateMidiList", "Check notes", Theme::Color::quiet)->onClick.Add(mode, [] {
        ContentValidation::ValidateMidiList();
    });
    DevControls::Button(row, "NewStage", "New song", Theme::Color::accent)->onClick.Add(mode, [] {
        if (PopupStageEditor* editor = PopupStageEditor::instance()) editor->New();
    });
}

// The difficulty of the automatic levels and what the real one is computed from.
void BuildDifficulty(RectTransform& row) {
    auto* admin = row.gameObject().AddComponent<AdminGameDiffcult>();
    RectTransform* bar = UiBuilder::Node(row, "GameDifficult");
    UiBuilder::Ask(*bar, {engine::FromContent, 48.0f}, {2.0f, engine::FromContent});
    engine::Slider* slider = UiBuilder::Bar(*bar, Theme::Bar(Theme::Color::accent));
    slider->interactable = true;
    slider->maxValue = AdminGameDiffcult::sliderMax;
    admin->slider = slider;
    const auto label = [&row](const char* name) {
        RectTransform* cell = UiBuilder::Node(row, name);
        UiBuilder::Ask(*cell, {engine::FromContent, 48.0f}, {1.0f, engine::FromContent});
        return UiBuilder::Label(*cell, Theme::Text(Type::Caption, Theme::Color::log));
    };
    admin->text = label("Difficult");
    admin->winScoreText = label("WinScore");
    admin->playScoreText = label("PlayScore");
    admin->realDifficultText = label("RealDifficult");
}

// Slow motion for looking at the road: a slider in twentieths of the game's
// own pace, the label saying the time scale it sets.
void BuildTimeScale(RectTransform& row) {
    RectTransform* bar = UiBuilder::Node(row, "TimeScale");
    UiBuilder::Ask(*bar, {engine::FromContent, 48.0f}, {2.0f, engine::FromContent});
    engine::Slider* slider = UiBuilder::Bar(*bar, Theme::Bar(Theme::Color::second));
    slider->interactable = true;
    slider->wholeNumbers = true;
    slider->maxValue = 40.0f;
    slider->SetValueWithoutNotify(20.0f);
    RectTransform* cell = UiBuilder::Node(row, "TimeScaleValue");
    UiBuilder::Ask(*cell, {engine::FromContent, 48.0f}, {1.0f, engine::FromContent});
    // Wired before it is created: it listens to its slider from then on.
    cell->gameObject().SetActive(false);
    engine::Text* shown = UiBuilder::Label(*cell, Theme::Text(Type::Caption, Theme::Color::log), "Time scale 1.00");
    auto* readout = cell->gameObject().AddComponent<SilderOnValueChangeSetText>();
    readout->slider = slider;
    readout->label = "Time scale ";
    readout->text = shown;
    cell->gameObject().SetActive(true);
    slider->onValueChanged.Add(*readout, [](float value) { engine::Time::SetTimeScale(value * 0.05f); });
}

// Highest, average, lowest and current frame rate in the top right corner.
RectTransform* BuildFps(RectTransform& root) {
    RectTransform* corner = UiBuilder::Node(root, "FPSDisplay", {Anchor::TopRight, {300.0f, 70.0f}, {-Theme::Space(Gap::Small), -Theme::Space(Gap::Small)}});
    UiBuilder::Panel(*corner, Theme::Plain(Theme::Color::shade));
    UiBuilder::Row(*corner, Theme::Stack(Gap::None));
    auto* counter = corner->gameObject().AddComponent<FPSCounter>();
    auto* display = corner->gameObject().AddComponent<FPSDisplay>();
    display->fpsCounter = counter;
    display->coloring = {{Theme::Color::fpsGood, 50}, {Theme::Color::fpsFair, 30}, {Theme::Color::fpsPoor, 0}};
    engine::Handle<engine::Text>* labels[] = {&display->highestFPSLabel, &display->averageFPSLabel, &display->lowestFPSLabel,
                                             &display->currentFPSLabel};
    const char* names[] = {"Highest", "Average", "Lowest", "Current"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        RectTransform* cell = UiBuilder::Node(*corner, names[i]);
        UiBuilder::Ask(*cell, {75.0f, 70.0f}, {1.0f, engine::FromContent});
        *labels[i] = UiBuilder::Label(*cell, Theme::Text(Type::Caption));
    }
    return corner;
}

// Runs a screen-manager operation when one exists.
template <class F>
void OnManager(engine::Button& button, DebugMode& mode, F operation) {
    button.onClick.Add(mode, [operation] {
        if (GameUIManager* manager = GameUIManager::Instance()) operation(*manager);
    });
}

// The operations on the whole game: the test stage list, unlocks, the
// first-run test, the flows, the content walk and the analysis dump.
void BuildOperations(RectTransform& list, RectTransform& data, RectTransform& flows, DebugMode& mode) {
    GameUIManager* manager = GameUIManager::Instance();
    engine::InputField* url = DevControls::Field(list, "StageListUrl", "Stage list address");
    OnManager(*DevControls::Button(list, "ReloadStageList", "Load list", Theme::Color::second), mode,
              [url](GameUIManager& m) { m.ReLoadStageData(url); });
    OnManager(*DevControls::Button(data, "UnlockStages", "Unlock songs", Theme::Color::quiet), mode,
              [](GameUIManager& m) { m.UnlockAllStages(); });
    OnManager(*DevControls::Button(data, "UnlockBalls", "Unlock balls", Theme::Color::quiet), mode,
              [](GameUIManager& m) { m.UnlockAllBalls(); });
    OnManager(*DevControls::Button(data, "TestFTUE", "First run", Theme::Color::accent), mode,
              [](GameUIManager& m) { m.TestFTUE(); });
    DevControls::Button(data, "ResetForBuild", "Reset data", Theme::Color::quiet)->onClick.Add(mode, [] {
        PopupMes::Show("RESET", "Delete the save and every preference and reset the catalogues for a build?", "Reset", [] {
            if (DataManager* data = DataManager::instance()) data->ResetAndUpdateData();
        }, "Cancel", nullptr, true);
    });
    DevControls::Button(data, "OrderByLevel", "Order songs", Theme::Color::quiet)->onClick.Add(mode, [] {
        std::vector<DataManager::MidiLevelData> levels;
        for (const MidiData& analysed : MidiHelper::MidiLevelDatas)
            levels.push_back({analysed.id, analysed.level, analysed.totalPoint});
        if (DataManager* data = DataManager::instance()) data->ReoderStageByMidiLevel(&levels);
    });
    engine::Dropdown* flow = DevControls::Choice(flows, "GameFlow", {"List", "Hyper"});
    engine::Dropdown* levelMode = DevControls::Choice(flows, "ShowLevelMode", {"None", "InGame", "Stage", "Popup"});
    flow->onValueChanged.Add(mode, [flow](int) {
        if (GameUIManager* m = GameUIManager::Instance()) m->SetGameFlowMode(*flow);
    });
    levelMode->onValueChanged.Add(mode, [levelMode](int) {
        if (GameUIManager* m = GameUIManager::Instance()) m->SetShowLevelMode(*levelMode);
    });
    OnManager(*DevControls::Button(flows, "DownloadAll", "Fetch all", Theme::Color::quiet), mode,
              [](GameUIManager& m) { m.DownLoadAllGameContent(); });
    OnManager(*DevControls::Button(flows, "FullNotes", "Dump notes", Theme::Color::quiet), mode,
              [](GameUIManager& m) { m.CreateFullNotes(); });
    if (manager == nullptr) return;
    manager->inputField = url;
    manager->gameFlowModeDropdown = flow;
    manager->gameShowLevelModeDropdown = levelMode;
    manager->popupStages = PopupStage::instance();
}

// The buttons in rows along the top, the log under them.
RectTransform* BuildPanel(RectTransform& root, DebugMode& mode) {
    // From above the version line to under the fold tab, whatever the window's height.
    constexpr float bottom = 90.0f;
    constexpr float top = 130.0f;
    RectTransform* panel = UiBuilder::Node(
        root, "DebugPanel", {Anchor::Stretch, {}, {0.0f, (bottom - top) / 2.0f}, {Theme::Space(Gap::Tight), (bottom + top) / 2.0f}});
    UiBuilder::Panel(*panel, Theme::Panel(Theme::Color::shade, false));
    UiBuilder::Column(*panel, Theme::Stack(Gap::Small, Gap::Medium));
    // Rows of at most three: six labels in one row break mid-word on a phone.
    // Lower than a player's button: every row and some log fit a landscape window.
    const float buttonHeight = Theme::Button(Theme::Color::second).height * 0.75f;
    const auto buttonRow = [&](const char* name) {
        RectTransform* buttons = UiBuilder::Item(*panel, name, {engine::FromContent, buttonHeight}, {engine::FromContent, 0.0f});
        engine::StackStyle row = Theme::Stack(Gap::Small);
        row.expandAlong = true;
        row.expandAcross = false;
        UiBuilder::Row(*buttons, row);
        return buttons;
    };
    RectTransform* buttons = buttonRow("Buttons");
    RectTransform* tools = buttonRow("ToolButtons");
    RectTransform* preview = buttonRow("PreviewButtons");
    BuildChecks(*buttonRow("CheckButtons"), mode);
    BuildOperations(*buttonRow("ListButtons"), *buttonRow("DataButtons"), *buttonRow("FlowButtons"), mode);
    RectTransform* slider = UiBuilder::Item(*panel, "PreviewProcess", {engine::FromContent, 48.0f}, {engine::FromContent, 0.0f});
    BuildDifficulty(*buttonRow("DifficultyRow"));
    // One row for both: another row pushes the log off a phone's screen.
    RectTransform* clockAndMidi = buttonRow("TimeScaleRow");
    BuildTimeScale(*clockAndMidi);
    BuildMidiTest(*clockAndMidi, mode);
    BuildPreview(*panel, *preview, *slider);
    mode.sendDebugButton = LocalButton(*buttons, "SendLog", "base_SendLog", Theme::Color::second);
    engine::Button* autoPlay = LocalButton(*buttons, "AutoPlay", "base_AutoPlay", Theme::Color::accent);
    autoPlay->onClick.Add(mode, [] { DebugMode::SwitchAutoPlay(); });
    // The ad facade binds these when it starts.
    UiBuilder::TextButton(*tools, "TestInterstitial", Theme::Button(Theme::Color::quiet), "Interstitial");
    UiBuilder::TextButton(*tools, "TestVideoReward", Theme::Button(Theme::Color::quiet), "Video reward");
    // A developer's button: its label is not translated.
    const UiBuilder::LabelledButton screenshot = UiBuilder::TextButton(*buttons, "Screenshot", Theme::Button(Theme::Color::second));
    screenshot.label->text = "Screenshot";
    screenshot.button->onClick.Add(mode, [] {
        if (UIManager* manager = UIManager::instance()) manager->TakeScreenshotAndShare();
    });
    // The scene at four times the screen's size, into the desktop folder.
    DevControls::Button(*tools, "ShotX4", "Shot x4", Theme::Color::quiet)->onClick.Add(mode, [&mode] {
        if (auto* shooter = mode.gameObject().GetComponent<CameraTakeScreenShot>()) shooter->SaveScreenshot("");
    });
    // Every frame into a numbered picture, on a capture clock, until tapped again.
    DevControls::Button(*tools, "Record", "Record", Theme::Color::quiet)->onClick.Add(mode, [&mode] {
        if (auto* movie = mode.gameObject().GetComponent<ScreenshotMovie>()) movie->Record(!movie->isCapture);
    });
    // A developer's report of the services and settings; not for players, so not translated.
    const UiBuilder::LabelledButton remote = UiBuilder::TextButton(*tools, "RemoteData", Theme::Button(Theme::Color::second));
    remote.label->text = "Remote data";
    remote.button->onClick.Add(mode, [] {
        if (const AppServicesHelper* services = AppServicesHelper::instance()) services->GetRemoteData();
    });
    // The rating prompts' test entries: no flow shows the star prompt.
    RectTransform* prompts = buttonRow("PromptButtons");
    const UiBuilder::LabelledButton rate = UiBuilder::TextButton(*prompts, "TestRate", Theme::Button(Theme::Color::quiet));
    rate.label->text = "Rate prompt";
    rate.button->onClick.Add(mode, [] { PopupNewRate::ForceShowToTest(); });
    const UiBuilder::LabelledButton stars = UiBuilder::TextButton(*prompts, "TestStarRate", Theme::Button(Theme::Color::quiet));
    stars.label->text = "Star prompt";
    stars.button->onClick.Add(mode, [] { PopupRate::ForceShowToTest(); });
    // Whatever the buttons leave: a long log runs on below, it never grows the panel.
    RectTransform* log = UiBuilder::Item(*panel, "Log", {engine::FromContent, 0.0f}, {engine::FromContent, 1.0f});
    mode.textLog = UiBuilder::Label(*log, Theme::Text(Type::Caption, Theme::Color::log, engine::TextAnchor::UpperLeft));
    return panel;
}

// A tab in the top corner folds the panel away and back, so the screens under it can be reached.
RectTransform* BuildFold(RectTransform& root, RectTransform& panel, DebugMode& mode) {
    RectTransform* tab = UiBuilder::Node(root, "DevTools", {Anchor::TopLeft, {200.0f, 90.0f}, {Theme::Space(Gap::Small), -Theme::Space(Gap::Small)}});
    engine::StackStyle fill = Theme::Stack(Gap::None);
    fill.expandAlong = true;
    UiBuilder::Row(*tab, fill);
    engine::Button* fold = DevControls::Button(*tab, "FoldTools", "Tools", Theme::Color::second);
    engine::GameObject* body = &panel.gameObject();
    fold->onClick.Add(mode, [body] { body->SetActive(!body->activeSelf()); });
    return tab;
}

}  // namespace

DebugMode* DeveloperPanel::Build(RectTransform& root) {
    engine::GameObject* object = engine::GameObject::Create("DebugMode");
    auto* mode = object->AddComponent<DebugMode>();
    object->AddComponent<ContentValidation>();
    object->AddComponent<CameraTakeScreenShot>();
    object->AddComponent<ScreenshotMovie>()->folder = engine::Paths::persistentDataPath() + "/ScreenshotMovieOutput";
    mode->debugModeToggle = engine::GameObject::Create("DebugModeToggle", &object->transform())->AddComponent<UIToggle>();
    mode->buttonDebugModeButton = TapsOnVersion(root);
    BuildBadge(root);
    RectTransform* panel = BuildPanel(root, *mode);
    RectTransform* fold = BuildFold(root, *panel, *mode);
    for (RectTransform* shown : {panel, fold, BuildFps(root)}) {
        mode->debugGroup.emplace_back(&shown->gameObject());
        shown->gameObject().SetActive(DebugMode::isDebugMode);
    }
    return mode;
}
