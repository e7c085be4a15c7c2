#pragma once
// Backend, null audio stepped by game time, preferences and the start scene,
// as the program sets them up for a headless run.
#include "core/GameScene.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/Physics.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

template <class Backend = engine::HeadlessBackend>
Backend& StartHeadless(const std::string& resources, const std::string& dataDir) {
    std::error_code ignored;
    std::filesystem::create_directories(dataDir, ignored);
    engine::Paths::SetPersistentDataPath(dataDir);
    engine::Paths::SetResourcesPath(resources);
    engine::Preferences::Open(dataDir + "/prefs.json");
    // As the program's headless run: no picture is taken.
    auto backend = std::make_unique<Backend>(engine::HeadlessOptions{.showsFrames = false});
    backend->Init();
    Backend& headless = *backend;
    engine::AudioDevice::SetCurrent(std::make_unique<engine::NullAudioDevice>());
    engine::AudioMixer::Instance().SetOneThread(true);
    // The device is looked up once and again only after the current one changes.
    headless.OnFrame([stepped = static_cast<engine::NullAudioDevice*>(nullptr), seen = ~0UL](double delta) mutable {
        if (seen != engine::AudioDevice::changes()) {
            seen = engine::AudioDevice::changes();
            stepped = dynamic_cast<engine::NullAudioDevice*>(engine::AudioDevice::Current());
        }
        if (stepped != nullptr) stepped->Advance(delta);
    });
    engine::Application::Instance().SetBackend(std::move(backend));
    engine::TweenManager::Install();
    engine::Physics::Install();
    GameScene::Build();
    return headless;
}
