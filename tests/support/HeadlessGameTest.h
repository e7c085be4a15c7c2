#pragma once
// The whole game on the headless backend, as the program runs it: the
// packaged resources, preferences in the data folder, and a null audio
// device that follows the frames.
#include "tests/support/GameTest.h"

#include "core/LevelMode.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/Physics.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/Preferences.h"

#include <memory>
#include <string>

class HeadlessGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
        // The language and developer-mode settings are saved at once.
        engine::Preferences::Open(dataDir + "/prefs.json");
        engine::AudioMixer::Instance().Reset();
        auto backend = std::make_unique<engine::HeadlessBackend>(engine::HeadlessOptions{.showsFrames = showsFrames});
        backend->Init();
        device = &engine::NullAudioDevice::OpenAsCurrent();
        backend->OnFrame([this](double delta) { device->Advance(delta); });
        engine::Application::Instance().SetBackend(std::move(backend));
        engine::Physics::Install();
        engine::Haptics::Reset();
    }

    void TearDown() override {
        GameTest::TearDown();
        engine::AudioDevice::CloseCurrent();
        engine::AudioMixer::Instance().Reset();
    }

    // The start scene up to the song list, then the stage's track loaded to
    // Ready, played by the game itself unless `automatic` is off.
    void LoadStageToReady(const std::string& id, LevelMode mode, bool automatic = true);
    engine::HeadlessBackend& Backend();

    engine::NullAudioDevice* device = nullptr;
    // Off as in the program's own headless runs, where no picture is taken.
    bool showsFrames = true;
};
