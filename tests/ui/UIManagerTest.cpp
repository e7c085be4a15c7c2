/*
 * Exercises UIManager, whose static calls work largely through the one root component that a test
 * adds to a game object. Results are read where they land: the share outbox, the list of opened
 * addresses, the collected log lines and the files in the data folder. Saving, loading and waiting
 * for a screenshot answer through callbacks after frames have run, and deleting one waits for the
 * main thread dispatcher, so the tests advance frames or drain before they check. Screen size,
 * time scale, platform and the data folder are shared static state, set by a test before the call
 * that reads them.
 */
#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/InterfaceRoot.h"
#include "ui/UIManager.h"

#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/render/Texture.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/Share.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Sprite.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {
using UIManagerTest = UiTest;

TEST_F(UIManagerTest, BundleVersionIsZeroWithoutRoot) {
    EXPECT_EQ(UIManager::BundleVersion(), 0);
    // Without a root there is nowhere to keep the 5: the root created next starts with its own
    // default instead.
    UIManager::SetBundleVersion(5);
    auto* root = engine::GameObject::Create("UI")->AddComponent<UIManager>();
    EXPECT_EQ(UIManager::BundleVersion(), 1901010000);
    UIManager::SetBundleVersion(2024010101);
    EXPECT_EQ(root->bundleVersion, 2024010101);
}

TEST_F(UIManagerTest, NewRootForgetsTheRegistries) {
    auto* element = engine::GameObject::Create("Home")->AddComponent<UIAnimation>();
    // Registered before the root exists, so the root's creation drops it. Elements that must stay
    // listed have to be registered after the root.
    UIManager::ScreenList.push_back(element);
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    EXPECT_TRUE(UIManager::ScreenList.empty());
}

TEST_F(UIManagerTest, ShareGoesToTheShareSheetOnlyOnAndroid) {
    struct Case {
        sdk::PlatformKind platform;
        std::vector<std::string> log;
        bool shared;
    };
    // Android logs the call and writes an outbox entry, IOS logs it but writes none, and the
    // editor logs only that sharing is not set up.
    const Case cases[] = {{sdk::PlatformKind::Android, {"Share"}, true},
                          {sdk::PlatformKind::IOS, {"Share"}, false},
                          {sdk::PlatformKind::Editor, {"No sharing set up for this platform."}, false}};
    for (const Case& c : cases) {
        sdk::SdkSettings::SetPlatform(c.platform);
        // The outbox is a file that outlives a loop pass. Left in place, the Android entry would
        // be counted again for IOS.
        std::filesystem::remove(sdk::Share::OutboxPath());
        logLines.clear();
        UIManager::Share("LogData", "", "text");
        // Of several lines only the last is compared, so lines logged before it do not matter. An
        // empty log is compared as it is, which fails the check without calling back() on an empty
        // vector.
        EXPECT_EQ(logLines.size() > 1 ? std::vector<std::string>{logLines.back()} : logLines, c.log)
            << sdk::SdkSettings::PlatformName(c.platform);
        const auto outbox = sdk::JsonLines::Read(sdk::Share::OutboxPath());
        ASSERT_EQ(outbox.size(), c.shared ? 1u : 0u);
        if (c.shared) {
            EXPECT_EQ(outbox[0]["subject"], "Share") << "an empty subject goes out as Share";
        }
    }
}

TEST_F(UIManagerTest, WithoutACapturedScreenNothingIsSavedOrAnswered) {
    // Headless there is no screen to capture.
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    bool called = false;
    // With no picture captured the callbacks are not called at all, not even with false. A caller
    // cannot take silence for a failed save, which does answer false.
    UIManager::TakeScreenShot(0.5f, true, [&called](bool) { called = true; }, false);
    UIManager::SaveScreenShot([&called](bool) { called = true; }, false);
    RunFrames(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(UIManager::screenshotTexture, nullptr);
    EXPECT_EQ(UIManager::SpriteScreenshotInGame(), nullptr);
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));
}

TEST_F(UIManagerTest, ScreenShotWithoutRootOrSaveCallsNothing) {
    bool called = false;
    // No root exists yet for this call, and the later one has a root but does not ask to save.
    // Either condition alone is enough to leave the callback uncalled.
    UIManager::TakeScreenShot(0.0f, true, [&called](bool) { called = true; }, false);
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    UIManager::TakeScreenShot(0.0f, false, [&called](bool) { called = true; }, false);
    RunFrames(5);
    EXPECT_FALSE(called);
}

TEST_F(UIManagerTest, ACapturedScreenIsSavedAsThePngItHolds) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    // 4 by 2 pixels of 4 bytes each, all white and opaque. Changing one corner makes the picture
    // asymmetric, so a flipped copy can be told from a true one.
    std::vector<std::uint8_t> rgba(4 * 2 * 4, 255);
    rgba[0] = 10;  // the bottom-left pixel's red
    UIManager::screenshotTexture = std::make_shared<engine::Texture>(4, 2, rgba);
    const auto sprite = UIManager::SpriteScreenshotInGame();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->size, glm::vec2(4.0f, 2.0f));
    std::vector<bool> answers;
    UIManager::SaveScreenShot([&answers](bool saved) { answers.push_back(saved); }, true);
    RunFrames(2);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(UIManager::screenshotTexture, nullptr) << "destroyed once saved";
    const auto saved = engine::Texture::LoadFile(UIManager::screenshotPath());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), 4);
    // PNG stores the top row first, while pixel (0, 0) is the bottom left here. If saving and
    // loading did not agree on the row order, red would come back as 1 instead of 10 / 255.
    EXPECT_NEAR(saved->GetPixel(0, 0).r, 10.0f / 255.0f, 1e-3f);
    EXPECT_TRUE(std::find(logLines.begin(), logLines.end(), "DOSaveScreenShot: " + UIManager::screenshotPath()) != logLines.end());

    // A write that fails answers false.
    std::filesystem::remove(UIManager::screenshotPath());
    // The screenshot path becomes a folder, so no file can be written there. The child inside
    // keeps it from being removed as an empty folder.
    std::filesystem::create_directories(UIManager::screenshotPath() + "/blocked");
    UIManager::screenshotTexture = std::make_shared<engine::Texture>(4, 2, rgba);
    // The answers add up over both saves, so the expected list is true from the first and false
    // from this one.
    UIManager::SaveScreenShot([&answers](bool saved) { answers.push_back(saved); }, false);
    RunFrames(2);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(UIManagerTest, TheSavedScreenshotLoadsBackAsAPicture) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    std::vector<std::shared_ptr<engine::Texture>> loaded;
    const auto load = [&loaded] { UIManager::GetScreenShot([&loaded](std::shared_ptr<engine::Texture> t) { loaded.push_back(std::move(t)); }); };
    load();
    // Gives the first load time to answer while no file exists. If it were still pending when the
    // save runs, it might find the new picture and loaded[0] would not be null.
    RunFrames(5);
    // Width and height differ, so a load that swapped them would fail the checks below.
    UIManager::screenshotTexture = std::make_shared<engine::Texture>(3, 5);
    UIManager::SaveScreenShot(nullptr, true);
    RunFrames(2);
    load();
    ASSERT_TRUE(RunUntil([&loaded] { return loaded.size() == 2; }, 60));
    EXPECT_EQ(loaded[0], nullptr) << "nothing saved yet";
    ASSERT_NE(loaded[1], nullptr);
    EXPECT_EQ(loaded[1]->width(), 3);
    EXPECT_EQ(loaded[1]->height(), 5);
}

TEST_F(UIManagerTest, ASavedScreenshotIsSharedAsIs) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    // These three letters are no valid picture. Sharing hands over the path without decoding the
    // file, so its being there is enough.
    std::ofstream(UIManager::screenshotPath()) << "png";
    UIManager::ShareScreenshotInGame("My score", "Beat it");
    // Read without running a frame: the entry is written during the share call itself.
    const auto outbox = sdk::JsonLines::Read(sdk::Share::OutboxPath());
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0], nlohmann::json({{"title", "Share your high score"}, {"subject", "My score"}, {"message", "Beat it"},
                                         {"file", UIManager::screenshotPath()}, {"type", "image/png"}}));
}

// The wait is on real time: a frozen game or a slow frame rate must not keep
// it going (counting frame times per 0.1 s wait ran for 6 s at 60 fps and
// forever at time scale 0).
TEST_F(UIManagerTest, TheCaptureWaitEndsAfterOneSecondWhateverTheClock) {
    struct Case {
        double frameDelta;
        float timeScale;
    };
    // Normal play, a frozen game, a slow 0.2 s frame, and short frames at half speed. A wait that
    // counted scaled time would not end in the second case and would take twice as long in the
    // last.
    const Case cases[] = {{1.0 / 60.0, 1.0f}, {1.0 / 60.0, 0.0f}, {0.2, 1.0f}, {1.0 / 240.0, 0.5f}};
    for (const Case& c : cases) {
        // Each case needs a backend with its own frame length, so the static state is cleared and
        // the tween manager installed again before the new backend goes in. The frame length is
        // set before the move, which leaves this pointer empty.
        engine::StaticReset::ResetAll();
        engine::TweenManager::Install();
        auto backend = std::make_unique<engine::HeadlessBackend>();
        backend->Init();
        backend->SetFrameDelta(c.frameDelta);
        engine::Application::Instance().SetBackend(std::move(backend));
        engine::GameObject::Create("UI")->AddComponent<UIManager>();
        engine::Time::SetTimeScale(c.timeScale);
        std::optional<double> endedAt;
        const double start = engine::Time::stopwatchSeconds();
        // The path is never written, so the wait can end only by its time limit and has to answer
        // false.
        UIManager::DoStartRoutine(UIManager::DoWaitTakeScreenshot(
            dataDir + "/never.png", [&endedAt, start](bool found) {
                EXPECT_FALSE(found);
                endedAt = engine::Time::stopwatchSeconds() - start;
            }));
        RunUntil([&endedAt] { return endedAt.has_value(); }, 2000);
        ASSERT_TRUE(endedAt.has_value()) << c.frameDelta << " " << c.timeScale;
        EXPECT_GE(*endedAt, 1.0) << c.frameDelta;
        // The file is looked for every 0.1 s and only when a frame runs, so the end may come one
        // wait and one frame late. With 0.2 s frames that allows up to 1.3 s.
        EXPECT_LE(*endedAt, 1.0 + 0.1 + c.frameDelta + 1e-6) << c.frameDelta << " " << c.timeScale;
        engine::Application::Instance().Reset();
    }
}

TEST_F(UIManagerTest, TheCaptureWaitEndsOnceTheFileIsThere) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    std::vector<bool> answers;
    UIManager::DoStartRoutine(UIManager::DoWaitTakeScreenshot(UIManager::screenshotPath(),
                                                              [&answers](bool found) { answers.push_back(found); }));
    RunFrames(12);
    // No answer comes while the file is absent and the limit has not passed; false is kept for the
    // timeout.
    EXPECT_TRUE(answers.empty());
    std::ofstream(UIManager::screenshotPath()) << "png";
    // A 0.1 s wait spans 6 frames at 60 a second; the seventh leaves room for the frame in which
    // the routine goes on.
    RunFrames(7);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(UIManagerTest, TheFeedbackMailIsEscapedFieldByField) {
    UIManager* manager = engine::GameObject::Create("UI")->AddComponent<UIManager>();
    manager->email = "support@velora.example";
    const std::string plain = UIManager::FeedbackLink("I like it");
    // rfind with position 0 matches only at the start, so this is a prefix check. The @ of the
    // address stays as it is, while blanks in the subject and body become %20.
    EXPECT_EQ(plain.rfind("mailto:support@velora.example?subject=Feedback%20from%20Velora&body=Please%20enter", 0), 0u) << plain;
    EXPECT_EQ(plain.find('+'), std::string::npos) << "a blank is never +";
    EXPECT_NE(plain.find("I%20like%20it"), std::string::npos);
    // Line breaks and colons in the body are escaped too: %0A is the break before the device line,
    // %3A its colon.
    EXPECT_NE(plain.find("%0ADevice%20Model%3A%20"), std::string::npos);

    manager->emailCC = "lead@velora.example";
    const std::string withCc = UIManager::FeedbackLink("x");
    // A copy address takes the first place after the question mark, which moves the subject behind
    // an ampersand.
    EXPECT_EQ(withCc.rfind("mailto:support@velora.example?cc=lead@velora.example&subject=Feedback", 0), 0u) << withCc;

    // What the player typed, or a bad address, never adds a field of its own.
    manager->email = "a@b.c?bcc=x@y.z";
    // The ampersands, equals signs and # typed here must arrive as body text. Left raw, & would
    // start a new field and # would cut the link off at a fragment.
    const std::string hostile = UIManager::FeedbackLink("&cc=spy@example.com&body=gone #frag");
    EXPECT_EQ(hostile.find("?bcc="), std::string::npos);
    EXPECT_EQ(hostile.find("&cc="), std::string::npos);
    EXPECT_EQ(hostile.find('#'), std::string::npos);
    // The copy address set above is still in force and follows the question mark, which leaves one
    // ampersand before the subject and one before the body. Without a copy address the count would
    // be 1.
    EXPECT_EQ(std::count(hostile.begin(), hostile.end(), '&'), 2) << "only &subject and &body: " << hostile;

    UIManager::Feedback("hello");
    ASSERT_EQ(sdk::UrlOpener::opened().size(), 1u);
    EXPECT_EQ(sdk::UrlOpener::opened()[0], UIManager::FeedbackLink("hello"));
}

TEST_F(UIManagerTest, EscapeUrlWritesBlanksAsPercentTwenty) {
    // A literal plus has to become %2B, or a reader that takes + for a blank would change the
    // text.
    EXPECT_EQ(UIManager::escapeURL("a b+c"), "a%20b%2Bc");
    EXPECT_EQ(UIManager::escapeURL("line\nnext"), "line%0Anext");
}

TEST_F(UIManagerTest, OpenUrlRefusesWhatIsNotAnAddress) {
    UIManager* manager = engine::GameObject::Create("UI")->AddComponent<UIManager>();
    manager->OpenUrl("https://velora.example.com");
    // Refused with a log line and not handed to the opener, so the list of opened addresses holds
    // only the first one.
    manager->OpenUrl("--version");
    EXPECT_EQ(sdk::UrlOpener::opened(), std::vector<std::string>{"https://velora.example.com"});
    EXPECT_TRUE(HasLogContaining("Unable to open URL: "));
}

TEST_F(UIManagerTest, DiagonalInInchesMarksTablets) {
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetDpi(440.0f);
    // The diagonal is the pixel diagonal over the dpi: sqrt(1080^2 + 1920^2) is about 2203, and
    // 2203 / 440 gives 5.006.
    EXPECT_NEAR(UIManager::DeviceDiagonalSizeInInches(), 5.006f, 0.01f);
    EXPECT_FALSE(HasLogContaining("Tablets: "));
    engine::Screen::SetDpi(200.0f);
    // The same pixels at 200 dpi measure about 11 inches, which counts as a tablet and is logged.
    EXPECT_GT(UIManager::DeviceDiagonalSizeInInches(), 6.5f);
    EXPECT_TRUE(HasLogContaining("Tablets: "));
}

TEST_F(UIManagerTest, ScreenshotNameIsLowerCaseProductName) {
    EXPECT_EQ(UIManager::screenshotFileName(), "velora.png");
}

TEST_F(UIManagerTest, DelScreenShotDeletesTheFileOnNextDrain) {
    // The fixture's data folder holds the screenshot.
    std::ofstream(UIManager::screenshotPath()) << "png";
    UIManager::DelScreenShot();
    // The call only queues the deletion. Code that looks for the file before the next drain still
    // finds it.
    EXPECT_TRUE(engine::FileSystem::Exists(UIManager::screenshotPath()));
    engine::MainThreadDispatcher::Drain();
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));
}
// Under a data folder given as a relative path the screenshot still goes;
// one that is a link goes itself, never the save it names.
TEST_F(UIManagerTest, DelScreenShotDeletesTheFileItselfUnderARelativeDataFolder) {
    // The working folder and the data path belong to the whole process. Both are kept here and put
    // back at the end, or later tests would resolve their files in the wrong place.
    const std::string absolute = engine::Paths::persistentDataPath();
    const std::filesystem::path working = std::filesystem::current_path();
    // From the parent folder, the bare name of the data folder is a valid relative path to it.
    std::filesystem::current_path(std::filesystem::path(absolute).parent_path());
    engine::Paths::SetPersistentDataPath(std::filesystem::path(absolute).filename().string());
    std::ofstream(UIManager::screenshotPath()) << "png";
    UIManager::DelScreenShot();
    engine::MainThreadDispatcher::Drain();
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));

    std::ofstream(absolute + "/GameData.gd") << "save";
    // A relative link target is resolved from the folder of the link, so this names the save
    // beside it. The deletion above must have worked, since a link cannot be created over an
    // existing file.
    std::filesystem::create_symlink("GameData.gd", UIManager::screenshotPath());
    UIManager::DelScreenShot();
    engine::MainThreadDispatcher::Drain();
    // is_symlink looks at the link itself. An exists check follows links, so it could not tell a
    // removed link from one whose target is gone.
    EXPECT_FALSE(std::filesystem::is_symlink(UIManager::screenshotPath()));
    EXPECT_TRUE(engine::FileSystem::Exists(absolute + "/GameData.gd"));
    engine::Paths::SetPersistentDataPath(absolute);
    std::filesystem::current_path(working);
}

TEST_F(UIManagerTest, ScaleRatioFollowsTheContainersShape) {
    struct Case {
        float width, height, scale;
    };
    // The scale depends on height / width and does not fall steadily: 2160 / 1080 = 2.0 gives 0.96
    // and 2.06 gives 0.95, but 2.22 is back at 1. Wider shapes are scaled up, to 1.22 for a
    // square.
    const Case cases[] = {{1080, 1920, 1.0f}, {1080, 2160, 0.96f}, {1080, 2220, 0.95f}, {1080, 2400, 1.0f},
                          {1536, 2048, 1.12f}, {1000, 1000, 1.22f}, {1200, 1800, 1.02f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(c.height / c.width), c.scale) << c.height;
    // An empty container yields 0 / 0, which is not a number; it has to leave the scale at 1.
    EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(std::nanf("")), 1.0f);
}

TEST_F(UIManagerTest, ContainerSizeIsReadOnceAndScalesTheListedObjects) {
    // Set before the interface is built, so the container takes the 2:1 shape that the table above
    // maps to 0.96.
    engine::Screen::SetSize(1080, 2160);
    UIManager* manager = InterfaceRoot::Build();
    engine::GameObject* badge = engine::GameObject::Create("Badge");
    // Listed before the first frame, because the size is read once and the scale is applied at
    // that moment.
    manager->scaleRatioTransform.emplace_back(badge);
    int changes = 0;
    manager->OnSizeChanged.AddForever([&changes] { ++changes; });
    RunFrames(1);
    // The first pass saw an empty rectangle.
    EXPECT_EQ(badge->transform().localScale().x, 1.0f);
    RunFrames(3);
    // Exactly one change over four frames: an empty rectangle is not reported, and a size once
    // read is not reported again.
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(badge->transform().localScale().x, 0.96f);
    EXPECT_EQ(UIManager::currentOrientation, UIManager::Orientation::Portrait);
    // The version label took the build text.
    EXPECT_EQ(manager->versionBuildTexts[0]->text, "ver 1.0.0 build 1901010000");
}

TEST_F(UIManagerTest, DeveloperKeysWorkOnlyInDeveloperMode) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    RunFrames(1);
    engine::InputFrame space;
    space.keysDown.push_back(engine::Key::Space);
    auto press = [&space] {
        // The key reaches the late update of the next frame.
        engine::Input::SetFrame(space);
        UIManager::instance()->DeveloperKeysForTest();
    };
    // Developer mode is still off, so the key leaves the time scale at 1.
    press();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    DebugMode::isDebugMode = true;
    std::vector<float> scales;
    for (int i = 0; i < 3; ++i) {
        press();
        scales.push_back(engine::Time::timeScale());
    }
    // From 1 the key freezes the game, from 0 it goes on at half speed, and from 0.5 it freezes
    // again. Full speed does not come back by this key.
    EXPECT_EQ(scales, (std::vector<float>{0.0f, 0.5f, 0.0f}));
}

TEST_F(UIManagerTest, ResetAllCallsBackAfterHalfASecondEvenWhenFrozen) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    engine::Time::SetTimeScale(0.0f);
    bool done = false;
    UIManager::ResetAllUIAnimaion([&done] { done = true; });
    // 0.45 s is short of the half second and the next 0.1 s passes it. With the time scale at 0, a
    // delay in scaled time would not end.
    RunSeconds(0.45);
    EXPECT_FALSE(done);
    RunSeconds(0.1);
    EXPECT_TRUE(done);
}
}  // namespace
