// The game program: picks the desktop backend when a display is there and the
// window opens, the headless one otherwise, and runs the start scene.
#include "app/AutoPlayer.h"
#include "app/ClosingSave.h"
#include "app/DataFolders.h"
#include "app/DesktopLoader.h"
#include "app/ImportSession.h"
#include "app/PlaySession.h"
#include "app/RunWatcher.h"
#include "app/ValidateSession.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameScene.h"
#include "core/GameUIManager.h"
#include "menus/daily/PopupDailyLogin.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"
#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/desktop/WindowBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SystemLanguage.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/QuitSignals.h"
#include "platform/net/WebUrl.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiDump.h"
#include "platform/ui/UiSystem.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/sdk/FilePicker.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/FileSystem.h"
#include "platform/render/Font.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Without --frames a headless run stops after a minute of game time, a
// --stage or --import run after half an hour (no song is that long).
constexpr long headlessSecondsCap = 60;
constexpr long stageSecondsCap = 1800;
// The rate of a headless run and of a windowed picture when --fps is not given.
constexpr int defaultFrameRate = 60;
// Slower than this a frame is longer than the game lets one be; faster, a
// song takes longer to step through than to play.
constexpr int minFrameRate = 10;
constexpr int maxFrameRate = 1000;

struct AppOptions {
    bool headless = false;
    std::string dataDir;
    // Set from --data-dir (then inside it) or the base directories.
    std::string cacheDir;
    std::string stateDir;
    // Empty: $VELORA_RESOURCES, else the folder found next to the program.
    std::string resources;
    long frames = -1;
    // 0: headless runs step 1/60 s, a window keeps the game's own rate.
    int fps = 0;
    std::string logFile;
    std::string inputScript;
    std::string stage;
    // Played as --stage with --auto when the run has no window.
    std::string fallbackStage;
    std::string importFile;
    std::vector<std::string> pickAnswers;
    std::string mode = "Easy";
    bool modeGiven = false;
    bool autoPlay = false;
    std::string systemLanguage;
    std::string platform = "android";
    std::string ads;
    std::string remoteConfig;
    std::string screenshot;
    // Empty: the desktop backend's own portrait size.
    std::string window;
    bool dumpUi = false;
    bool validate = false;
};

// What the program's exit status says; the last line printed says why.
enum ExitStatus {
    ExitDone = 0,
    // A folder, file or script the run needs cannot be used: nothing ran; or
    // --validate found a broken track.
    ExitCannotStart = 1,
    // The stage cannot be played, the song cannot be imported, or an option cannot act in this run.
    ExitNotPlayed = 2,
    // The command line itself is wrong: an unknown option, a missing or bad
    // value, options that conflict. Told before anything runs.
    ExitUsage = ExitNotPlayed,
    // A --stage run stopped before its result, or a script that did not get through.
    ExitUnfinished = 3,
    // The final save was not written.
    ExitNotSaved = 4,
    // The run went through, but its --screenshot picture was not written.
    ExitNoPicture = 5,
};

constexpr const char* helpFooter = R"(Input scripts (--input-script): one line each,
  [<when>] touch <Began|Moved|Stationary|Ended> <finger> <x> <y>
  [<when>] key <down|up> <name>
  [<when>] wait <Name>     hold until the element is shown and settled
  [<when>] tap <Name>      a finger down and up on its centre
  [<when>] swipe <Name> <left|right|up|down>   a finger drawn from its centre, four fifths of its size that way
  [<when>] app <background|return|quit>   the game to the background, back, or closed
<when> is a frame number (from 0), or +N frames after the line before ran;
or a time in seconds of game time (1.5s), or +Ns after the line before: a
timed line runs in the first frame at or after its time, so a finger path in
seconds is the same at any --fps. Without it a line runs in the frame the
one before ran. A line never runs before the one above it (numbered lines
next to each other run by frame or time), and the line after a tap runs
once the lift has reached the game. Names are interface object names
(--dump-ui prints them); positions are pixels of a 1080 x 1920 screen from
the bottom left; '#' starts a comment. A run that ends while a script waits
has failed.

Exit status:
  0  done
  1  could not start: a data or resources folder, input script, log file or
     screenshot file that cannot be used; or --validate stopped at a broken
     track
  2  the command line is wrong (an unknown option, a missing or bad value,
     options that conflict or cannot act here), the stage cannot be played,
     or the song cannot be imported
  3  a --stage or --import run stopped before its result, or the input
     script did not get through
  4  the final save was not written
  5  the run went through but its --screenshot picture was not written)";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Any letter case; "easy" is Easy.
std::optional<LevelMode> ParseMode(std::string_view text) {
    for (const auto& [mode, name] : EnumNames<LevelMode>::table) {
        if (name.size() == text.size() &&
            std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return mode;
    }
    return std::nullopt;
}

std::string ModeNames() {
    std::string names;
    for (const auto& [mode, name] : EnumNames<LevelMode>::table) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

std::string CheckFrames(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return "takes a whole number, not '" + text + "'";
    return value > 0 ? std::string() : "must be positive";
}

// "WxH" in pixels, each side 1..16384; nullopt for anything else.
std::optional<glm::ivec2> ParseWindowSize(const std::string& text) {
    const auto side = [](std::string_view part) -> std::optional<int> {
        int value = 0;
        const auto [at, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc() || at != part.data() + part.size()) return std::nullopt;
        if (value < 1 || value > 16384) return std::nullopt;
        return value;
    };
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) return std::nullopt;
    const std::optional<int> width = side(std::string_view(text).substr(0, cross));
    const std::optional<int> height = side(std::string_view(text).substr(cross + 1));
    if (!width || !height) return std::nullopt;
    return glm::ivec2(*width, *height);
}

std::string CheckFrameRate(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end)
        return "takes a whole number of frames a second, not '" + text + "'";
    if (value < minFrameRate || value > maxFrameRate)
        return fmt::format("takes {} to {} frames a second, not {}", minFrameRate, maxFrameRate, text);
    return {};
}

int FrameRate(const AppOptions& options) { return options.fps > 0 ? options.fps : defaultFrameRate; }

bool HasDisplay() {
    const bool videoDriver = IsSet("SDL_VIDEODRIVER") && std::string_view(std::getenv("SDL_VIDEODRIVER")) != "dummy";
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || videoDriver;
}

// An option's value, checked before its own check: an empty text, or the
// next option taken as the value ("--stage --auto"), is a value left out.
CLI::Validator Given(const std::string& what) {
    return CLI::Validator(
        [what](const std::string& text) -> std::string {
            if (text.empty()) return "needs " + what + ", not an empty text";
            if (text.rfind("--", 0) == 0)
                return "needs " + what + ", and the next word '" + text + "' is an option: put " + what +
                       " right after it";
            return {};
        },
        "");
}

void AddOptions(CLI::App& cli, AppOptions& options) {
    // The version the version label shows.
    cli.set_version_flag("--version", "velora " + UIManager::appVersion(), "Print the program's version and exit");
    cli.add_flag("--headless", options.headless, "Run without a window, on a virtual clock");
    cli.add_option("--data-dir", options.dataDir,
                   "Folder for saves and preferences (created if missing); given, it also holds the cache and the "
                   "keychain, else they go to $XDG_CACHE_HOME/velora and $XDG_STATE_HOME/velora")
        ->default_str(DataFolders::FromEnvironment().data)
        ->check(Given("a folder"));
    cli.add_option("--resources", options.resources, "Folder of the packaged content")
        ->default_str(std::string("$") + engine::Paths::ResourcesVariable + ", else resources next to the program")
        ->check(Given("a folder"));
    cli.add_option("--frames", options.frames,
                   "Stop after N frames (headless default: a minute of game time, 3600 frames at 60 fps)")
        ->check(Given("a number of frames"))
        ->check(CheckFrames);
    cli.add_option("--fps", options.fps,
                   fmt::format("Frames a second, {} to {}: a headless run steps 1/N s of game time a frame (default "
                               "60), a window is paced to N (default: the game's 60)",
                               minFrameRate, maxFrameRate))
        ->type_name("N")
        ->check(Given("a number of frames a second"))
        ->check(CheckFrameRate);
    cli.add_option("--input-script", options.inputScript,
                   "Touches, keys, waits and taps to play, headless or in the window (format below)")
        ->check(Given("a file"))
        ->check(CLI::ExistingFile);
    cli.add_flag("--dump-ui", options.dumpUi,
                 "Log the interface tree (names, texts, rectangles, what takes a tap) each time the screen changes");
    cli.add_option("--log-file", options.logFile, "Also write every log line to FILE")->check(Given("a file"));
    cli.add_option("--stage", options.stage, "Play the stage with this id to its result, then quit")
        ->type_name("ID")
        ->check(Given("a stage id"));
    cli.add_option("--fallback-stage", options.fallbackStage,
                   "When the run has no window (--headless, no display, or the window fails to open), play the "
                   "stage with this id by itself to its result, as --stage ID --auto does, instead of the menus")
        ->type_name("ID")
        ->check(Given("a stage id"));
    cli.add_option("--import", options.importFile,
                   "Headless: import the audio FILE as an own song, save it, and print the new stage's id last "
                   "(play it with --stage ID)")
        ->type_name("FILE")
        ->check(Given("a file"));
    cli.add_option("--pick", options.pickAnswers,
                   "Answer the file picker with FILE instead of asking (repeat for later picks, in order)")
        ->type_name("FILE")
        ->check(Given("a file"))
        ->check(CLI::ExistingFile);
    cli.add_flag("--validate", options.validate,
                 "Load the audio, notes and level of every track of the stage list as a play would, stop at the "
                 "first that fails and print it last");
    cli.add_option("--mode", options.mode,
                   "With --stage or --fallback-stage: the track to play: " + ModeNames() + " (any case)")
        ->capture_default_str()
        ->check(Given("a mode"))
        ->check([](const std::string& text) {
            return ParseMode(text) ? std::string() : "unknown mode '" + text + "', the modes are " + ModeNames();
        });
    cli.add_flag("--auto", options.autoPlay,
                 "The game plays every run by itself (the --stage run, or each run the menus start)");
    cli.add_option("--system-language", options.systemLanguage,
                   "The device language a first start follows (e.g. pt-BR), in place of the system's")
        ->check(Given("a language"));
    cli.add_option("--platform", options.platform, "The phone platform the services behave as: android, ios or editor")
        ->capture_default_str()
        ->check(Given("a platform"))
        ->check([](const std::string& text) {
            return sdk::SdkSettings::ParsePlatform(text) ? std::string() : "unknown platform '" + text + "'";
        });
    cli.add_option("--ads", options.ads,
                   std::string("How the local ad network behaves (default: every load filled, a 5 s ad that "
                               "rewards and closes): ") +
                       std::string(sdk::LocalAdSettings::Help))
        ->type_name("SPEC")
        ->check(Given("a spec"))
        ->check([](const std::string& text) {
            std::string error;
            return sdk::LocalAdSettings::Parse(text, &error) ? std::string() : error;
        });
    cli.add_option("--remote-config", options.remoteConfig,
                   "Where the remote configuration is fetched from: an https:// address, a file:// address or a "
                   "path (default: the remote_config_url preference, else none)")
        ->check(Given("an address"));
    cli.add_option("--screenshot", options.screenshot,
                   "Windowed: run on a fixed clock of whole frames (1/60 s, or 1/N s with --fps N) and write the "
                   "last frame drawn to FILE (PNG)")
        ->check(Given("a file"));
    cli.add_option("--window", options.window, "Windowed: open the window at this size in pixels, e.g. 1080x1920")
        ->type_name("WxH")
        ->check(Given("a size"))
        ->check([](const std::string& text) {
            if (ParseWindowSize(text)) return std::string();
            return "takes a size as WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + text + "'";
        });
    cli.footer(helpFooter);
}

// A relative path is the player's, taken from where they typed it.
std::string RemoteConfigSource(const std::string& address) {
    if (!engine::WebUrl::Parse(address).schemeName.empty()) return address;
    return std::filesystem::absolute(address).string();
}

bool PrepareDataDir(const std::string& dir) {
    std::string error;
    if (!engine::FileSystem::CreateDirectories(dir, &error)) {
        engine::Log::ErrorF("App", "Cannot create the data folder '{}': {}", dir, error);
        return false;
    }
    return true;
}

// Started here rather than on the first frame, so that the start scene is
// built against the real screen size.
std::unique_ptr<engine::Backend> Headless(const AppOptions& options) {
    engine::HeadlessOptions clock;
    clock.frameDelta = 1.0 / FrameRate(options);
    clock.showsFrames = false;
    auto headless = std::make_unique<engine::HeadlessBackend>(clock);
    headless->Init();
    return headless;
}

engine::DesktopOptions WindowOptions(const AppOptions& options) {
    engine::DesktopOptions window;
    // A picture must come out the same every run: game time steps by whole frames.
    if (!options.screenshot.empty()) window.fixedFrameDelta = 1.0 / FrameRate(options);
    window.frameRate = options.fps;
    // A picture's music follows game time on the null device.
    window.startAudio = options.screenshot.empty();
    // A size asked for opens at that size, not as the player last left the window.
    window.restoreFullscreen = options.screenshot.empty() && options.window.empty();
    if (const std::optional<glm::ivec2> size = ParseWindowSize(options.window)) {
        window.width = size->x;
        window.height = size->y;
        window.fitToDisplay = false;
    }
    return window;
}

// The video starts here; the window is made on a helper thread while the
// preferences are read and the scene is built. Null when the desktop module
// is missing.
std::unique_ptr<engine::WindowBackend> StartWindow(const AppOptions& options) {
    std::string missing;
    const engine::DesktopModule* module = DesktopLoader::Open(missing);
    if (module == nullptr) return nullptr;
    std::unique_ptr<engine::WindowBackend> window = module->makeWindow(WindowOptions(options));
    window->StartOpening();
    return window;
}

// `opening` is the window StartWindow began, for a run that wants one.
std::unique_ptr<engine::Backend> PickBackend(const AppOptions& options,
                                             std::unique_ptr<engine::WindowBackend> opening) {
    if (options.headless) return Headless(options);
    if (!HasDisplay()) {
        engine::Log::Info("App", "No display: running headless");
        return Headless(options);
    }
    if (opening == nullptr) {
        std::string missing;
        DesktopLoader::Open(missing);
        engine::Log::WarningF("App", "Window failed: {}, running headless", missing);
        return Headless(options);
    }
    if (opening->Init()) return opening;
    engine::Log::WarningF("App", "Window failed: {}, running headless", opening->lastError());
    return Headless(options);
}

// Without a sound card the null device is the output, and it only plays as
// far as game time has advanced.
void StartHeadlessAudio(engine::HeadlessBackend& backend) {
    engine::AudioDevice::SetCurrent(std::make_unique<engine::NullAudioDevice>());
    // Stepped from the frame below: nothing mixes on another thread.
    engine::AudioMixer::Instance().SetOneThread(true);
    backend.OnFrame([](double delta) {
        if (auto* device = dynamic_cast<engine::NullAudioDevice*>(engine::AudioDevice::Current()))
            device->Advance(delta);
    });
}

// Real sound (or SDL's dummy driver) and rumble where a controller has it;
// only a window's run gets here, with its module open.
void StartDesktopDevices() {
    std::string missing;
    DesktopLoader::Open(missing)->startDevices();
    // When even SDL's dummy driver fails, the null device must still follow
    // the clock; the device may arrive in a later frame.
    engine::Application::Instance().AddSystem(engine::FrameStage::Input, [] {
        if (auto* null = dynamic_cast<engine::NullAudioDevice*>(engine::AudioDevice::Current()))
            null->Advance(engine::Time::unscaledDeltaTime());
    });
    engine::Renderer::Install();
}

// The music clock of a picture run follows game time, like a headless run's.
void StartPictureDevices() {
    auto null = std::make_unique<engine::NullAudioDevice>();
    engine::NullAudioDevice* device = null.get();
    engine::AudioDevice::SetCurrent(std::move(null));
    engine::Application::Instance().AddSystem(engine::FrameStage::Input,
                                              [device] { device->Advance(engine::Time::unscaledDeltaTime()); });
    engine::Renderer::Install();
}

// Captures the frame being drawn when it is the run's last: the frame cap's
// or the one in which the game asked to quit.
struct PictureProgress {
    long drawn = 0;
    bool taken = false;
    bool saved = false;
};

std::shared_ptr<const PictureProgress> CaptureLastFrame(const std::string& path, long frames) {
    auto progress = std::make_shared<PictureProgress>();
    engine::Application::Instance().AddSystem(engine::FrameStage::Render, [path, frames, progress] {
        ++progress->drawn;
        const bool last = (frames >= 0 && progress->drawn >= frames) || engine::Application::Instance().quitRequested();
        if (!last || progress->taken) return;
        progress->taken = true;
        // Taken by the interface pass once it has drawn, so the picture
        // shows the interface over the scene, as the player sees it.
        engine::UiSystem::Install();
        engine::UiSystem::RequestCapture(path, [path, progress](bool saved) {
            progress->saved = saved;
            if (saved) engine::Log::InfoF("App", "Screenshot written to {}", path);
            else engine::Log::ErrorF("App", "Screenshot {} not written", path);
        });
    });
    return progress;
}

// Tried before the run, so that a picture that cannot be written stops the
// run at once instead of after it; empty when it can be, else why not. A
// file made for the try is taken away again, one already there is left as it was.
std::string CannotWrite(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return std::strerror(errno);
    std::fclose(file);
    if (!existed) std::filesystem::remove(path, ec);
    return {};
}

void StopDevices() {
    engine::AudioDevice::CloseCurrent();
    engine::Haptics::SetSink(nullptr);
}

void ReportHeadlessRun(const engine::HeadlessBackend& backend) {
    engine::Log::InfoF("App", "Headless run ended after {} frames ({:.2f} s of game time)", backend.framesEnded(),
                       backend.elapsed());
}

// An empty script when none was asked for; nullopt when the file is bad.
std::optional<engine::InputScript> LoadInputScript(const std::string& path) {
    if (path.empty()) return engine::InputScript{};
    return engine::InputScript::Load(path);
}

void ConfigureServices(const AppOptions& options) {
    sdk::SdkSettings::SetPlatform(*sdk::SdkSettings::ParsePlatform(options.platform));
    sdk::AdNetwork::Configure(*sdk::LocalAdSettings::Parse(options.ads));
    if (!options.remoteConfig.empty()) sdk::RemoteConfigService::SetSource(RemoteConfigSource(options.remoteConfig));
}

// Makes no GL call and asks nothing of the backend or the sound device until
// the first frame, so a window's run builds it while the window opens.
void BuildScene(const AppOptions& options) {
    engine::TweenManager::Install();
    // Triggers and debris bodies step with the engine's fixed steps.
    engine::Physics::Install();
    // A run that names its stage or song picks it from the main screen.
    GameUIManager::playFirstStageOnFirstStart = options.stage.empty() && options.importFile.empty() && !options.validate;
    // A player's session greets with the day's reward; a run that names its
    // stage or song never stops on the main screen for it.
    PopupDailyLogin::showOnStart = GameUIManager::playFirstStageOnFirstStart;
    GameScene::Build();
}

// A tap in the middle of the screen, where the touch panel is.
void TapPanel(engine::HeadlessBackend& backend) { backend.scriptPlayer().TapAt({540.0f, 960.0f}); }

std::function<void()> PanelTapper(engine::HeadlessBackend* headless) {
    if (headless) return [headless] { TapPanel(*headless); };
    // A window's fingers belong to the player: the run is started directly.
    return [] { GameStateManager::Play(); };
}

PlaySession* StartSession(const AppOptions& options) {
    auto* session = engine::GameObject::Create("PlaySession")->AddComponent<PlaySession>();
    session->stageId = options.stage;
    session->mode = ParseMode(options.mode).value_or(LevelMode::Easy);
    session->autoPlay = options.autoPlay;
    return session;
}

ImportSession* StartImport(const AppOptions& options) {
    if (options.importFile.empty()) return nullptr;
    auto* session = engine::GameObject::Create("ImportSession")->AddComponent<ImportSession>();
    session->picked = options.importFile;
    return session;
}

void StartAutoPlayer(engine::HeadlessBackend* headless) {
    engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>()->tapPanel = PanelTapper(headless);
}

// A headless stage run has no finger but the script or the automatic player.
bool NeedsInput(const AppOptions& options, bool headless) {
    return headless && !options.stage.empty() && !options.autoPlay && options.inputScript.empty();
}

// Options that would be silently ignored in this run; empty when all can act.
std::string OptionsThatCannotAct(const AppOptions& options, bool headless) {
    if (!options.fallbackStage.empty() && (!options.stage.empty() || !options.importFile.empty() || options.validate))
        return "--fallback-stage stands in for the menus of a run without a window, and --stage, --import and "
               "--validate each name the run already: leave --fallback-stage out";
    if (!options.fallbackStage.empty() && !options.screenshot.empty())
        return "--fallback-stage plays without a window, and --screenshot needs one: leave one of them out";
    if (!options.importFile.empty() && !options.stage.empty())
        return "--import adds a song and --stage plays one: run them one after the other";
    if (!options.importFile.empty() && !options.screenshot.empty())
        return "--import runs without a window, and --screenshot needs one: leave one of them out";
    if (options.validate && (!options.stage.empty() || !options.importFile.empty()))
        return "--validate checks the stage list on its own: run it apart from --stage and --import";
    if (options.modeGiven && options.stage.empty() && options.fallbackStage.empty())
        return "--mode picks the track of a --stage run: add --stage ID, or leave --mode out";
    if (!options.window.empty() && options.headless)
        return "--window sizes the window, and --headless has none: leave one of them out";
    if (!options.screenshot.empty() && options.headless)
        return "--screenshot draws a window's last frame, and --headless has none: leave one of them out";
    if (!options.screenshot.empty() && headless)
        return "--screenshot needs a window, and there is no display: set DISPLAY, or SDL_VIDEODRIVER=offscreen";
    return {};
}

// A run without a window plays its fallback stage as a --stage --auto run.
void TakeFallbackStage(AppOptions& options) {
    if (options.fallbackStage.empty()) return;
    engine::Log::InfoF("App", "No window: the game plays '{}' by itself", options.fallbackStage);
    options.stage = std::exchange(options.fallbackStage, {});
    options.autoPlay = true;
}

// Why the run stopped before its end, for its last line.
std::string StopReason(long frames, long framesRun, bool windowed) {
    if (const int signal = engine::QuitSignals::last(); signal != 0)
        return "stopped by " + std::string(engine::QuitSignals::Name(signal));
    if (frames >= 0 && framesRun >= frames) return "the frame cap of " + std::to_string(frames) + " frames ended it";
    return windowed ? "the window was closed" : "the run was stopped";
}

// The lines after the run, last one last, and the exit status they give:
// a lost save outweighs a stage that was not played, which outweighs a run
// or script that stopped short.
struct Ending {
    std::vector<std::string> lines;
    int status = ExitDone;

    static int Weight(int code) {
        constexpr int weights[] = {0, 1, 3, 2, 5, 4};
        return code >= 0 && code < static_cast<int>(std::size(weights)) ? weights[code] : 0;
    }
    void Add(std::string line, int code) {
        lines.push_back(std::move(line));
        if (Weight(code) > Weight(status)) status = code;
    }
};

void AddScriptEnding(Ending& ending, const engine::ScriptPlayer& player, long framesRun) {
    if (!player.failure().empty()) {
        ending.Add("input script stopped: " + player.failure(), ExitUnfinished);
        return;
    }
    const std::string waiting = player.waitingFor();
    if (!waiting.empty())
        ending.Add(fmt::format("input script stopped: {}: still waiting when the run ended at frame {}", waiting,
                               framesRun),
                   ExitUnfinished);
}

// A run whose progress is lost must not read as a success.
void AddSaveEnding(Ending& ending, bool preferencesSaved, const std::string& dataDir) {
    std::string lost;
    if (!DataManager::lastSaveError().empty()) lost = "the save was not written: " + DataManager::lastSaveError();
    if (!preferencesSaved) lost += (lost.empty() ? "" : "; ") + std::string("the preferences were not written");
    if (lost.empty()) return;
    ending.Add(fmt::format("save failed: {} (data folder {})", lost, dataDir), ExitNotSaved);
}

// A picture asked for and not written: the run's output is missing.
void AddPictureEnding(Ending& ending, const PictureProgress* picture, const std::string& path) {
    if (picture == nullptr || picture->saved) return;
    const char* why = picture->taken ? "it could not be written" : "no last frame was drawn";
    ending.Add(fmt::format("screenshot not written: {} ({})", path, why), ExitNoPicture);
}

int Run(AppOptions options) {
    const bool headlessAsked = options.headless || !HasDisplay();
    // A conflict is named before anything that follows from it.
    if (std::string why = OptionsThatCannotAct(options, headlessAsked); !why.empty()) {
        std::cerr << why << std::endl;
        return ExitUsage;
    }
    if (headlessAsked) TakeFallbackStage(options);
    if (NeedsInput(options, headlessAsked)) {
        std::cerr << "--stage without a window needs input: add --auto or --input-script FILE" << std::endl;
        return ExitUsage;
    }
    if (!options.screenshot.empty()) {
        if (const std::string why = CannotWrite(options.screenshot); !why.empty()) {
            engine::Log::ErrorF("App", "Cannot write the screenshot '{}': {}. Choose a file in a folder that exists "
                                       "and can be written.",
                                options.screenshot, why);
            return ExitCannotStart;
        }
    }
    std::unique_ptr<engine::WindowBackend> opening;
    if (!headlessAsked) {
        // Taken before SDL's video starts, which then leaves them to the game.
        engine::QuitSignals::Install();
        opening = StartWindow(options);
    }
    if (options.autoPlay && options.stage.empty() && options.inputScript.empty() && headlessAsked)
        engine::Log::Warning("App", "--auto without --stage plays the runs the menus start, and without a window or "
                                    "an --input-script nothing drives the menus");
    if (!PrepareDataDir(options.dataDir)) return ExitCannotStart;
    // One game per data folder: a second one would write over this one's save.
    engine::DataFolderLock dataLock;
    if (std::string error; !dataLock.Acquire(options.dataDir, &error)) {
        if (dataLock.heldElsewhere())
            engine::Log::ErrorF("App", "Cannot start: {}. Close the other game or choose another --data-dir.", error);
        else
            engine::Log::ErrorF("App", "Cannot start: the data folder '{}' cannot be written ({}). Make it writable "
                                       "or choose another --data-dir.",
                                options.dataDir, error);
        return ExitCannotStart;
    }
    dataLock.SweepLeftovers();
    std::optional<engine::InputScript> script = LoadInputScript(options.inputScript);
    if (!script) return ExitCannotStart;
    engine::Paths::SetPersistentDataPath(options.dataDir);
    engine::Paths::SetCachePath(options.cacheDir);
    engine::Paths::SetStatePath(options.stateDir);
    DataFolders{options.dataDir, options.cacheDir, options.stateDir}.MoveOlderFiles();
    // A relative --resources is the player's, taken from where they typed it.
    if (!options.resources.empty()) engine::Paths::SetResourcesPath(std::filesystem::absolute(options.resources).string());
    std::error_code noFolder;
    if (!std::filesystem::is_directory(engine::Paths::resourcesPath(), noFolder)) {
        engine::Log::ErrorF("App", "No resources folder at '{}': pass --resources DIR or set {}",
                            engine::Paths::resourcesPath(), engine::Paths::ResourcesVariable);
        return ExitCannotStart;
    }
    engine::Log::InfoF("App", "Resources from {}", engine::Paths::resourcesPath());
    engine::Preferences::Open(options.dataDir + "/prefs.json");
    engine::Font::KeepFacesIn(options.cacheDir + "/font_faces.cache");
    Theme::KeepIconSizesIn(options.cacheDir + "/icon_sizes.cache", options.cacheDir + "/font_faces.cache");
    // From here a quit signal is a quit request: the game saves and closes.
    engine::QuitSignals::Install();

    // A window's run builds its scene while the window opens; one with a
    // fallback stage waits to know which run it is.
    const bool sceneFirst = opening != nullptr && options.fallbackStage.empty();
    std::shared_ptr<const PictureProgress> picture;
    if (sceneFirst) {
        ConfigureServices(options);
        // Before the scene, whose interface draws after it in each frame.
        engine::Renderer::Install();
        if (!options.screenshot.empty()) {
            StartPictureDevices();
            picture = CaptureLastFrame(options.screenshot, options.frames);
        }
        BuildScene(options);
    }
    std::unique_ptr<engine::Backend> backend = PickBackend(options, std::move(opening));
    // Kept for wiring and the closing report; the application owns it.
    auto* headless = dynamic_cast<engine::HeadlessBackend*>(backend.get());
    auto* desktop = dynamic_cast<engine::WindowBackend*>(backend.get());
    if (headless) TakeFallbackStage(options);
    // The window failed and the run fell back to headless.
    if (NeedsInput(options, headless != nullptr)) {
        std::cerr << "The window did not open and --stage without a window needs input: add --auto or --input-script FILE"
                  << std::endl;
        return ExitNotPlayed;
    }
    if (headless && !options.screenshot.empty()) {
        std::cerr << "The window did not open, and --screenshot needs one: no picture can be written" << std::endl;
        return ExitNotPlayed;
    }
    long frames = options.frames;
    ClosingSave closing(options.dataDir);
    if (!sceneFirst) ConfigureServices(options);
    if (headless) {
        const bool longRun = !options.stage.empty() || !options.importFile.empty() || options.validate;
        if (frames < 0) frames = (longRun ? stageSecondsCap : headlessSecondsCap) * FrameRate(options);
        headless->SetScript(std::move(*script));
        StartHeadlessAudio(*headless);
    } else {
        desktop->SetScript(std::move(*script));
        desktop->SetCloseHandler([&closing] { closing.Ask(); });
        // A picture's devices came with the scene; the sound device needs
        // the driver the window started.
        if (options.screenshot.empty()) StartDesktopDevices();
    }
    // Asked for on the command line, it stands in for the device's own, with a window too.
    if (!options.systemLanguage.empty()) {
        engine::SystemLanguage::SetSource(nullptr);
        engine::SystemLanguage::SetPreferred({options.systemLanguage});
    }

    engine::Application& app = engine::Application::Instance();
    app.SetBackend(std::move(backend));
    if (!sceneFirst) BuildScene(options);
    if (options.dumpUi) engine::UiDump::Watch();
    PlaySession* session = options.stage.empty() ? nullptr : StartSession(options);
    ImportSession* importer = StartImport(options);
    ValidateSession* validator =
        options.validate ? engine::GameObject::Create("ValidateSession")->AddComponent<ValidateSession>() : nullptr;
    if (options.autoPlay) StartAutoPlayer(headless);
    auto* watcher = engine::GameObject::Create("RunWatcher")->AddComponent<RunWatcher>();
    if (desktop) watcher->onRunPlaying = [desktop](bool playing) { desktop->SetRunPlaying(playing); };
    for (const std::string& picked : options.pickAnswers)
        sdk::FilePicker::QueueAnswer({true, std::filesystem::absolute(picked).string()});
    app.Run(frames);
    if (desktop) desktop->SetCloseHandler(nullptr);
    const bool preferencesSaved = engine::Preferences::Save() && engine::Preferences::Flush();
    if (!preferencesSaved) engine::Log::Warning("App", "Preferences were not saved");
    StopDevices();
    const long framesRun = headless ? headless->framesEnded() : engine::Time::frameCount();
    if (headless) ReportHeadlessRun(*headless);
    else engine::Log::InfoF("App", "Desktop run ended after {} frames", framesRun);

    Ending ending;
    AddScriptEnding(ending, headless ? headless->scriptPlayer() : desktop->scriptPlayer(), framesRun);
    if (session && session->finished()) ending.Add(session->ResultLine(), session->exitCode());
    else if (session) ending.Add(session->UnfinishedLine(StopReason(frames, framesRun, !headless)), ExitUnfinished);
    if (importer && importer->finished()) ending.Add(importer->ResultLine(), importer->exitCode());
    else if (importer) ending.Add("import unfinished: " + StopReason(frames, framesRun, !headless), ExitUnfinished);
    if (validator && validator->finished()) ending.Add(validator->ResultLine(), validator->exitCode());
    else if (validator) ending.Add("validation unfinished: " + StopReason(frames, framesRun, !headless), ExitUnfinished);
    AddPictureEnding(ending, picture.get(), options.screenshot);
    AddSaveEnding(ending, preferencesSaved, options.dataDir);
    // The last lines of the output, for scripts and tests to read.
    std::fflush(stderr);
    for (const std::string& line : ending.lines) std::cout << line << '\n';
    std::cout.flush();
    return ending.status;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    CLI::App cli{"A ball runs along a road laid out from a song's notes."};
    AddOptions(cli, options);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help is a parse error to CLI11 too; everything else is a mistake
        // in the command line, which exits with the status --help lists.
        return cli.exit(error) == 0 ? ExitDone : ExitUsage;
    }
    options.modeGiven = cli.count("--mode") > 0;
    // The import has no screen to show: it always runs on the virtual clock.
    if (!options.importFile.empty() && options.screenshot.empty()) options.headless = true;
    const DataFolders folders =
        options.dataDir.empty() ? DataFolders::FromEnvironment() : DataFolders::Under(options.dataDir);
    options.dataDir = folders.data;
    options.cacheDir = folders.cache;
    options.stateDir = folders.state;
    if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
        engine::Log::ErrorF("App", "Cannot write the log file '{}'", options.logFile);
        return ExitCannotStart;
    }
    const int status = Run(options);
    engine::Log::SetFile("");
    // Everything is saved and logged by now.
    engine::Scene::SkipFreeingAtExit();
    return status;
}
